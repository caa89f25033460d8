// tunewheel-info FILE...: prints one JSON object per line and file with the
// facts of the song as the player reads it, or the reason it cannot. Exits
// with 0 when every file loaded, 1 otherwise.

#include <cstdio>
#include <exception>
#include <string>

#include "common/Error.h"
#include "platform/midifile/SongFile.h"
#include "tools/SongJson.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "uso: tunewheel-info FILE...\n");
    return 2;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string file = argv[i];
    std::string line;
    try {
      line = tw::SongInfoJson(file, tw::LoadSongFile(file));
    } catch (const tw::Error& error) {
      line = tw::SongErrorJson(file, error.Description());
      status = 1;
    } catch (const std::exception& error) {
      line = tw::SongErrorJson(file, error.what());
      status = 1;
    }
    std::printf("%s\n", line.c_str());
  }
  return status;
}
