#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/MdlDirectX7.h"
#include "support/FakeMusicPlatform.h"
#include "support/MsgBoxRecorder.h"

namespace tw::test {

namespace Engine = MdlDirectX7;

inline constexpr const char* kWarning = "Non sono riuscito a trovare la porta MICROSOFT SYNTHESIZER.";
inline constexpr std::int32_t kTicksPerSecondAt120 = 1536;

// The engine over the recording fake platform, with a fake window.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { Renew(); }
  void TearDown() override { Engine::ResetForTests(); }

  // A fresh platform and engine, numbering from 1 again.
  void Renew() {
    fake = std::make_unique<FakeMusicPlatform>();
    fake->Install();
    Engine::SetEngineWindow(&window);
    window.TimerSwitches.clear();
    boxes.Clear();
  }

  // A started engine with song `name` loaded, the record cleared.
  void StartWithSong(const std::string& name, std::int32_t length, double tempo = 120.0) {
    Engine::InitPerformance();
    fake->AddSong(name, length, tempo);
    Engine::LoadSong(name);
    fake->ClearCalls();
    window.TimerSwitches.clear();
  }

  // Plays from the engine's offset the way the window does (timer on by the caller).
  void Play() {
    Engine::PlaySong();
    window.SetTimer1Enabled(true);
    window.TimerSwitches.clear();
  }

  MsgBoxRecorder boxes;
  std::unique_ptr<FakeMusicPlatform> fake;
  FakeEngineWindow window;
};

}  // namespace tw::test
