/*
 * Each PlayerEngine operation forwards to the module function of the same name, so every instance
 * drives the one engine state the module keeps, sharing its song, performance and window link.
 */
#include "engine/MdlDirectX7Engine.h"

#include "engine/MdlDirectX7.h"

namespace tw {

void MdlDirectX7Engine::LoadSong(const std::string& fileName) { MdlDirectX7::LoadSong(fileName); }
void MdlDirectX7Engine::SetVolume(std::uint8_t level) { MdlDirectX7::SetVolume(level); }
void MdlDirectX7Engine::PlaySong() { MdlDirectX7::PlaySong(); }
std::int32_t MdlDirectX7Engine::GetDuration() { return MdlDirectX7::GetDuration(); }

// The link is module-wide: the last window set here serves every instance, and nullptr leaves
// Timer1 alone.
void MdlDirectX7Engine::SetEngineWindow(EngineWindow* window) { MdlDirectX7::SetEngineWindow(window); }
void MdlDirectX7Engine::InitPerformance() { MdlDirectX7::InitPerformance(); }
void MdlDirectX7Engine::GetPortNames(std::vector<std::string>& ports) { MdlDirectX7::GetPortNames(ports); }
void MdlDirectX7Engine::SelectPort(std::int16_t port) { MdlDirectX7::SelectPort(port); }
EngineNotification MdlDirectX7Engine::ReadNotification() { return MdlDirectX7::ReadNotification(); }
// The module traps and shows StopSong's own errors, so a platform failure here does not reach the
// caller.
void MdlDirectX7Engine::StopSong() { MdlDirectX7::StopSong(); }
void MdlDirectX7Engine::PauseSong(bool pause) { MdlDirectX7::PauseSong(pause); }
void MdlDirectX7Engine::SeekSong(std::int16_t restart, std::int32_t percent) {
  MdlDirectX7::SeekSong(restart, percent);
}
void MdlDirectX7Engine::SeekSeconds(std::int16_t restart, double seconds) {
  MdlDirectX7::SeekSeconds(restart, seconds);
}
void MdlDirectX7Engine::UseSoundFont(const std::string& fileName) { MdlDirectX7::UseSoundFont(fileName); }

bool MdlDirectX7Engine::HasSegment() const { return MdlDirectX7::HasSegment(); }
double MdlDirectX7Engine::Duration() const { return MdlDirectX7::Duration(); }
// These methods are const only because this class has no members; the module still queries the
// performance and raises kErrObjectNotSet without a performance or a started segment.
std::int32_t MdlDirectX7Engine::GetPosition() const { return MdlDirectX7::GetPosition(); }
double MdlDirectX7Engine::PositionSeconds() const { return MdlDirectX7::PositionSeconds(); }
double MdlDirectX7Engine::StartOffsetSeconds() const { return MdlDirectX7::StartOffsetSeconds(); }
std::vector<LyricSyllable> MdlDirectX7Engine::SongLyrics() const { return MdlDirectX7::SongLyrics(); }
double MdlDirectX7Engine::SecondsAt(std::int32_t musicTime) const {
  return MdlDirectX7::SecondsAt(musicTime);
}

}  // namespace tw
