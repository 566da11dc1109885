#include "feeds/Sha256.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/EscsimProcess.h"

namespace komba {
namespace {

// The examples of FIPS 180-4 (one block, two blocks) and the empty message.
TEST(Sha256, PublishedExamples) {
    EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", Sha256Hex("abc"));
    EXPECT_EQ("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", Sha256Hex(""));
    EXPECT_EQ("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
              Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"));
}

// Against the system's sha256sum, at every length around the padding's edges
// (55, 56 and 64 bytes in a block) and a long text.
TEST(Sha256, AgreesWithSha256sumAtEveryPaddingEdge) {
    test::TempDir dir;
    for (size_t length : {1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 100000u}) {
        std::string bytes;
        for (size_t i = 0; i < length; ++i) bytes += static_cast<char>((i * 131 + 7) & 0xff);
        const std::string file = dir.File("bytes");
        std::ofstream(file, std::ios::binary) << bytes;
        FILE* pipe = ::popen(("sha256sum " + file).c_str(), "r");
        ASSERT_NE(nullptr, pipe);
        char line[200] = "";
        const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
        ::pclose(pipe);
        ASSERT_TRUE(read) << "sha256sum gave nothing";
        EXPECT_EQ(std::string(line, 64), Sha256Hex(bytes)) << length << " bytes";
    }
}

}  // namespace
}  // namespace komba
