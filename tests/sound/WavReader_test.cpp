/*
 * Checks ReadWav against byte images from MakeWav: which data chunks end up in the samples and in
 * what order, and how the format fields are taken. It also checks which inputs are refused with
 * which status, and that two generated sound files read as short 44.1 kHz mono 16-bit sounds. The
 * table-driven tests loop over named cases under SCOPED_TRACE, so a failure names its case.
 */
#include "app/sound/WavReader.h"
#include "tests/sound/WavBytes.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace komba {
namespace {

using test::Bytes;
using test::Chunk;
using test::MakeWav;
using test::WavLayout;

// Takes a by value, so the caller's vector is untouched and the joined copy is returned.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct WalkCase {
    const char* name;
    std::vector<uint8_t> file;
    std::vector<uint8_t> samples;
};

WavLayout WithChunks(std::vector<Chunk> chunks)
{
    WavLayout layout;
    layout.chunks = std::move(chunks);
    return layout;
}

// Each case pairs a file with the exact sample bytes ReadWav must return. a is 20 bytes counting
// from 1 and b is 12 bytes counting from 100, so a misordered or misjoined result differs.
std::vector<WalkCase> WalkCases()
{
    const auto a = Bytes(20, 1);
    const auto b = Bytes(12, 100);
    std::vector<WalkCase> cases;
    cases.push_back({"one data chunk", MakeWav(WithChunks({{"data", a}})), a});
    cases.push_back({"two data chunks in file order",
                     MakeWav(WithChunks({{"data", a}, {"data", b}})), Concat(a, b)});
    cases.push_back({"LIST before data is skipped",
                     MakeWav(WithChunks({{"LIST", Bytes(30, 7)}, {"data", a}})), a});
    cases.push_back({"chunks between data chunks are skipped",
                     MakeWav(WithChunks({{"data", b}, {"fact", Bytes(4, 0)}, {"data", a}})),
                     Concat(b, a)});
    // The 5-byte LIST is written with no pad byte, so the data header follows it directly.
    cases.push_back({"odd length taken without a pad byte",
                     MakeWav(WithChunks({{"LIST", Bytes(5, 7)}, {"data", a}})), a});
    cases.push_back({"short last data chunk is kept",
                     MakeWav(WithChunks({{"data", a}, {"data", Bytes(4, 50)}})),
                     Concat(a, Bytes(4, 50))});
    cases.push_back({"no data chunk gives no samples", MakeWav(WithChunks({})), {}});
    {
        WavLayout layout = WithChunks({{"data", a}});
        // Two extra zero bytes follow the 16-byte format block and must be stepped over using
        // fmtSize.
        layout.fmtSize = 18;
        cases.push_back({"longer format chunk is stepped over", MakeWav(layout), a});
    }
    {
        // b's header claims 500 bytes but only 12 follow, so only a is kept.
        WavLayout layout = WithChunks({{"data", a}, {"data", b, 500}});
        cases.push_back({"chunk reaching past the end ends the walk", MakeWav(layout), a});
    }
    {
        WavLayout layout = WithChunks({{"data", a}, {"data", b}});
        // 4 (WAVE) + 24 (fmt header and block) + 8 (data header) + 20 = 56, which covers exactly
        // the first data chunk.
        layout.riffSize = 4 + 24 + 8 + int64_t(a.size());
        cases.push_back({"chunks after the RIFF size are ignored", MakeWav(layout), a});
    }
    {
        // The RIFF header is 12 bytes and the format chunk 24, so the data header starts at 36 and
        // only 5 of its 8 bytes remain.
        auto file = MakeWav(WithChunks({{"data", a}}));
        file.resize(36 + 5);  // cut inside the data chunk's header
        cases.push_back({"partial chunk header ends the walk", file, {}});
    }
    return cases;
}

