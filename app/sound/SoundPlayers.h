#pragma once
// The main window's sound players: a pool of three for the click, a pool of three
// for the tick and one spare. Two pools let a quick second press cut the first
// sound off and start its own from the beginning.
#include "app/sound/Wave.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace komba {

class SoundPlayers {
public:
    using OutputFactory = std::function<std::unique_ptr<WaveOut>()>;

    // Sound files are named relative to `folder` (the current directory when empty).
    explicit SoundPlayers(OutputFactory makeOutput = [] { return MakePlatformWaveOut(); },
                          std::string folder = std::string());

    static constexpr int kPoolSize = 3;
    static constexpr int kPlayerCount = 2 * kPoolSize + 1;
    static constexpr const char* kClickFile = "wav/sound32.wav";
    static constexpr const char* kTickFile = "wav/sound13.wav";

    // False when the file or the device was not there: nothing is reported.
    bool PlayClick();
    bool PlayTick();
    // Every player stopped, its device closed and its samples freed.
    void CloseAll();

    const CWave& Player(int index) const { return *players_[static_cast<size_t>(index)]; }
    bool AnyOpen() const;

private:
    bool PlayFromPool(int first, const char* file);

    std::string folder_;
    std::array<std::unique_ptr<CWave>, kPlayerCount> players_;
};

}  // namespace komba
