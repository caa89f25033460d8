#pragma once

#include <memory>
#include <string>

#include "engine/MusicPlatform.h"

namespace tw {

class SynthHost;

// The real music platform: our sequencer over standard MIDI files, the
// built-in FluidSynth synthesizer (port 1, "Microsoft Synthesizer") and the
// writable ALSA sequencer ports (ports 2 and up).
//
// Every root shares the one synthesizer of the process, whose SoundFont starts
// loading on a background thread the first time this is called; a song
// started before it is ready waits for it. Call on the GUI thread; the
// notifications of CreateEvent need that thread's Qt event loop.
std::shared_ptr<DirectX7> CreateDirectX7();

// The same over a synthesizer of the caller's: offline rendering (a manual
// sample clock) and tests.
std::shared_ptr<DirectX7> CreateDirectX7(std::shared_ptr<SynthHost> host);

// Reads ahead what the window's first performance reads on the GUI thread
// (the sound system's configuration, for the port list). Any thread: the
// program calls it on a thread of its own once the window is shown.
void ReadMusicConfiguration() noexcept;
// The SoundFont the synthesizer tries first in this run (the command line's
// --soundfont); the rest of the search order follows it, should it fail.
// Call before the first CreateDirectX7.
void ChooseSoundFontForThisRun(const std::string& path);

// Releases the process's synthesizer: its SoundFont loader, its audio output
// (the stream, the card's driver or the silent clock) stop here, on the calling thread, once the last root
// and performance made over it are gone (the engine's Shutdown releases
// them). Call before the application object ends; a later CreateDirectX7
// makes a new one.
void ShutdownMusicPlatform();

}  // namespace tw
