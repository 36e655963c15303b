#!/usr/bin/env bash
# The Debian package as a user meets it: cpack builds it from the build directory, dpkg-deb
# unpacks it into a scratch root, and the unpacked programs, desktop entry, icons and manual
# pages are used there.
#   package_test.sh BUILD_DIR
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB -B "$work/pkg" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/pkg/kora_*_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single kora_VERSION_ARCH.deb: ${debs[*]}"
deb="${debs[0]}"
[ "$(basename "$deb")" = "kora_$(dpkg-deb -f "$deb" Version)_$(dpkg-deb -f "$deb" Architecture).deb" ] \
  || fail "package name $(basename "$deb")"

# Dependencies computed from the binaries.
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libc6 libstdc++6 libsdl2-2.0-0 libpng16-16; do
  [[ "$depends" == *"$library "* || "$depends" == *"$library,"* || "$depends" == *"$library" ]] \
    || fail "Depends lacks $library: $depends"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
usr="$root/usr"
for file in bin/kora bin/twine share/kora/DEMO.LST share/kora/ARPEGGIO.WAV share/kora/BASSWALK.WAV \
    share/kora/BELLS.WAV share/applications/kora.desktop share/man/man1/kora.1 share/man/man1/twine.1 \
    share/doc/kora/README.md; do
  [ -f "$usr/$file" ] || fail "missing /usr/$file"
done

# The icons: PNG files of their sizes (the width and height in the header).
for size in 48 128 256; do
  icon="$usr/share/icons/hicolor/${size}x${size}/apps/kora.png"
  [ -f "$icon" ] || fail "missing icon $size"
  read -r w1 w2 w3 w4 h1 h2 h3 h4 < <(od -An -tu1 -j16 -N8 "$icon")
  [ $((w1 << 24 | w2 << 16 | w3 << 8 | w4)) -eq "$size" ] && [ $((h1 << 24 | h2 << 16 | h3 << 8 | h4)) -eq "$size" ] \
    || fail "icon $size is not ${size}x${size}"
done

entry="$usr/share/applications/kora.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate"
grep -qx 'Exec=kora %f' "$entry" || fail "Exec line"
grep -qx 'MimeType=.*audio/x-wav;.*' "$entry" || fail "MimeType line"
grep -qx 'Categories=.*Audio;.*Player;' "$entry" || fail "Categories line"

for page in kora twine; do
  MANWIDTH=80 man --warnings -l "$usr/share/man/man1/$page.1" >"$work/$page.txt" 2>"$work/$page.warnings" \
    || fail "man $page"
  [ ! -s "$work/$page.warnings" ] || { cat "$work/$page.warnings"; fail "man $page warns"; }
done
for text in -- --video --clock --script --audio --capture --gf1 --render --config --help kora.gf1 \
    XDG_CONFIG_HOME Ctrl-Right Shift-F2 Alt-P F12 Alt+Enter org.mpris.MediaPlayer2.kora playerctl; do
  grep -qF -- "$text" "$work/kora.txt" || fail "kora(1) does not mention $text"
done
grep -qF "Create destination file error" "$work/twine.txt" || fail "twine(1) lacks its messages"

# The unpacked kora renders a track, its settings in the user's directory (its own is the
# system's); the result is the build's own render.
export XDG_CONFIG_HOME="$work/config" HOME="$work/home"
"$usr/bin/kora" --render="$work/unpacked.wav" "$usr/share/kora/ARPEGGIO.WAV" >"$work/render.log" 2>&1 \
  || { cat "$work/render.log"; fail "render with the unpacked kora"; }
[ -f "$work/config/kora/kora.gf1" ] || fail "settings not in \$XDG_CONFIG_HOME/kora/"
[ ! -e "$usr/bin/kora.gf1" ] || fail "settings written beside the installed program"
XDG_CONFIG_HOME="$work/built-config" "$build/bin/kora" --config="$work/config/kora/kora.gf1" \
  --render="$work/built.wav" "$usr/share/kora/ARPEGGIO.WAV" >/dev/null 2>&1 || fail "render with the built kora"
cmp -s "$work/unpacked.wav" "$work/built.wav" || fail "the unpacked kora renders differently"

# With nothing to open it opens the installed demo; twine joins.
printf 'wait 100\nkey Esc\n' >"$work/session.script"
(cd "$work" && "$usr/bin/kora" --video=none --clock=virtual --audio=none --script=session.script) \
  || fail "the unpacked kora without arguments"
"$usr/bin/twine" "$usr/share/kora/BASSWALK.WAV" "$usr/share/kora/BASSWALK.WAV" "$work/joined.wav" >/dev/null \
  || fail "the unpacked twine"
echo "package $(basename "$deb") ok"
