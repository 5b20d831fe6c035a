#!/usr/bin/env bash
# Runs one command on a private X display: Xvfb at 1600x900x24 with the openbox
# window manager, as a clinic's desktop would be. DISPLAY is exported to the
# command; the display and the window manager are stopped afterwards, whatever
# the command did. The command's exit code is this script's exit code.
#
#   xsession.sh [--no-wm] [--size WxH] command [args...]
set -uo pipefail

wm=1
size=1600x900
while [ $# -gt 0 ]; do
  case "$1" in
    --no-wm) wm=0; shift ;;
    --size) size="$2"; shift 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--no-wm] [--size WxH] command..." >&2; exit 2; }

for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "xsession: $tool is not installed" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/calyra-x.XXXXXX")
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it to the pipe. Keys do
# not repeat: a road's key press whose release comes late on a loaded machine
# would otherwise reach the next window too (a Return that closes one form
# would also cancel the progress form that follows it).
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset -r 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 2; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "xsession: Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$(head -n1 "$work/display" | tr -d '[:space:]')"
unset WAYLAND_DISPLAY
# The programs of one road coordinate their database engines through a lock
# folder of their own (unless one is chosen): a road that ends a program the
# hard way must not leave other tests on the machine waiting on its lock.
if [ -z "${FIREBIRD_LOCK:-}" ]; then
  mkdir -p "$work/firebird-lock"
  export FIREBIRD_LOCK="$work/firebird-lock"
fi

if [ "$wm" = 1 ]; then
  command -v openbox >/dev/null || { echo "xsession: openbox is not installed" >&2; exit 2; }
  HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  # The window manager is ready once it owns the screen's WM selection.
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
fi

"$@"
exit $?
