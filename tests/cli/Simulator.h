#pragma once
// escsim as a program, for the tests that run komba against it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/EscProfile.h"
#include "sim/ProfileText.h"
#include "tests/cli/KombaRun.h"
#include "tests/support/EscsimProcess.h"

namespace komba::test {

// escsim with a profile of the test's own, a frame log and a state file.
class Simulator {
public:
    explicit Simulator(const std::string& profile, std::vector<std::string> args = {}) {
        WriteWholeFile(dir_.File("profile.esc"), profile);
        args.insert(args.end(),
                    {"--profile", dir_.File("profile.esc"), "--log", log(), "--state", state()});
        process_ = std::make_unique<EscsimProcess>(KOMBA_ESCSIM_PATH, args);
    }
    const std::string& port() const { return process_->path(); }
    bool ok() const { return process_->ok(); }
    std::string log() const { return dir_.File("frames.log"); }
    std::string state() const { return dir_.File("state.esc"); }
    std::string File(const std::string& name) const { return dir_.File(name); }

    // What the simulated ESC holds now.
    sim::EscProfile Held() const {
        sim::EscProfile p;
        std::string error;
        EXPECT_TRUE(sim::LoadProfile(state(), p, error)) << error;
        return p;
    }
    // Frames of more than one byte: only writes have them.
    std::vector<std::string> WriteFrames() const {
        std::vector<std::string> writes;
        for (const std::string& line : LogLines(log())) {
            if (line.find(' ') != std::string::npos) writes.push_back(line);
        }
        return writes;
    }

private:
    TempDir dir_;
    std::unique_ptr<EscsimProcess> process_;
};

}  // namespace komba::test
