// Writes the program's sound files into the folder given on the command line.
#include "app/sound/gen/Synth.h"
#ifdef KOMBA_HAVE_LAME
#include "app/sound/gen/Mp3Encoder.h"
#endif

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// The whole file is replaced; a failed open or write shows in the stream state after close.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // Exit 2 for wrong usage, 1 when any file fails.
    if (argc != 2) {
        std::fprintf(stderr, "usage: komba_soundgen OUTPUT_FOLDER\n");
        return 2;
    }
    using namespace komba;
    const std::string dir = std::string(argv[1]) + "/";
    // The && stops at the first failed write, so later files are not attempted.
    bool ok = WriteFile(dir + "sound32.wav", BuildMonoWav(SynthClick(), kSynthRate)) &&
              WriteFile(dir + "sound13.wav", BuildMonoWav(SynthTick(), kSynthRate));
#ifdef KOMBA_HAVE_LAME
    const std::vector<uint8_t> mp3 = EncodeMonoMp3(SynthEngine(4.0), kSynthRate);
    // An empty vector means encoding failed, which counts as a failure with nothing written.
    ok = ok && !mp3.empty() && WriteFile(dir + "aggressive_drifting_sounds.mp3", mp3);
#endif
    return ok ? 0 : 1;
}
