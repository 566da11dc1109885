/*
 * Keeps seven CWave players, each with its own output from the factory; clicks use indices 0 to 2,
 * ticks 3 to 5, and only CloseAll and AnyOpen touch index 6.
 */
#include "app/sound/SoundPlayers.h"

namespace komba {

SoundPlayers::SoundPlayers(OutputFactory makeOutput, std::string folder)
    : folder_(std::move(folder)) {
    for (auto& player : players_) player = std::make_unique<CWave>(makeOutput());
}

bool SoundPlayers::PlayClick() { return PlayFromPool(0, kClickFile); }

bool SoundPlayers::PlayTick() { return PlayFromPool(kPoolSize, kTickFile); }

bool SoundPlayers::PlayFromPool(int first, const char* file) {
    const std::string path = folder_.empty() ? std::string(file) : folder_ + "/" + file;
    // Loading closes a player first, so a sound still running in the pool ends here.
    for (int i = first; i < first + kPoolSize; ++i) {
        players_[static_cast<size_t>(i)]->Load(path);
    }
    for (int i = first; i < first + kPoolSize; ++i) {
        CWave& player = *players_[static_cast<size_t>(i)];
        // After the reloads every player that opened is stopped, so the first one whose file and
        // device opened plays; if all failed, the result is false.
        if (player.IsOpen() && !player.IsPlaying()) return player.Play();
    }
    return false;
}

void SoundPlayers::CloseAll() {
    for (auto& player : players_) player->Close();
}

bool SoundPlayers::AnyOpen() const {
    for (const auto& player : players_) {
        if (player->IsOpen()) return true;
    }
    return false;
}

}  // namespace komba
