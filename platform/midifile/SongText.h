#pragma once

#include "common/TextDecoder.h"
#include "platform/midifile/Song.h"

namespace tw {

// The decoder of a song's texts: its encoding is chosen once from all its
// text events together (titles, words, markers, copyright), so that the
// title, the words window, the list and the media controls read the song in
// one encoding, and a short title borrows the evidence of the words.
TextDecoder SongTextDecoder(const Song& song);

}  // namespace tw
