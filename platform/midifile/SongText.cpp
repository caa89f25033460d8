/*
 * Collects the bytes of every text event in event order and builds one decoder from all of them.
 */
#include "platform/midifile/SongText.h"

#include <string_view>
#include <vector>

namespace tw {

TextDecoder SongTextDecoder(const Song& song) {
  std::vector<std::string_view> texts;
  for (const SongEvent& e : song.Events) {
    if (e.Kind == SongEventKind::Text) {
      texts.push_back(song.TextOf(e));
    }
  }
  return TextDecoder(texts);
}

}  // namespace tw
