/*
 * Writes the text to a temporary file next to the path, then renames it over the path, so the file
 * holds its old content or the new. On failure the error names the file and cause, and a temporary
 * file that was made is removed.
 */
#include "sim/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace komba::sim {

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = temp + ": cannot create: " + std::strerror(errno);
            return false;
        }
        out << text;
        out.flush();
        if (!out) {
            error = temp + ": write failed";
            std::remove(temp.c_str());
            return false;
        }
    }
    // Until this rename the path still holds its old text, so a failed write leaves it as it was.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = path + ": cannot replace: " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace komba::sim
