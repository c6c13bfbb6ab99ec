#!/bin/bash
# Quitting boing while a canvas page is opening, and while it is shown:
# status 0, no crash and no warning about a web page left behind. The
# reference server serves only its first canvas ad, which the run taps.
# Usage: canvas-quit-test.sh BOING ADSERVER
set -u
boing=$1 adserver=$2
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

"$adserver" --port 0 --ads beat-box --log "$work/requests.log" 2>"$work/adserver.err" &
server_pid=$!
port=""
for _ in $(seq 100); do
  port=$(sed -n 's|^tavo-adserver: serving on http://127\.0\.0\.1:\([0-9]*\)$|\1|p' "$work/adserver.err")
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || fail "the reference ad server did not start"

export TAVO_AD_SERVER_URL="http://127.0.0.1:$port/ad_source.php" TAVO_STATIC_URL="http://127.0.0.1:$port"
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox"
# Under the sanitizers: the engine's Chromium, built without them, frees some
# objects through a pointer of another size, and it and fontconfig keep
# caches until exit. Neither is this project's code.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}new_delete_type_mismatch=0"
printf 'leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS="suppressions=$work/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# quit_with SECONDS: one run that taps the banner at 2 s and quits at SECONDS.
quit_with() {
  BOING_DOCUMENTS_DIR="$work/documents-$1" "$boing" --tap 2:160,458 --quit-after "$1" \
    >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq 0 ] || { cat "$work/err"; fail "quitting at $1 s exited $status"; }
  if grep -E "WebEnginePage|Expect troubles|QObject::|QGraphics" "$work/err"; then
    fail "quitting at $1 s warned"
  fi
}

quit_with 2.3 # the canvas opening
grep -q '"path":"/click"' "$work/requests.log" || fail "the canvas ad was not clicked"
quit_with 4.5 # the canvas shown
grep -q '"path":"/canvas/beat-box"' "$work/requests.log" || fail "no canvas page was shown"
echo "PASS"
