#!/usr/bin/env bash
# The ZQV views in the real program: a machine set up for the ZQV protocol
# opens a ZQV recording in its averaged EMG view (the multi-sweep view); F6
# zooms it into the combined screen. Screenshots go to
# test-output/gui/zqv-multi/.
#
#   xsession.sh multi.sh path/to/Calyra path/to/write_zqv_trace
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../guilib.sh
source "$here/guilib.sh"

gui_init zqv-multi "${1:?usage: multi.sh path/to/Calyra path/to/write_zqv_trace}" || exit 2
WRITER=${2:?usage: multi.sh path/to/Calyra path/to/write_zqv_trace}
FRAME=""
TRACE="$GUI_HOME/Documents/ZQVTEST.TRC"

# The machine-wide settings of a ZQV installation.
export CALYRA_MACHINE_REGISTRY_DIR="$GUI_HOME/machine"
mkdir -p "$CALYRA_MACHINE_REGISTRY_DIR"
printf 'CALYRA REGISTRY 1\n[Software\\\\Halvorstead\\\\Calyra]\n"ZQVMode"=dword:00000001\n' \
  >"$CALYRA_MACHINE_REGISTRY_DIR/machine.reg"

# How many pixels of the frame's client quarter (0 top-left, 1 top-right,
# 2 bottom-left, 3 bottom-right) are the sweep's black.
black_in_quarter() {
  local png=$1 q=$2 w=$((GW / 2)) h=$((GH / 2))
  gui_count_colour "$png" $((GX + (q % 2) * w)) $((GY + (q / 2) * h)) "$w" "$h" 0 0 0 10
}

step_open_trace() {
  "$WRITER" "$TRACE" || { gui_fail "no recording written"; return 1; }
  gui_start "$TRACE" || return 1
  FRAME=$(gui_wait_window '^Calyra') || return 1
  gui_activate "$FRAME" || return 1
  gui_wait_still 20
  local shot
  shot=$(gui_shot averaged-view) || return 1
  gui_geometry "$FRAME" || return 1
  local black
  black=$(black_in_quarter "$shot" 0)
  [ "$black" -gt 1000 ] || { gui_fail "no sweep in the frame ($black black pixels)"; return 1; }
}

step_zoom() {
  local before after shot
  shot=$(gui_shot before-zoom) || return 1
  before=$(black_in_quarter "$shot" 1)
  local sum
  sum=$(gui_screen_sum)
  gui_key F6
  gui_wait_change "$sum" 20 || { gui_fail "F6 changed nothing"; return 1; }
  choose_recording_type || return 1
  gui_wait_still 20
  shot=$(gui_shot combined-screen) || return 1
  # The sweep moves to the bottom-left quarter; the top-left holds the
  # jaw-tracking sweep of the same recording.
  after=$(black_in_quarter "$shot" 2)
  local jaw
  jaw=$(black_in_quarter "$shot" 0)
  gui_log "black pixels: top-right before $before, bottom-left after $after, top-left after $jaw"
  [ "$after" -gt 1000 ] || { gui_fail "no sweep at the bottom left after the zoom"; return 1; }
  [ "$jaw" -gt 1000 ] || { gui_fail "no jaw-tracking sweep at the top left"; return 1; }
}

# The recording's jaw-tracking type is not set: the jaw-tracking sweep's
# zoom asks for it first. "Range Of Motion" (the first button), then OK.
choose_recording_type() {
  local box
  box=$(gui_wait_window '^EGN Recording Type$' 20) || return 1
  gui_activate "$box" || return 1
  gui_shot recording-type >/dev/null
  gui_click "$box" 82 48 || return 1
  gui_key Return
  gui_wait_gone '^EGN Recording Type$' 10 || return 1
}

step_stop() {
  gui_stop || return 1
}

gui_step open_trace step_open_trace
gui_step zoom step_zoom
gui_step stop step_stop
gui_done
