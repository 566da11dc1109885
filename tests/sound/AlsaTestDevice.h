#pragma once

// An ALSA playback device of the test's own: a file plugin over the null plugin, so every
// sample handed to the device lands raw in a file the test can read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace komba::test {

class AlsaTestDevice {
public:
    static constexpr const char* kName = "komba_test";

    AlsaTestDevice()
    {
        char pattern[] = "/tmp/komba_sound_XXXXXX";
        const char* dir = mkdtemp(pattern);
        EXPECT_NE(dir, nullptr);
        dir_ = dir ? dir : "/tmp";
        output_ = dir_ + "/out.raw";
    }
    ~AlsaTestDevice()
    {
        unlink(output_.c_str());
        rmdir(dir_.c_str());
    }

    std::string config() const
    {
        return std::string("pcm.") + kName +
               " {\n"
               "    type file\n"
               "    slave.pcm { type null }\n"
               "    file \"" + output_ + "\"\n"
               "    format \"raw\"\n"
               "}\n";
    }

    std::vector<uint8_t> captured() const
    {
        std::ifstream file(output_, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)),
                                    std::istreambuf_iterator<char>());
    }

private:
    std::string dir_;
    std::string output_;
};

}  // namespace komba::test
