#!/usr/bin/env bash
# The joint-vibration analysis in the real program: a joint-vibration
# recording opens in the JVA sweep; the zoom arranges the summary, zoom,
# superimposed and X-Y views around it; F4 finds the click on the left
# joint, F7 marks it and the summary table fills; F3 shows the spectra;
# SIGTERM ends the program with exit code 0. Screenshots go to
# test-output/gui/jva/.
#
#   xsession.sh jva.sh path/to/Calyra path/to/write_jva_trace
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../guilib.sh
source "$here/guilib.sh"

gui_init jva "${1:?usage: jva.sh path/to/Calyra path/to/write_jva_trace}" || exit 2
WRITER=${2:?usage: jva.sh path/to/Calyra path/to/write_jva_trace}
FRAME=""
TRACE="$GUI_HOME/Documents/JVATEST.TRC"

# How many pixels of the frame's client quarter (0 top-left, 1 top-right,
# 2 bottom-left, 3 bottom-right) have the colour R G B.
colour_in_quarter() {
  local png=$1 q=$2 w=$((GW / 2)) h=$((GH / 2))
  gui_count_colour "$png" $((GX + (q % 2) * w)) $((GY + (q / 2) * h)) "$w" "$h" "$3" "$4" "$5" 10
}

# Answers a question the marking may ask (a probable tooth contact) with
# its default button.
answer_questions() {
  local w
  for w in $(gui_find_windows 'Tooth Contact Warning|Warning'); do
    gui_activate "$w" && gui_key Return
  done
}

step_open_trace() {
  mkdir -p "$(dirname "$TRACE")"
  "$WRITER" "$TRACE" || { gui_fail "no recording written"; return 1; }
  gui_start "$TRACE" || return 1
  FRAME=$(gui_wait_window '^Calyra') || return 1
  gui_activate "$FRAME" || return 1
  gui_wait_still 20
  gui_shot jva-sweep >/dev/null
}

step_zoom() {
  local sum shot black
  sum=$(gui_screen_sum)
  gui_key F6
  gui_wait_change "$sum" 20
  gui_wait_still 20
  shot=$(gui_shot zoomed) || return 1
  gui_geometry "$FRAME" || return 1
  # The sweep keeps the top-left quarter; the zoom view takes the lower
  # half's left third, on the graphs' black.
  black=$(colour_in_quarter "$shot" 0 0 0 0)
  local zoom
  zoom=$(colour_in_quarter "$shot" 2 0 0 0)
  gui_log "black pixels: sweep quarter $black, zoom quarter $zoom"
  [ "$black" -gt 1000 ] || { gui_fail "no sweep at the top left"; return 1; }
  [ "$zoom" -gt 1000 ] || { gui_fail "no zoom view at the bottom left"; return 1; }
}

step_find_and_mark() {
  local sum
  sum=$(gui_screen_sum)
  gui_key F4
  gui_wait_change "$sum" 20 || { gui_fail "F4 found no vibration"; return 1; }
  gui_wait_still 20
  gui_shot vibration-found >/dev/null
  sum=$(gui_screen_sum)
  gui_key F7
  sleep 1
  answer_questions
  gui_wait_change "$sum" 20 || { gui_fail "F7 marked nothing"; return 1; }
  gui_wait_still 20
  local shot sweep table
  shot=$(gui_shot vibration-marked) || return 1
  gui_geometry "$FRAME" || return 1
  # The first marker's colour, magenta, frames the window in the sweep and
  # the vibration's column in the summary table.
  sweep=$(colour_in_quarter "$shot" 0 255 0 255)
  table=$(colour_in_quarter "$shot" 1 255 0 255)
  gui_log "marker pixels: sweep $sweep, summary table $table"
  [ "$sweep" -gt 200 ] || { gui_fail "no marked window in the sweep"; return 1; }
  [ "$table" -gt 200 ] || { gui_fail "no marked vibration in the summary table"; return 1; }
}

step_spectra() {
  local sum
  gui_activate "$FRAME" || return 1
  sum=$(gui_screen_sum)
  gui_key F3
  gui_wait_change "$sum" 20 || { gui_fail "F3 showed no spectra"; return 1; }
  gui_wait_still 20
  local shot left right
  shot=$(gui_shot spectra) || return 1
  gui_geometry "$FRAME" || return 1
  # The spectra take the lower half: the left joint's peak in the marker's
  # magenta, the silent right joint without one.
  left=$(colour_in_quarter "$shot" 2 255 0 255)
  right=$(colour_in_quarter "$shot" 3 255 0 255)
  gui_log "spectrum pixels: left $left, right $right"
  [ "$left" -gt 300 ] || { gui_fail "no spectrum of the left joint"; return 1; }
  [ "$right" -lt "$left" ] || { gui_fail "the silent right joint shows a larger spectrum"; return 1; }
}

step_stop() {
  gui_stop TERM || return 1
}

gui_step open_trace step_open_trace
gui_step zoom step_zoom
gui_step find_and_mark step_find_and_mark
gui_step spectra step_spectra
gui_step stop step_stop
gui_done
