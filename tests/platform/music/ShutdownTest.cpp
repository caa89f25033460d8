// The program shuts the engine and the process's synthesizer down itself,
// before the application object ends: no thread of theirs is left for static
// destructors to stop.

#include <gtest/gtest.h>

#include <dirent.h>

#include "AudioTestSupport.h"
#include "engine/MdlDirectX7.h"
#include "platform/music/OfflineRender.h"
#include "platform/music/Platform.h"
#include "support/TestData.h"

namespace tw::test {
namespace {

int ThreadCount() {
  int count = 0;
  if (DIR* dir = ::opendir("/proc/self/task")) {
    while (const dirent* entry = ::readdir(dir)) {
      count += entry->d_name[0] != '.' ? 1 : 0;
    }
    ::closedir(dir);
  }
  return count;
}

TEST(Shutdown, TheEngineAndTheSynthesizerLeaveNoThreadBehind) {
  // The process's synthesizer as the program makes it, but with the small
  // SoundFont and a sound server that is not there: it plays on its silent
  // clock, the same on every machine, and never touches the user's device.
  const TempFolder folder;
  const ScopedEnv soundFont("TUNEWHEEL_SOUNDFONT", kTestSoundFont);
  const ScopedEnv server("PULSE_SERVER", "unix:" + folder.Path() + "/no-server");
  const ScopedEnv autospawn(
      "PULSE_CLIENTCONFIG",
      folder.Write("client.conf", {'a', 'u', 't', 'o', 's', 'p', 'a', 'w', 'n', '=', 'n', 'o', '\n'}));
  // Libraries keep threads of their own for the rest of the process (the
  // OpenMP pool that loads a SoundFont's samples, a sanitizer's): made once
  // beforehand, they are in the count on both sides.
  CreateOfflineSynth(kTestSoundFont)->WaitReady();
  const int before = ThreadCount();
  MdlDirectX7::ResetForTests();
  MdlDirectX7::SetDirectXFactory([] { return CreateDirectX7(); });
  ::testing::internal::CaptureStderr();  // "no audio device"
  MdlDirectX7::InitPerformance();
  MdlDirectX7::LoadSong(MidiTestFile("test-c-major-scale.mid"));
  MdlDirectX7::PlaySong();
  EXPECT_TRUE(WaitFor([&] { return ThreadCount() > before; }, 30s))
      << "the synthesizer plays on threads of its own";

  MdlDirectX7::Shutdown();
  ShutdownMusicPlatform();
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(ThreadCount(), before);
  EXPECT_FALSE(MdlDirectX7::HasSegment());
  MdlDirectX7::ResetForTests();
}

}  // namespace
}  // namespace tw::test
