#!/bin/bash
# boing's command line and desktop files: --help and --version answer on
# standard output with status 0 even without a display, a wrong option still
# fails, and the install puts the launcher entry and a 256 x 256 icon where
# desktops look.
# Usage: boing-cli-test.sh BOING BUILD_DIR SOURCE_DIR
set -u
boing=$1 build=$2 source=$3
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# xcb without a display would abort at the first window: the answers come before it.
export QT_QPA_PLATFORM=xcb
unset DISPLAY WAYLAND_DISPLAY

version=$("$boing" --version) || fail "--version exited $?"
[[ $version =~ ^boing\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed '$version'"
[[ $("$boing" -v) == "$version" ]] || fail "-v differs from --version"
help=$("$boing" --help 2>/dev/null) || fail "--help exited $?"
[[ $help == "Usage: boing [options]"* ]] || fail "--help does not start with the usage line"
for option in --screenshot --tap --key --type --quit-after --help --version; do
  grep -q -- "$option" <<<"$help" || fail "--help does not list $option"
done
QT_QPA_PLATFORM=offscreen "$boing" --no-such-option >/dev/null 2>&1
[[ $? -eq 2 ]] || fail "an unknown option does not exit with 2"

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "install"; }
desktop=$work/prefix/share/applications/boing.desktop
icon=$work/prefix/share/icons/hicolor/256x256/apps/boing.png
[[ -f $desktop ]] || fail "no $desktop"
grep -qx 'Exec=boing' "$desktop" && grep -qx 'Icon=boing' "$desktop" || fail "the entry does not start boing with its icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$source/Classes/boing.desktop" || fail "desktop-file-validate"
fi
# A PNG whose header says 256 x 256.
[[ $(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || fail "the icon is no PNG"
[[ $(od -An -j16 -N8 -tx1 "$icon" | tr -d ' \n') == 0000010000000100 ]] || fail "the icon is not 256 x 256"
echo "boing command line and desktop files: ok"
