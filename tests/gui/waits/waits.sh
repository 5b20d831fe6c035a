#!/usr/bin/env bash
# Where users wait, in the real program. A first start makes the database;
# 20,000 patients are added to it. The next start opens a 60-minute
# recording given on the command line in its first view, drawn at once;
# its 3D jaw-motion scene shows the path, turned by F7 and stopped by Esc.
# File > Patients lists the patients; typing "mil" lands on ANNA MILLER at
# once, and Enter selects her (record mode names her). SIGTERM ends the
# program with exit code 0. Screenshots go to test-output/gui/waits/.
#
#   xsession.sh waits.sh path/to/Calyra path/to/calyra_write_waits_fixtures
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../guilib.sh
source "$here/guilib.sh"

gui_init waits "${1:?usage: waits.sh path/to/Calyra path/to/calyra_write_waits_fixtures}" || exit 2
trap gui_cleanup EXIT
WRITER=${2:?usage: waits.sh path/to/Calyra path/to/calyra_write_waits_fixtures}
DATABASE="$GUI_HOME/data/calyra/Database/CALYRA.FDB"
TRACE="$GUI_HOME/Documents/LONG.TRC"
FRAME=""

step_first_start() {
  gui_start || return 1
  FRAME=$(gui_wait_window '^Calyra - Patient Mode$') || return 1
  gui_activate "$FRAME" || return 1
  gui_key Escape
  gui_until 60 test -s "$DATABASE" || { gui_fail "no database at $DATABASE"; return 1; }
  gui_stop || return 1
}

step_fixtures() {
  mkdir -p "$(dirname "$TRACE")"
  "$WRITER" recording "$TRACE" 60 || { gui_fail "no recording written"; return 1; }
  "$WRITER" patients "$DATABASE" 20000 || { gui_fail "no patients added"; return 1; }
}

# sweep_shows_the_hour SHOT: the lateral trace's yellow and the
# anterior-posterior trace's red reach the sweep's right half, where the
# last minutes of the hour are drawn.
sweep_shows_the_hour() {
  local shot yellow red
  shot=$(gui_shot "$1") || return 1
  gui_geometry "$FRAME" || return 1
  yellow=$(gui_count_colour "$shot" $((GX + GW / 2)) "$GY" $((GW / 5)) "$GH" 255 255 0 60)
  red=$(gui_count_colour "$shot" $((GX + GW / 2)) "$GY" $((GW / 5)) "$GH" 255 0 0 60)
  gui_log "$1: the sweep's right half: $yellow yellow, $red red pixels"
  [ "$yellow" -gt 1000 ] || { gui_fail "$1: no lateral trace across the hour"; return 1; }
  [ "$red" -gt 200 ] || { gui_fail "$1: no anterior-posterior trace across the hour"; return 1; }
}

# The recording's first view, painted once the maximised frame is on screen.
step_long_recording() {
  gui_start "$TRACE" || return 1
  FRAME=$(gui_wait_window '^Calyra') || return 1
  gui_activate "$FRAME" || return 1
  gui_key Escape
  gui_wait_still 20
  sweep_shows_the_hour long-recording
}

# Minimised, the frame leaves the screen; brought back, the sweep shows the
# hour again.
step_minimised_and_back() {
  gui_geometry "$FRAME" || return 1
  xdotool windowminimize "$FRAME" || { gui_fail "the frame could not be minimised"; return 1; }
  gui_until 10 eval '[ "$(xdotool getwindowfocus 2>/dev/null)" != "'"$FRAME"'" ]' || true
  gui_wait_still 10
  local shot yellow
  shot=$(gui_shot minimised) || return 1
  yellow=$(gui_count_colour "$shot" $((GX + GW / 2)) "$GY" $((GW / 5)) "$GH" 255 255 0 60)
  gui_log "minimised: $yellow yellow pixels where the sweep's right half was"
  [ "$yellow" -lt 100 ] || { gui_fail "the minimised frame still shows its sweep"; return 1; }
  xdotool windowmap "$FRAME" 2>/dev/null || true
  gui_activate "$FRAME" || return 1
  gui_wait_still 20
  sweep_shows_the_hour restored
}

# The recording's 3D jaw-motion scene, added from the sweep's right-click
# menu (its fifth view): the path's closing part shows in cyan, and again
# after F7 has turned the scene and Esc has stopped it.
step_jaw_scene() {
  local shot cyan
  gui_geometry "$FRAME" || return 1
  gui_activate "$FRAME" || return 1
  xdotool mousemove $((GX + 200)) $((GY + 200)) click 3
  # The menu takes the keys once it is up.
  sleep 1
  gui_key Down Down Down Down Down Return
  gui_until 60 eval '[ "$(gui_count_colour "$(gui_shot jaw-scene)" "$GX" "$GY" "$GW" "$GH" 0 255 255 40)" -gt 50 ]'
  gui_wait_still 20
  shot=$(gui_shot jaw-scene) || return 1
  cyan=$(gui_count_colour "$shot" "$GX" "$GY" "$GW" "$GH" 0 255 255 40)
  gui_log "cyan path pixels: $cyan"
  [ "$cyan" -gt 50 ] || { gui_fail "the 3D scene shows no path"; return 1; }
  gui_key F7
  gui_wait_still 5 || true
  gui_key Escape
  gui_wait_still 20
  shot=$(gui_shot jaw-scene-turned) || return 1
  cyan=$(gui_count_colour "$shot" "$GX" "$GY" "$GW" "$GH" 0 255 255 40)
  gui_log "cyan path pixels after turning: $cyan"
  [ "$cyan" -gt 50 ] || { gui_fail "the turned 3D scene shows no path"; return 1; }
}

step_type_ahead() {
  gui_menu "$FRAME" f p || return 1
  local list
  list=$(gui_wait_window '^Patients$') || return 1
  gui_activate "$list" || return 1
  gui_wait_still 10
  gui_shot patients-opened >/dev/null
  gui_type "mil"
  gui_wait_still 10
  gui_shot typed-mil >/dev/null
  gui_key Return
  gui_wait_window '^Calyra - Record Mode +ANNA MILLER$' >/dev/null ||
    { gui_fail "the type-ahead did not land on ANNA MILLER"; return 1; }
}

step_sigterm() {
  gui_stop || return 1
}

gui_step first_start step_first_start
gui_step fixtures step_fixtures
gui_step long_recording step_long_recording
gui_step minimised_and_back step_minimised_and_back
gui_step jaw_scene step_jaw_scene
gui_step type_ahead step_type_ahead
gui_step sigterm step_sigterm
gui_done
