/*
 * Encodes 16-bit mono samples into an MP3 byte stream with LAME at a constant 96 kbps, keeping the
 * input rate as the output rate. The LAME handle is held by a unique_ptr with LameCloser, so every
 * early return closes it. All samples go through one encode call, the flush appends the last
 * frames to the same buffer, and the vector is cut to the bytes written; any failing step yields
 * an empty vector.
 */
#include "app/sound/gen/Mp3Encoder.h"

#include <lame/lame.h>

#include <memory>

namespace komba {

namespace {

struct LameCloser {
    void operator()(lame_global_flags* flags) const { lame_close(flags); }
};

}  // namespace

std::vector<uint8_t> EncodeMonoMp3(const std::vector<int16_t>& samples, uint32_t rate)
{
    std::unique_ptr<lame_global_flags, LameCloser> lame(lame_init());
    if (!lame)
        return {};
    lame_set_in_samplerate(lame.get(), int(rate));
    lame_set_out_samplerate(lame.get(), int(rate));
    lame_set_num_channels(lame.get(), 1);
    lame_set_mode(lame.get(), MONO);
    lame_set_brate(lame.get(), 96);
    lame_set_bWriteVbrTag(lame.get(), 0);
    if (lame_init_params(lame.get()) < 0)
        return {};

    // The worst case the encoder documents: 1.25 x samples + 7200 bytes.
    std::vector<uint8_t> out(samples.size() * 5 / 4 + 7200);
    std::vector<short> pcm(samples.begin(), samples.end());
    // Mono input: the same pointer fills both channel arguments.
    const int encoded = lame_encode_buffer(lame.get(), pcm.data(), pcm.data(), int(pcm.size()),
                                           out.data(), int(out.size()));
    if (encoded < 0)
        return {};
    // The flush writes into what is left of the buffer after the encoded bytes.
    const int flushed =
        lame_encode_flush(lame.get(), out.data() + encoded, int(out.size()) - encoded);
    if (flushed < 0)
        return {};
    out.resize(size_t(encoded) + size_t(flushed));
    return out;
}

}  // namespace komba
