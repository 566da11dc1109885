#pragma once
// A folder for the chooser made of names and texts, with the calls it received.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "firmware/FirmwareChooser.h"

namespace komba::test {

struct FakeFolder {
    std::vector<std::string> files;              // in the order the folder lists them
    std::map<std::string, std::string> texts;    // by full path
    std::string listedFolder, listedPattern;
    std::vector<std::pair<std::string, size_t>> reads;  // path and limit of each read

    FirmwareChooser Chooser() {
        return FirmwareChooser(
            [this](const std::string& folder, const std::string& pattern) {
                listedFolder = folder;
                listedPattern = pattern;
                return files;
            },
            [this](const std::string& path, size_t limit, std::string& text) {
                reads.emplace_back(path, limit);
                auto it = texts.find(path);
                if (it == texts.end() || it->second.size() > limit) return false;
                text = it->second;
                return true;
            });
    }
};

}  // namespace komba::test