TEST(WavReader, WalksTheChunks)
{
    for (const WalkCase& c : WalkCases()) {
        SCOPED_TRACE(c.name);
        WavContent out;
        ASSERT_EQ(ReadWav(c.file.data(), c.file.size(), out), WavStatus::Ok);
        EXPECT_EQ(out.samples, c.samples);
    }
}

TEST(WavReader, TakesTheFormatFields)
{
    WavLayout layout = WithChunks({{"data", Bytes(8, 0)}});
    layout.channels = 2;
    layout.rate = 22050;
    layout.bits = 8;
    const auto file = MakeWav(layout);
    WavContent out;
    ASSERT_EQ(ReadWav(file.data(), file.size(), out), WavStatus::Ok);
    EXPECT_EQ(out.format.channels, 2);
    EXPECT_EQ(out.format.samplesPerSec, 22050u);
    EXPECT_EQ(out.format.bitsPerSample, 8);
    // Block align is channels * bits / 8 = 2 * 8 / 8 = 2.
    EXPECT_EQ(out.format.blockAlign(), 2u);
}

struct RefusalCase {
    const char* name;
    std::vector<uint8_t> file;
    WavStatus status;
};

TEST(WavReader, RefusesWhatIsNotPcmWave)
{
    const Chunk data{"data", Bytes(8, 0)};
    auto layout = [&](auto change) {
        WavLayout s = WithChunks({data});
        change(s);
        return MakeWav(s);
    };
    auto good = MakeWav(WithChunks({data}));
    // 11 bytes is one short of the 12-byte RIFF header; 30 bytes ends inside the format block,
    // which spans bytes 20 to 35.
    std::vector<RefusalCase> cases = {
        {"empty", {}, WavStatus::NotWave},
        {"shorter than the RIFF header", std::vector<uint8_t>(good.begin(), good.begin() + 11),
         WavStatus::NotWave},
        {"not WAVE", layout([](WavLayout& s) { s.form = "AVI "; }), WavStatus::NotWave},
        {"format block cut short", std::vector<uint8_t>(good.begin(), good.begin() + 30),
         WavStatus::NotFmt},
        {"first chunk not fmt", layout([](WavLayout& s) { s.fmtId = "junk"; }), WavStatus::NotFmt},
        {"floating point samples", layout([](WavLayout& s) { s.tag = 3; }), WavStatus::NotPcm},
        {"extensible format tag", layout([](WavLayout& s) { s.tag = 0xFFFE; }), WavStatus::NotPcm},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        WavContent out;
        // Samples are pre-filled so that the check below shows a refusal clears them.
        out.samples = {1, 2, 3};
        EXPECT_EQ(ReadWav(c.file.data(), c.file.size(), out), c.status);
        EXPECT_TRUE(out.samples.empty());
    }
}

TEST(WavReader, ReadsTheGeneratedSounds)
{
    for (const char* name : {"sound32.wav", "sound13.wav"}) {
        SCOPED_TRACE(name);
        std::FILE* f = std::fopen((std::string(KOMBA_WAV_DIR) + "/" + name).c_str(), "rb");
        ASSERT_NE(f, nullptr);
        // Reads at most 1 MiB; the buffer is then trimmed to what fread returned.
        std::vector<uint8_t> bytes(1 << 20);
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
        WavContent out;
        ASSERT_EQ(ReadWav(bytes.data(), bytes.size(), out), WavStatus::Ok);
        EXPECT_EQ(out.format.channels, 1);
        EXPECT_EQ(out.format.bitsPerSample, 16);
        EXPECT_EQ(out.format.samplesPerSec, 44100u);
        // A short sound: between 5 and 100 ms.
        EXPECT_GT(out.samples.size(), 44100u * 2 / 200);
        // samples counts bytes, two per 16-bit mono sample, so 441 bytes is 5 ms and 8820 bytes is
        // 100 ms at 44100 Hz.
        EXPECT_LT(out.samples.size(), 44100u * 2 / 10);
    }
}

}  // namespace
}  // namespace komba
