// The Windows build of the decoder against the build machine's: the drift track
// decoded here must give the very samples the Linux decoder wrote next to it.
#include "app/sound/Mp3Decoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace komba {
namespace {

const std::string kWavDir = KOMBA_WAV_DIR;

TEST(Mp3Reference, DecodeEqualsTheBuildMachinesDecode)
{
    std::ifstream reference(kWavDir + "/drift_reference.pcm", std::ios::binary);
    if (!std::ifstream(kWavDir + "/aggressive_drifting_sounds.mp3"))
        GTEST_SKIP() << "no MP3 encoder at build time, so no drift sound file to decode";
    ASSERT_TRUE(reference) << "the drift track was made but not decoded for reference";

    std::string header;
    std::getline(reference, header);
    std::istringstream fields(header);
    PcmFormat format;
    size_t bytes = 0;
    fields >> format.channels >> format.samplesPerSec >> format.bitsPerSample >> bytes;
    ASSERT_TRUE(fields) << header;
    const std::vector<uint8_t> expected((std::istreambuf_iterator<char>(reference)),
                                        std::istreambuf_iterator<char>());
    ASSERT_EQ(expected.size(), bytes);

    DecodedAudio audio;
    ASSERT_TRUE(DecodeMp3(kWavDir + "/aggressive_drifting_sounds.mp3", audio));
    EXPECT_EQ(audio.format.channels, format.channels);
    EXPECT_EQ(audio.format.samplesPerSec, format.samplesPerSec);
    EXPECT_EQ(audio.format.bitsPerSample, format.bitsPerSample);
    ASSERT_EQ(audio.samples.size(), expected.size());
    // Byte for byte; on a mismatch, where it starts and how far the samples are off.
    size_t first = expected.size();
    int worst = 0;
    for (size_t i = 0; i + 1 < expected.size(); i += 2) {
        const int got = int16_t(audio.samples[i] | audio.samples[i + 1] << 8);
        const int want = int16_t(expected[i] | expected[i + 1] << 8);
        if (got != want && first == expected.size())
            first = i;
        worst = std::max(worst, std::abs(got - want));
    }
    EXPECT_EQ(first, expected.size()) << "first differing byte; largest difference " << worst;
    EXPECT_TRUE(audio.samples == expected);
}

}  // namespace
}  // namespace komba
