// Decodes an MP3 file on the build machine and writes what the decoder gives: a
// header line "channels rate bits bytes" and the raw samples. Cross-built programs
// compare their own decode of the same file with it.
#include "app/sound/Mp3Decoder.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: komba_decode_reference INPUT.mp3 OUTPUT.pcm\n");
        return 2;
    }
    komba::DecodedAudio audio;
    if (!komba::DecodeMp3(argv[1], audio)) {
        std::fprintf(stderr, "komba_decode_reference: cannot decode %s\n", argv[1]);
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << audio.format.channels << ' ' << audio.format.samplesPerSec << ' '
        << audio.format.bitsPerSample << ' ' << audio.samples.size() << '\n';
    out.write(reinterpret_cast<const char*>(audio.samples.data()),
              std::streamsize(audio.samples.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "komba_decode_reference: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
