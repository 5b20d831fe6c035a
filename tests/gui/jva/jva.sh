#!/usr/bin/env bash
# The joint-vibration analysis in the real program: a joint-vibration
# recording opens in the JVA sweep; the zoom arranges the summary, zoom,
# superimposed and X-Y views around it; F4 finds the click on the left
# joint, F7 marks it and the summary table fills; F3 shows the spectra;
# Options > Play JVA Sounds plays the joints (into a silent sink) with the
# face following the sound, until Esc; Options > Wavelet Transform shows
# the marked vibration's wavelet surfaces; SIGTERM ends the program with exit
# code 0. Screenshots go to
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
  # Named as a user in the home folder names it: by a relative path.
  pushd "$GUI_HOME" >/dev/null || return 1
  gui_start "Documents/$(basename "$TRACE")"
  popd >/dev/null || return 1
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

step_wavelet() {
  local sum shot before after
  gui_activate "$FRAME" || return 1
  before=$(gui_shot before-wavelet) || return 1
  gui_geometry "$FRAME" || return 1
  sum=$(gui_screen_sum)
  gui_menu "$FRAME" o t
  gui_wait_change "$sum" 30 || { gui_fail "Wavelet Transform opened nothing"; return 1; }
  gui_wait_still 30
  shot=$(gui_shot wavelet) || return 1
  # The vibration's window lines are cyan beside each surface; nothing
  # else on the screen is.
  before=$(gui_count_colour "$before" "$GX" "$GY" "$GW" "$GH" 0 255 255 10)
  after=$(gui_count_colour "$shot" "$GX" "$GY" "$GW" "$GH" 0 255 255 10)
  gui_log "cyan pixels: before $before, with the wavelet view $after"
  [ "$after" -gt $((before + 50)) ] || { gui_fail "no wavelet window lines"; return 1; }
}

step_play() {
  local w sum a b
  gui_activate "$FRAME" || return 1
  gui_menu "$FRAME" o p
  w=$(gui_wait_window 'Select Playback Speed') || { gui_fail "no playback speed dialog"; return 1; }
  gui_activate "$w" && gui_key Return
  gui_wait_gone 'Select Playback Speed' 20 || true
  # The sound is prepared, then plays: the face opens at the top right and
  # the sweep's zoom cursor moves with the sound.
  sleep 2
  gui_geometry "$FRAME" || return 1
  a=$(gui_shot playing-1) || return 1
  sleep 1
  b=$(gui_shot playing-2) || return 1
  local qa qb
  qa=$(compare -metric AE -fuzz 5% -crop "$((GW / 2))x$((GH / 2))+$GX+$GY" "$a" "$b" null: 2>&1 | cut -d' ' -f1)
  gui_log "changed pixels in the sweep quarter while playing: $qa"
  [ "${qa%.*}" -gt 0 ] || { gui_fail "the cursor did not follow the sound"; return 1; }
  gui_activate "$FRAME" || return 1
  gui_key Escape
  sleep 1
  a=$(gui_shot stopped-1) || return 1
  sleep 1
  b=$(gui_shot stopped-2) || return 1
  qb=$(compare -metric AE -fuzz 5% -crop "$((GW / 2))x$((GH / 2))+$GX+$GY" "$a" "$b" null: 2>&1 | cut -d' ' -f1)
  gui_log "changed pixels in the sweep quarter after Esc: $qb"
  [ "${qb%.*}" -eq 0 ] || { gui_fail "playback went on after Esc"; return 1; }
}

# The recording came from the command line and no patient is selected: it
# is in no database, so closing it (here by closing the program) asks
# whether to save it, as it does with a patient. Cancel keeps the program
# and the recording open; SIGTERM then keeps it in the Recovered folder.
step_close_asks() {
  local box
  # The question carries the caption of the recording's sweep.
  if gui_find_window '^JVA Sweep$' >/dev/null; then
    gui_fail "a window named like the question is open already"
    return 1
  fi
  gui_activate "$FRAME" || return 1
  # Patient mode has no File > Close: ending the program closes it.
  xdotool key --clearmodifiers alt+F4
  box=$(gui_wait_window '^JVA Sweep$' 20) ||
    { gui_shot close-no-question >/dev/null; gui_fail "closing the recording asked nothing"; return 1; }
  gui_wait_still 10 || true
  gui_shot close-question "$box" >/dev/null
  gui_activate "$box" || return 1
  gui_key Escape
  gui_wait_gone '^JVA Sweep$' 20 || return 1
  gui_wait_still 10 || true
  gui_shot after-cancel >/dev/null
  gui_running || { gui_fail "the program ended over Cancel"; return 1; }
  gui_views_shown || { gui_fail "Cancel closed the recording"; return 1; }
}

step_stop() {
  gui_stop TERM || return 1
  # The recording, still open and in no database, is kept.
  ls "$GUI_HOME"/data/calyra/Recovered/*.TRC >/dev/null 2>&1 ||
    { gui_fail "the recording was not kept at SIGTERM"; return 1; }
}

gui_step open_trace step_open_trace
gui_step zoom step_zoom
gui_step find_and_mark step_find_and_mark
gui_step spectra step_spectra
gui_step play step_play
gui_step wavelet step_wavelet
gui_step close_asks step_close_asks
gui_step stop step_stop
gui_done
