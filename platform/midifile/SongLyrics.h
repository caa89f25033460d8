#pragma once

#include <vector>

#include "common/Lyric.h"
#include "platform/midifile/Song.h"

namespace tw {

// The words of a song, in singing order, from the text events the reader
// kept:
//
// - A karaoke file (one whose text events, meta type 1, include an "@K"
//   header, as ".kar" files carry "@KMIDI KARAOKE FILE") sings its text
//   events. Those starting with "@" are headers (@T title, @L language,
//   @I information, @K, @V...) and are not sung; "\" at the start of a
//   piece starts a paragraph, "/" starts a line.
// - Any other song sings its lyric events (meta type 5). A carriage return
//   or line feed at the start of a piece starts a line or a paragraph; one at
//   its end makes the next piece start it. "/" and "\" at the start mark
//   lines and paragraphs here too: files converted from karaoke keep them.
//
// A karaoke file that also has lyric events sings its text events only:
// converters write the same words twice. The words are decoded in the
// encoding of all the song's texts (SongTextDecoder), as its title is. Pieces left empty (a bare mark) pass
// their break on to the next piece. A song without words gives an empty list.
std::vector<LyricSyllable> SongLyrics(const Song& song);

}  // namespace tw
