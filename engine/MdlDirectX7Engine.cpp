#include "engine/MdlDirectX7Engine.h"

#include "engine/MdlDirectX7.h"

namespace tw {

void MdlDirectX7Engine::LoadSong(const std::string& fileName) { MdlDirectX7::LoadSong(fileName); }
void MdlDirectX7Engine::SetVolume(std::uint8_t level) { MdlDirectX7::SetVolume(level); }
void MdlDirectX7Engine::PlaySong() { MdlDirectX7::PlaySong(); }
std::int32_t MdlDirectX7Engine::GetDuration() { return MdlDirectX7::GetDuration(); }

}  // namespace tw
