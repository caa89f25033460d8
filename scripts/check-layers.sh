#!/usr/bin/env bash
# Checks that the folders are layers: every source file of ours includes our
# headers only from its own folder or from folders of a lower layer, and the
# GUI-free folders include no Qt header; and that the window, the desktop and
# the play list reach the engine by one route (see below). Exits non-zero,
# naming each place that breaks a rule. The layers are the README's Architecture section,
# top to bottom; a folder on a row may not include a folder on the same row.
# Usage: scripts/check-layers.sh   (from anywhere; reads the files git knows)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

# Row number per folder: the higher, the nearer the top.
declare -A layer=(
  [tools]=10 [app]=10
  [app/desktop]=9
  [app/window]=8
  [widgets/imgbtn]=7 [platform/ui]=7
  [playlist]=6 [settings]=6
  [engine]=5
  [platform/music]=4
  [platform/midifile]=3
  [platform/files]=2 [platform/dialogs]=2 [platform/process]=2
  [common]=1
)
# No Qt: the engine and what lies under it but the music platform's notifier
# (a QSocketNotifier that hands the audio thread's signals to the GUI thread).
gui_free=(common engine playlist platform/files platform/midifile platform/dialogs platform/process)

# Deliberate exceptions, "including-folder included-header", each with its
# reason.
declare -A allowed=(
  # The engine declares the operations it needs of a music platform;
  # platform/music implements them. The interface belongs to the engine's
  # layer, the implementation below it (dependency inversion).
  ["platform/music engine/MusicPlatform.h"]=1
)

# The folder a path belongs to: the longest known folder that holds it.
folder_of() {
  local dir="$1"
  while [[ -n "$dir" && "$dir" != "." ]]; do
    if [[ -n "${layer[$dir]+x}" ]]; then
      echo "$dir"
      return
    fi
    dir="$(dirname "$dir")"
  done
}

faults=0
while IFS= read -r file; do
  from="$(folder_of "$(dirname "$file")")"
  [[ -z "$from" ]] && continue
  while IFS= read -r included; do
    [[ "$included" != */* ]] && continue  # a generated header (Version.h)
    to="$(folder_of "$(dirname "$included")")"
    [[ -z "$to" || "$to" == "$from" ]] && continue
    [[ -n "${allowed["$from $included"]+x}" ]] && continue
    if ((layer[$to] >= layer[$from])); then
      echo "$file: includes $included ($to is not below $from)"
      faults=$((faults + 1))
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(git ls-files '*.cpp' '*.h' | grep -v -E '^(tests|bench|fuzz|tools/artwork)/')

for dir in "${gui_free[@]}"; do
  while IFS= read -r hit; do
    echo "$hit: Qt in a GUI-free folder ($dir)"
    faults=$((faults + 1))
  done < <(git ls-files "$dir/*.cpp" "$dir/*.h" | xargs -r grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' || true)
done

# One route into the engine. The window reaches it through its PlayerEngine
# (engine/SongEngine.h), the adapter MdlDirectX7Engine held in one place,
# FrmPlayer.h; the play list through SongEngine; the desktop's features only
# through the window's operations, so they include no engine header at all
# and name no part of the play list's module.
# main.cpp keeps the program's wiring with the module itself: the platform's
# factory installed before the window, the engine shut down after the event
# loop.
route_fault() {
  echo "$1: $2"
  faults=$((faults + 1))
}
while IFS=: read -r file line text; do
  case "$file" in
    app/main.cpp) ;;
    *) route_fault "$file:$line" "calls the engine's module, not the window's route (${text#"${text%%[![:space:]]*}"})" ;;
  esac
done < <(git ls-files 'app/*.cpp' 'app/*.h' 'playlist/*.cpp' 'playlist/*.h' |
  xargs -r grep -n -E 'MdlDirectX7::|#[[:space:]]*include[[:space:]]*"engine/MdlDirectX7\.h"' || true)
while IFS=: read -r file line _; do
  [[ "$file" == app/window/FrmPlayer.h ]] && continue
  route_fault "$file:$line" "names the engine's adapter, which only FrmPlayer.h holds"
done < <(git ls-files 'app/*.cpp' 'app/*.h' 'playlist/*.cpp' 'playlist/*.h' |
  xargs -r grep -n -w 'MdlDirectX7Engine' || true)
while IFS=: read -r file line _; do
  route_fault "$file:$line" "the desktop includes an engine header; it drives the window's operations instead"
done < <(git ls-files 'app/desktop/*.cpp' 'app/desktop/*.h' |
  xargs -r grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"engine/' || true)
# The desktop reads and changes the play list through the window's
# operations too, never the list's module itself.
while IFS=: read -r file line text; do
  route_fault "$file:$line" "the desktop reaches the play list's module; it asks the window's operations instead (${text#"${text%%[![:space:]]*}"})"
done < <(git ls-files 'app/desktop/*.cpp' 'app/desktop/*.h' |
  xargs -r grep -n -E 'MdlCodice::|namespace[[:space:]]+(tw::)?MdlCodice|#[[:space:]]*include[[:space:]]*"playlist/MdlCodice\.h"' || true)

# The players and the synthesizer belong to the thread that renders them:
# other threads post commands (platform/music/PlayerDeck.h). A lock over the
# players handed out of the board, and taken elsewhere, would bring back the
# audio thread waiting on the window; the board keeps no such lock.
while IFS=: read -r file line text; do
  route_fault "$file:$line" "takes the players' lock (${text#"${text%%[![:space:]]*}"}); post a command to the board instead"
done < <(git ls-files '*.cpp' '*.h' | grep -v -E '^platform/music/PlayerBoard\.(h|cpp)$' |
  xargs -r grep -n -E '(->|\.|::)Mutex\(\)' || true)

if ((faults > 0)); then
  echo "check-layers: $faults fault(s) in the layers, the route into the engine or the players' ownership" >&2
  exit 1
fi
echo "check-layers: every include goes down, one route leads into the engine, and no lock over the players is handed out"
