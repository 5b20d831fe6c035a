#!/usr/bin/env bash
# The program's periphery, as a user meets it. The fresh home's settings
# hold one dated reminder that is due; the program starts in patient mode
# on a new database. When the splash closes the "Reminder" dialog shows
# its text; "Remind Me Later" (the default button) puts it off by a week.
# Help > About... shows the About box. File > Image Library... pops up the
# libraries at the cursor; "Equipment" lists its pictures, and the first
# one opens in a window of its own. F12 opens the game at its title; Enter
# starts a game, Esc closes it. A second start handing over a file that is
# no recording ends at once; the running program says it could not open
# the file. SIGTERM ends the program with exit code 0,
# and the reminder's new date (today + 7 days) is kept in the settings.
# Screenshots go to test-output/gui/periphery/.
#
#   xsession.sh periphery.sh path/to/Calyra
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../guilib.sh
source "$here/guilib.sh"

gui_init periphery "${1:?usage: periphery.sh path/to/Calyra}" || exit 2
trap gui_cleanup EXIT
FRAME=""
SETTINGS="$GUI_HOME/config/calyra/user.reg"

no_error_box() { gui_no_box 'Database Error|Image Library Error|Error loading image|Timer Error'; }

step_settings() {
  mkdir -p "$(dirname "$SETTINGS")"
  cat >"$SETTINGS" <<'REG'
CALYRA REGISTRY 1
[]
[Software]
[Software\\Halvorstead]
[Software\\Halvorstead\\Calyra]
[Software\\Halvorstead\\Calyra\\Reminders]
[Software\\Halvorstead\\Calyra\\Reminders\\Calibration]
"Text"=sz:"Time to check the jaw tracker's calibration with the test block."
"Date"=sz:"20200101"
REG
  chmod 600 "$SETTINGS"
}

step_start() {
  gui_start_patient_mode
}

step_reminder() {
  local box
  box=$(gui_wait_window '^Reminder$') || { gui_fail "the due reminder was not shown"; return 1; }
  gui_wait_still 10 || true
  gui_shot reminder "$box" >/dev/null
  gui_activate "$box" || return 1
  gui_key Return
  gui_wait_gone '^Reminder$' || return 1
  no_error_box
}

step_about() {
  local box
  gui_menu "$FRAME" h a || return 1
  box=$(gui_wait_window '^About Calyra$') || { gui_fail "Help > About... opened nothing"; return 1; }
  gui_wait_still 10 || true
  gui_shot about "$box" >/dev/null
  gui_activate "$box" || return 1
  gui_key Return
  gui_wait_gone '^About Calyra$' || return 1
}

step_image_library() {
  local dialog picture
  gui_menu "$FRAME" f i || return 1
  # The libraries' pop-up opens at the cursor: its first entry.
  gui_key Down Return
  dialog=$(gui_wait_window '^Equipment$') || { gui_fail "no library dialog"; return 1; }
  gui_wait_still 10 || true
  gui_activate "$dialog" || return 1
  gui_key Down
  gui_shot library "$dialog" >/dev/null
  gui_key Return
  gui_wait_gone '^Equipment$' || return 1
  gui_wait_still 20 || true
  no_error_box || return 1
  picture=$(gui_shot library-picture) || return 1
  # The picture (a drawing on off-white) fills the child's top left.
  local paper
  paper=$(gui_count_colour "$picture" 30 130 600 380 249 250 245 12)
  [ "$paper" -gt 150000 ] || { gui_fail "the picture does not show ($paper off-white pixels)"; return 1; }
}

# Presses KEY long enough for the game, which reads the keyboard's state
# once a frame, to see it.
hold_key() {
  xdotool keydown "$1" && sleep 0.2 && xdotool keyup "$1"
}

# White pixels where the title screen says "Press Enter to Start".
start_line_ink() { gui_count_colour "$1" 560 760 420 42 255 255 255 60; }

step_game() {
  local title play ink
  gui_activate "$FRAME" || return 1
  gui_key F12
  gui_until 20 eval 'xdotool search --name "Asteroids" >/dev/null' || { gui_fail "F12 opened no game"; return 1; }
  gui_wait_still 3 || true
  title=$(gui_shot game-title) || return 1
  # Space is black but for the stars, the drifting rocks and the title
  # (most of the frame below the tool bar), and the title says how to start.
  local space
  space=$(gui_count_colour "$title" 0 100 1600 760 0 0 0 30)
  [ "$space" -gt 800000 ] || { gui_fail "the game's space is not black ($space black pixels)"; return 1; }
  ink=$(start_line_ink "$title")
  [ "$ink" -gt 1500 ] || { gui_fail "no 'Press Enter to Start' on the title ($ink)"; return 1; }
  # The keys go to the game's window once it has the focus; the title line
  # goes when the game has read Enter (a frame later, however busy the
  # machine), rather than after a fixed second.
  gui_activate "$(xdotool search --name "Asteroids" | tail -n1)" || return 1
  hold_key Return
  hold_key Left
  game_started() {
    import -window root "$GUI_OUT/game-probe.png" 2>/dev/null &&
      [ "$(start_line_ink "$GUI_OUT/game-probe.png")" -lt 1000 ]
  }
  gui_until 15 game_started
  rm -f "$GUI_OUT/game-probe.png"
  play=$(gui_shot game-play) || return 1
  ink=$(start_line_ink "$play")
  [ "$ink" -lt 1000 ] || { gui_fail "Enter did not start a game ($ink)"; return 1; }
  hold_key Escape
  gui_until 20 eval '! xdotool search --name "Asteroids" >/dev/null' || { gui_fail "Esc did not close the game"; return 1; }
  no_error_box
}

# A file handed to the running program by a second start (as a file
# manager opens a file with it) that is no recording: the second start ends
# at once with exit code 0, while the running program says in its own box
# that it could not open the file.
step_hand_over() {
  local file="$GUI_HOME/Documents/not-a-recording.TRC" second box rc
  printf 'This is not a recording.\n' >"$file"
  gui_exec_program "$file" >"$GUI_OUT/second-start.log" 2>&1 &
  second=$!
  box=$(gui_wait_window '^Error loading file\.$' 30) ||
    { gui_fail "the running program did not say that it could not open the file"; kill "$second"; return 1; }
  gui_shot hand-over-box >/dev/null
  if ! gui_until 10 eval "! kill -0 $second 2>/dev/null"; then
    gui_fail "the second start waits until the box in the running program is answered"
    kill "$second"
    return 1
  fi
  wait "$second"
  rc=$?
  [ "$rc" -eq 0 ] || { gui_fail "the second start ended with exit code $rc"; return 1; }
  gui_activate "$box" && gui_key Return
  gui_wait_gone '^Error loading file\.$' || return 1
  gui_running || { gui_fail "the running program ended"; return 1; }
}

step_stop() {
  gui_stop || return 1
  local due hex
  due=$(date -d '+7 days' +%Y%m%d)
  # The date is written without a terminating zero, which the settings
  # file keeps as the string's bytes.
  hex=$(printf '%s' "$due" | od -An -tx1 | tr -s ' ' ',' | sed 's/^,//; s/,$//')
  grep -q -e "\"Date\"=sz:\"$due\"" -e "\"Date\"=hex(1):$hex\$" "$SETTINGS" || { gui_fail "the reminder was not put off to $due"; grep -A3 Calibration "$SETTINGS" >&2; return 1; }
}

gui_step settings step_settings
gui_step start step_start
gui_step reminder step_reminder
gui_step about step_about
gui_step image-library step_image_library
gui_step game step_game
gui_step hand-over step_hand_over
gui_step stop step_stop
gui_done
