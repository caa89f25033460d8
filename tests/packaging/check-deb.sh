#!/usr/bin/env bash
# Builds the Debian package from a built tree with cpack and checks what it
# holds and what it depends on, as dpkg sees it.
set -euo pipefail
build="$1"
version="$2"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || {
  cat "$out/cpack.log"
  exit 1
}
deb="$(ls "$out"/*.deb)"
fail=0
check() {  # what, text, pattern
  if ! grep -qE -- "$3" <<<"$2"; then
    echo "missing $1: $3"
    fail=1
  fi
}

fields="$(dpkg-deb -f "$deb")"
check field "$fields" "^Package: tunewheel$"
check field "$fields" "^Version: ${version//./\\.}$"
check field "$fields" "^Section: sound$"
depends="$(dpkg-deb -f "$deb" Depends)"
# From the binaries, by dpkg-shlibdeps, and the SoundFont named by hand.
for dependency in timgm6mb-soundfont libqt6widgets6 libqt6dbus6 libfluidsynth3 libasound2 libuchardet0 libc6 libstdc\\+\\+6; do
  check dependency "$depends" "(^|, )$dependency( |,|$)"
done

contents="$(dpkg-deb -c "$deb" | awk '{print $6}')"
check file "$contents" "^\./usr/bin/tunewheel$"
check file "$contents" "^\./usr/share/applications/tunewheel\.desktop$"
check file "$contents" "^\./usr/share/metainfo/org\.tunewheel\.Tunewheel\.metainfo\.xml$"
for size in 32 48 64 128; do
  check file "$contents" "^\./usr/share/icons/hicolor/${size}x${size}/apps/tunewheel\.png$"
done
# Nothing of the build's tests or tools slips in.
if grep -qE "test_|bench|tunewheel-(info|render)" <<<"$contents"; then
  echo "unexpected files:"; grep -E "test_|bench|tunewheel-(info|render)" <<<"$contents"
  fail=1
fi
# The packed program is an executable of this machine's kind.
mkdir "$out/x"
dpkg-deb -x "$deb" "$out/x"
[ -x "$out/x/usr/bin/tunewheel" ] || { echo "program not executable"; fail=1; }
head -c 4 "$out/x/usr/bin/tunewheel" | grep -q "ELF" || { echo "program is no ELF file"; fail=1; }
# The music module the program opens while its window is built, where the
# program's run path leads, wherever the package puts both.
check file "$contents" "^\./usr/lib/(.*/)?tunewheel/libtunewheel-music\.so$"
runpath="$(readelf -d "$out/x/usr/bin/tunewheel" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')"
[ -f "${runpath//\$ORIGIN/$out/x/usr/bin}/libtunewheel-music.so" ] || {
  echo "no music module where the program's run path ($runpath) leads"
  fail=1
}

if [ "$fail" -ne 0 ]; then
  echo "--- fields"; echo "$fields"; echo "--- contents"; echo "$contents"
  exit 1
fi
echo "package $(basename "$deb") checked"
