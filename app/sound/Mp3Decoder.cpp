/*
 * Decodes a whole MP3 file into memory with mpg123, reading block by block until the decoder
 * reports the end, and takes the rate and channel count from the first format notice.
 */
#include "app/sound/Mp3Decoder.h"

#include <mpg123.h>

#include <memory>

namespace komba {

namespace {

struct Mpg123Deleter {
    void operator()(mpg123_handle* handle) const
    {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};
using Mpg123Ptr = std::unique_ptr<mpg123_handle, Mpg123Deleter>;

}  // namespace

bool DecodeMp3(const std::string& path, DecodedAudio& out)
{
    out = DecodedAudio{};
    int error = MPG123_OK;
    Mpg123Ptr handle(mpg123_new(nullptr, &error));
    if (!handle)
        return false;
    // Signed 16-bit only, so every file comes out in a format every device takes.
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Clearing every format and then allowing only signed 16-bit at each supported rate, mono or
    // stereo, leaves the decoder no other output encoding.
    mpg123_format_none(handle.get());
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(handle.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(handle.get(), path.c_str()) != MPG123_OK)
        return false;

    DecodedAudio audio;
    bool haveFormat = false;
    // One read fills at most one output block of the size mpg123 reports for this handle.
    std::vector<unsigned char> chunk(mpg123_outblock(handle.get()));
    for (;;) {
        size_t got = 0;
        const int rc = mpg123_read(handle.get(), chunk.data(), chunk.size(), &got);
        if (rc == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(handle.get(), &rate, &channels, &encoding);
            // A later format notice must repeat the first rate and channel count; a change fails
            // the whole decode.
            if (haveFormat && (uint32_t(rate) != audio.format.samplesPerSec ||
                               uint16_t(channels) != audio.format.channels))
                return false;
            audio.format.samplesPerSec = uint32_t(rate);
            audio.format.channels = uint16_t(channels);
            audio.format.bitsPerSample = 16;
            haveFormat = true;
        }
        // Bytes that come with a format notice or with the end notice are kept too.
        audio.samples.insert(audio.samples.end(), chunk.begin(), chunk.begin() + long(got));
        if (rc == MPG123_DONE)
            break;
        // Any other code ends the decode as failed, with out still empty from the reset at the
        // start.
        if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT)
            return false;
    }
    if (!haveFormat || audio.samples.empty())
        return false;
    out = std::move(audio);
    return true;
}

}  // namespace komba
