#!/usr/bin/env bash
# The road: a clinic's day with the real program on an X display, driven by
# keys and clicks as a user would, from the first start in a fresh home to
# SIGTERM at the end; then the stored recording is opened in review once
# more, SIGTERM ends that session too, and the next start reports nothing
# as not stored. Each step saves screenshots to test-output/gui/road/; a
# failing step ends the run with its name.
#
#   xsession.sh road.sh path/to/Calyra
#
# GUI_UNTIL=step runs up to that step, GUI_SKIP="step,step" leaves steps out
# (see guilib.sh). Skipping save_by_keys opens File > Save with the arrow
# keys; skipping comment_letters types a comment without the letters that
# the recording keys take.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=guilib.sh
source "$here/guilib.sh"

gui_init road "${1:?usage: road.sh path/to/Calyra}" || exit 2

FRAME=""
PATIENT_NOTE="Zoë Ærø Ω"
# Every letter of the alphabet in lower case, some in upper case.
COMMENT="The quick brown fox jumps over the lazy dog; Zebras VEX MY QUIZ"
# A title longer than the title box keeps (119 characters): a word, a
# hyphen and letters without a space, as a user pasted it.
SUMMARY_TITLE="exp1-$(printf 'ABCDEFGHIJKLMNOPQRSTUVWXYZ%.0s' {1..12})"
SUMMARY_TITLE=${SUMMARY_TITLE:0:300}
SETTINGS="$GUI_HOME/config/calyra/user.reg"
DATABASE="$GUI_HOME/data/calyra/Database/CALYRA.FDB"

# The frame lies on the screen (it may fill it).
frame_on_screen() {
  local sw sh
  read -r sw sh < <(xdotool getdisplaygeometry)
  gui_geometry "$FRAME" || return 1
  if [ "$GX" -lt 0 ] || [ "$GY" -lt 0 ] || [ $((GX + GW)) -gt "$sw" ] || [ $((GY + GH)) -gt "$sh" ]; then
    gui_shot frame-off-screen >/dev/null
    gui_fail "the main window is not on the screen: ${GW}x${GH} at $GX,$GY on a ${sw}x${sh} screen"
    return 1
  fi
}

# The window WINDOW (named NAME in the message) lies wholly on the screen.
window_on_screen() {
  local sw sh
  read -r sw sh < <(xdotool getdisplaygeometry)
  gui_geometry "$1" || return 1
  if [ "$GX" -lt 0 ] || [ "$GY" -lt 0 ] || [ $((GX + GW)) -gt "$sw" ] || [ $((GY + GH)) -gt "$sh" ]; then
    gui_fail "$2 is not on the screen: ${GW}x${GH} at $GX,$GY on a ${sw}x${sh} screen"
    return 1
  fi
}

# Answers a modal window named REGEX with Return once it is there.
answer() {
  local w
  w=$(gui_wait_window "$1" "${2:-$GUI_TIMEOUT}") || return 1
  gui_activate "$w" || return 1
  gui_key Return
}



# The program's windows other than those in KNOWN_WINDOWS.
other_windows() {
  local w
  for w in $(gui_find_windows '.'); do
    [[ " $KNOWN_WINDOWS " == *" $w "* ]] || echo "$w"
  done
}

# The patient form has closed, or another window (a message) has come.
form_answered() {
  ! gui_find_window '^Add a New Patient$' >/dev/null || [ -n "$(other_windows)" ] || form_says_no "$1"
}

# The form refuses in place: it stays open with its message in red under the
# notes.
form_says_no() {
  local shot
  gui_geometry "$1" || return 1
  shot="$GUI_OUT/form-check.png"
  import -window "$1" "$shot" 2>/dev/null || return 1
  [ "$(gui_count_colour "$shot" 0 $((GH * 3 / 4)) $((GW / 2)) $((GH / 4)) 255 0 0 60)" -gt 50 ]
}

# The form's own message refused the note: the note is written again
# without the refused character.
refuse_note_in_form() {
  local form=$1
  NOTE_REFUSED="the form's own message"
  gui_shot note-refused >/dev/null
  gui_log "the note was refused by the form's own message"
  gui_click "$form" 300 300 || return 1
  gui_key ctrl+a
  gui_type "${PATIENT_NOTE% *}"
}

# A message refused the note: answers it, and writes the note without the
# refused character.
refuse_note() {
  local form=$1 message
  message=$(other_windows | tail -n1)
  NOTE_REFUSED=$(xdotool getwindowname "$message")
  gui_shot note-refused >/dev/null
  gui_log "the note was refused with a message: '$NOTE_REFUSED'"
  gui_activate "$message" && gui_key Return
  gui_until "$GUI_TIMEOUT" eval '[ -z "$(other_windows)" ]' || { gui_fail "the message stays"; return 1; }
  gui_click "$form" 300 300 || return 1
  gui_key ctrl+a
  gui_type "${PATIENT_NOTE% *}"
}

# The Save comment box; when File > Save by its letter was left out, the
# box is opened with the arrow keys.
open_comment_box() {
  if ! gui_find_window '^Trace Comments$' >/dev/null; then
    gui_menu "$FRAME" f Down Return >&2
  fi
  gui_wait_window '^Trace Comments$'
}

# ---- the steps ----------------------------------------------------------

step_first_start() {
  gui_start || return 1
  gui_frame_named '^Calyra - Patient Mode$' || return 1
  gui_shot first-start >/dev/null
  frame_on_screen || return 1
  gui_until 30 test -s "$DATABASE" || { gui_fail "no database at $DATABASE"; return 1; }
}

# Help > Contents: the help pages are not shipped; a box says so instead
# of nothing.
step_help_contents() {
  gui_menu "$FRAME" h c || return 1
  local box
  box=$(gui_wait_window '^Help$' 15) || { gui_fail "Help > Contents showed nothing"; return 1; }
  gui_shot help-contents >/dev/null
  gui_activate "$box" && gui_key Return
  gui_wait_gone '^Help$' || return 1
  gui_frame_named '^Calyra - Patient Mode$'
}

step_new_patient() {
  gui_menu "$FRAME" f p || return 1
  local list form
  list=$(gui_wait_window '^Patients$') || return 1
  gui_key alt+a
  form=$(gui_wait_window '^Add a New Patient$') || return 1
  gui_activate "$form" || return 1
  # First name, initial, last name, birth date, gender; then to the notes.
  gui_type "Hans"
  gui_key Tab Tab
  gui_type "MUELLER"
  gui_key Tab
  gui_type "01/15/1960"
  gui_key Tab
  gui_type "M"
  gui_key Tab Tab Tab Tab ctrl+End Return
  gui_type "$PATIENT_NOTE"
  gui_wait_still 10
  gui_shot patient-form >/dev/null
  KNOWN_WINDOWS="$FRAME $list $form"
  # The character outside the program's character set may be refused as it
  # is typed, or when the form is closed with OK (at its bottom right).
  if [ -z "$(other_windows)" ]; then
    gui_click "$form" -161 -30 || return 1
    gui_until "$GUI_TIMEOUT" form_answered "$form"
  fi
  if [ -n "$(other_windows)" ]; then
    refuse_note "$form" || return 1
    gui_click "$form" -161 -30 || return 1
  elif gui_find_window '^Add a New Patient$' >/dev/null && form_says_no "$form"; then
    refuse_note_in_form "$form" || return 1
    gui_click "$form" -161 -30 || return 1
  fi
  gui_wait_gone '^Add a New Patient$' || return 1
  gui_shot patient-list >/dev/null
}

step_note_kept() {
  local list form text
  list=$(gui_wait_window '^Patients$') || return 1
  gui_activate "$list" && gui_key alt+e
  form=$(gui_wait_window '^Edit Patient$') || return 1
  gui_click "$form" 300 300 || return 1
  text=$(gui_focused_text)
  gui_shot patient-note >/dev/null
  gui_key Escape
  gui_wait_gone '^Edit Patient$' || return 1
  case "$text" in
  *"$PATIENT_NOTE"*) gui_log "the note was kept whole: '$PATIENT_NOTE'" ;;
  *"${PATIENT_NOTE% *}"*)
    [ -n "${NOTE_REFUSED:-}" ] ||
      { gui_fail "the note came back as '${text##*$'\n'}' without a message"; return 1; } ;;
  *) gui_fail "the note came back as '${text##*$'\n'}'"; return 1 ;;
  esac
}

# The patient list's Print with no printer installed: the report goes to a
# PDF file, as the views' printing does, with the new patient in it.
step_patient_list_print() {
  local list box pdf="$GUI_OUT/patient-list.pdf"
  list=$(gui_wait_window '^Patients$') || return 1
  gui_activate "$list" && gui_key alt+p
  box=$(gui_wait_window '^Print Report$' 15) || return 1
  gui_shot print-report-choice >/dev/null
  # Print is the default button.
  gui_activate "$box" && gui_key Return
  gui_until 15 eval "gui_find_window '^Print to PDF File\$|^Print Error\$' >/dev/null"
  if gui_find_window '^Print Error$' >/dev/null; then
    gui_fail "the patient list's Print said: no printer"
    return 1
  fi
  gui_print_to "$pdf" || return 1
  pdftotext -layout "$pdf" - | grep -q 'MUELLER' || { gui_fail "the patient list's PDF lacks the patient"; return 1; }
  gui_wait_window '^Patients$' >/dev/null
}

step_select_patient() {
  local list
  list=$(gui_wait_window '^Patients$') || return 1
  gui_activate "$list" && gui_key Return
  gui_frame_named '^Calyra - Record Mode +HANS MUELLER$' || return 1
  gui_shot record-mode >/dev/null
}

# Arms the preset of the ROAD_PRESET_BUTTON-th preset button (default 5:
# after the T-Scan button, the 5th is the factory "Mastication": EMG and
# jaw tracking).
step_arm_preset() {
  local shot mdi runs x
  shot=$(gui_shot presets) || return 1
  gui_geometry "$FRAME" || return 1
  # The toolbar lies between the menu bar and the grey client area; its
  # labels are in the lower half of that strip.
  mdi=$(gui_first_row "$shot" $((GX + GW / 2)) $((GY + 20)) $((GY + 300)) 160 160 160)
  [ -n "$mdi" ] || { gui_fail "no client area below the toolbar"; return 1; }
  local top=$((GY + (mdi - GY) / 2))
  mapfile -t runs < <(gui_dark_runs "$shot" "$GX" "$top" "$GW" $((mdi - top)))
  local n=${ROAD_PRESET_BUTTON:-5}
  [ ${#runs[@]} -ge "$n" ] || { gui_fail "only ${#runs[@]} preset buttons"; return 1; }
  x=${runs[$((n - 1))]}
  xdotool mousemove --sync "$x" $(((top + mdi) / 2)) click 1
  # The preset's questions (bolus, calibration) are answered with their
  # defaults until the recording starts.
  local end=$((SECONDS + GUI_TIMEOUT)) w name
  while [ "$SECONDS" -lt "$end" ]; do
    if gui_find_window '^Recording - ' >/dev/null; then
      gui_shot recording-started >/dev/null
      return 0
    fi
    KNOWN_WINDOWS=$FRAME
    w=$(other_windows | tail -n1)
    if [ -n "$w" ]; then
      name=$(xdotool getwindowname "$w")
      gui_shot "armed-$(tr -c 'A-Za-z0-9\n' '-' <<<"$name" | head -c 40)" >/dev/null
      case "$name" in
      *"Recording Information"* | "Calibrate EGN"*) gui_activate "$w" && gui_key Return ;;
      *)
        gui_fail "arming the preset showed '$name'"
        return 1
        ;;
      esac
    fi
    sleep 0.3
  done
  gui_fail "no recording started"
}

# While recording, the keyboard sits in the recording's strip. Alt+F there
# opens the main window's File menu, and the Esc that closes the menu
# reaches only the menu. A stray Esc in the strip asks before the recording
# with its data is dropped; No keeps it (running, or kept when its length
# ran out meanwhile).
step_stray_esc() {
  local strip box
  strip=$(gui_wait_window '^Recording - ') || return 1
  gui_activate "$strip" || return 1
  gui_key alt+f
  gui_wait_window '^Calyra$' 10 >/dev/null || { gui_fail "Alt+F in the recording strip opened no menu"; return 1; }
  gui_shot file-menu-while-recording >/dev/null
  gui_key Escape
  gui_wait_gone '^Calyra$' 10 || return 1
  if gui_find_window '^Cancel Recording$' >/dev/null; then
    gui_fail "the Esc that closed the menu reached the recording"
    return 1
  fi
  gui_activate "$strip" || { gui_fail "the recording ended before the stray Esc"; return 1; }
  gui_key Escape
  box=$(gui_wait_window '^Cancel Recording$' 15) ||
    { gui_fail "Esc dropped the recording without asking"; return 1; }
  gui_shot discard-question >/dev/null
  # No is the default button.
  gui_activate "$box" && gui_key Return
  gui_wait_gone '^Cancel Recording$' || return 1
  gui_find_window '^Recording - ' >/dev/null || gui_views_shown ||
    { gui_fail "No dropped the recording"; return 1; }
}

step_record() {
  gui_shot recording >/dev/null
  # The preset's length, then the recording window closes by itself.
  gui_wait_gone '^Recording - ' 180 || return 1
  gui_until 30 eval "gui_active_name | grep -q 'Record Mode'"
  gui_shot recorded >/dev/null
}

step_save_by_keys() {
  gui_menu "$FRAME" f s || return 1
  gui_wait_window '^Trace Comments$' 15 >/dev/null || return 1
}

step_comment_letters() {
  local box text
  box=$(open_comment_box) || return 1
  gui_activate "$box" || return 1
  gui_type "$COMMENT"
  gui_shot comment-typed >/dev/null
  if gui_find_window 'Recording Information|^Recording - ' >/dev/null; then
    gui_fail "typing the comment started a recording"
    return 1
  fi
  gui_activate "$box" || return 1
  text=$(gui_focused_text)
  [ "$text" = "$COMMENT" ] || { gui_fail "the comment box holds '$text'"; return 1; }
}

step_store() {
  local box
  box=$(open_comment_box) || return 1
  gui_activate "$box" || return 1
  if gui_in_list comment_letters "${GUI_SKIP:-}"; then
    COMMENT="road trip"
    gui_key ctrl+a BackSpace
    gui_type "$COMMENT"
  fi
  gui_key Return
  gui_wait_gone '^Trace Comments$' || return 1
  gui_shot stored >/dev/null
  gui_menu "$FRAME" f q || return 1
  gui_frame_named '^Calyra - Record Mode +HANS MUELLER$' || return 1
}

# The live skull demonstration from record mode: the skull opens, Start
# asks for the tracker's calibration, the simulated patient's jaw moves the
# skull's jaw between two pictures, Stop and Quit lead back to record mode.
step_skull_demo() {
  local child first second changed
  gui_menu "$FRAME" m k || return 1
  child=$(gui_wait_window '3D Skull Animation') || return 1
  gui_shot skull-demo-open >/dev/null
  gui_menu "$FRAME" 3 s || return 1
  answer '^Calibrate EGN' || return 1
  gui_wait_gone '^Calibrate EGN' || return 1
  sleep 1
  gui_geometry "$child" || return 1
  first=$(gui_shot skull-demo-live-1 "$child") || return 1
  # The simulated patient opens and closes every 3 s.
  sleep 1.5
  second=$(gui_shot skull-demo-live-2 "$child") || return 1
  # The skull is drawn: the view is not one plain colour.
  local colours
  colours=$(convert "$first" -format '%k' info:)
  [ "$colours" -gt 50 ] || { gui_fail "the skull view shows $colours colours"; return 1; }
  changed=$(compare -metric AE "$first" "$second" null: 2>&1 | cut -d' ' -f1)
  [ "${changed%.*}" -gt 200 ] || { gui_fail "the jaw did not move ($changed pixels changed)"; return 1; }
  gui_menu "$FRAME" 3 s || return 1
  gui_menu "$FRAME" f q || return 1
  gui_wait_gone '3D Skull Animation' || return 1
  gui_frame_named '^Calyra - Record Mode +HANS MUELLER$' || return 1
  gui_shot skull-demo-left >/dev/null
}

step_quit() {
  gui_activate "$FRAME" || return 1
  gui_shot before-quit >/dev/null
  # Closing the main window through the window manager.
  xdotool key --clearmodifiers alt+F4
  gui_wait_exit || return 1
  [ -s "$SETTINGS" ] || { gui_fail "no settings at $SETTINGS"; return 1; }
}

step_restart() {
  gui_start || return 1
  gui_frame_named '^Calyra - Patient Mode$' || return 1
  gui_shot restarted >/dev/null
  gui_menu "$FRAME" f p || return 1
  answer '^Patients$' || return 1
  gui_frame_named '^Calyra - Record Mode +HANS MUELLER$' || return 1
}

# Modes > Jaw tracker Setup on the simulated board: the calibration view
# with its tutorial; Continue through the steps (the positioner animation,
# then the live position, whose magnet region shows green while the board's
# sensor rests inside it); Close leaves the set-up for record mode.
step_jaw_setup() {
  local tutorial shot sum green red base_green base_red
  gui_geometry "$FRAME" || return 1
  local fx=$GX fy=$GY fw=$GW fh=$GH
  # The region's colours, translucent over the light grey background.
  region_green() { gui_count_colour "$1" "$fx" "$fy" "$fw" "$fh" 112 197 112 25; }
  region_red() { gui_count_colour "$1" "$fx" "$fy" "$fw" "$fh" 197 112 112 25; }
  shot=$(gui_shot jaw-setup-before) || return 1
  base_green=$(region_green "$shot")
  base_red=$(region_red "$shot")
  # Modes: Bite Registration, EMG Activity, 3-D Skull Demo, then (past
  # the greyed link items) Jaw tracker Setup.
  gui_menu "$FRAME" m Down Down Down Return || return 1
  tutorial=$(gui_wait_window '^Jaw Tracker Setup Tutorial$') || return 1
  gui_wait_still 10
  gui_shot jaw-setup-entered >/dev/null
  window_on_screen "$tutorial" "the tutorial" || return 1
  # Step 2: the positioner moves into place.
  gui_activate "$tutorial" || return 1
  sum=$(gui_screen_sum)
  gui_key Return
  gui_wait_change "$sum" 15 || { gui_fail "the positioner animation did not run"; return 1; }
  gui_shot jaw-setup-positioner >/dev/null
  gui_wait_still 10
  # Step 3: the live position; the board's sensor rests inside the region.
  gui_activate "$tutorial" || return 1
  gui_key Return
  gui_wait_still 10
  shot=$(gui_shot jaw-setup-live) || return 1
  green=$(($(region_green "$shot") - base_green))
  red=$(($(region_red "$shot") - base_red))
  gui_log "jaw setup: $green green and $red red pixels more than before"
  [ "$green" -gt 300 ] || { gui_fail "the magnet region is not green ($green green, $red red pixels)"; return 1; }
  [ "$red" -lt 50 ] || { gui_fail "the magnet region shows red ($red pixels)"; return 1; }
  # Step 4 (Close): the set-up closes and record mode is back.
  gui_activate "$tutorial" || return 1
  gui_key Return
  gui_wait_gone '^Jaw Tracker Setup Tutorial$' || return 1
  gui_frame_named '^Calyra - Record Mode +HANS MUELLER$' || return 1
  gui_wait_still 10
  shot=$(gui_shot jaw-setup-left) || return 1
  green=$(($(region_green "$shot") - base_green))
  [ "$green" -lt 50 ] || { gui_fail "the calibration view is still shown after Close"; return 1; }
}

step_review_mode() {
  gui_menu "$FRAME" f r || return 1
  gui_frame_named '^Calyra - Review Mode +HANS MUELLER$' || return 1
  gui_shot review-mode >/dev/null
}

step_review_frame() {
  frame_on_screen
}

step_open_trace() {
  gui_menu "$FRAME" f o || return 1
  local list
  list=$(gui_wait_window '^Select a Trace$') || return 1
  gui_shot trace-list >/dev/null
  gui_activate "$list" && gui_key Return
  gui_wait_gone '^Select a Trace$' || return 1
  gui_activate "$FRAME"
  gui_until "$GUI_TIMEOUT" gui_views_shown || { gui_fail "no view of the trace opened"; return 1; }
  gui_wait_still
  gui_shot trace-open >/dev/null
}

# The cycle marks of the Mastication Sweep (green starts, red occlusion
# starts) in the top third of the frame; prints their pixel count.
chewing_marks() {
  local shot=$1 green red
  gui_geometry "$FRAME" || return 1
  green=$(gui_count_colour "$shot" "$GX" "$GY" "$GW" $((GH / 3)) 64 255 64 20)
  red=$(gui_count_colour "$shot" "$GX" "$GY" "$GW" $((GH / 3)) 255 64 64 20)
  echo $((green < red ? green : red))
}

# The chewing recording opened in the Mastication Sweep, whose analysis ran
# at once: its cycles are marked. The pattern is computed (F3) and the
# analysis stored under a title; closed and opened again from the trace
# list, the recording shows its stored cycles.
step_mastication() {
  local shot marks
  shot=$(gui_shot mastication-sweep) || return 1
  marks=$(chewing_marks "$shot") || return 1
  gui_log "mastication sweep: $marks pixels of each cycle mark colour"
  [ "$marks" -gt 300 ] || { gui_fail "no chewing cycles marked in the Mastication Sweep"; return 1; }
  gui_geometry "$FRAME" || return 1
  # A short click in the traces gives the view the keys; F3 computes the pattern.
  xdotool mousemove --sync $((GX + GW / 2)) $((GY + GH / 5)) click 1
  gui_key F3
  gui_wait_still
  gui_menu "$FRAME" f s || return 1
  local box
  box=$(gui_wait_window '^Save Mastication Summary$') || return 1
  gui_activate "$box" || return 1
  gui_type "chewing"
  gui_key Return
  gui_wait_gone '^Save Mastication Summary$' || return 1
  gui_shot mastication-stored >/dev/null
  local list
  list=$(reopen_trace_list) || return 1
  gui_shot mastication-list >/dev/null
  gui_activate "$list" && gui_key Return
  views_opened_from_list "the stored analysis did not open" || return 1
  shot=$(gui_shot mastication-reopened) || return 1
  marks=$(chewing_marks "$shot") || return 1
  gui_log "reopened: $marks pixels of each cycle mark colour"
  [ "$marks" -gt 300 ] || { gui_fail "the reopened analysis shows no cycles"; return 1; }
}

# The cycle marks of the EMG RMS sweep (green starts, red occlusion starts)
# in the top half of the frame, where the RMS view lays itself out; prints
# their pixel count.
rms_marks() {
  local shot=$1 green red
  gui_geometry "$FRAME" || return 1
  green=$(gui_count_colour "$shot" "$GX" "$GY" "$GW" $((GH / 2)) 64 255 64 20)
  red=$(gui_count_colour "$shot" "$GX" "$GY" "$GW" $((GH / 2)) 255 64 64 20)
  echo $((green < red ? green : red))
}

# Row of the EMG summary in the saved summaries of the trace list: the
# second, or the third once the EMG chewing analysis is stored before it.
EMG_SUMMARY_ROW_Y=313

# From the reopened chewing analysis the last item of the "Mastication"
# menu, "Switch between EMG/EGN Views", opens the EMG RMS sweep on the
# same recording with its cycles marked; F3 computes the average chewing
# cycle; File > Save stores the EMG analysis under a title; closed and
# opened again from the trace list, the stored EMG analysis opens in the
# RMS sweep with its cycles.
step_emg_mastication() {
  local shot marks sum
  gui_activate "$FRAME" || return 1
  sum=$(gui_screen_sum)
  gui_menu "$FRAME" m Up Return || return 1
  gui_wait_change "$sum" || { gui_fail "the EMG views did not open"; return 1; }
  gui_wait_still
  shot=$(gui_shot emg-rms-sweep) || return 1
  marks=$(rms_marks "$shot") || return 1
  gui_log "EMG RMS sweep: $marks pixels of each cycle mark colour"
  [ "$marks" -gt 300 ] || { gui_fail "no chewing cycles marked in the EMG RMS sweep"; return 1; }
  gui_geometry "$FRAME" || return 1
  # A click in the traces gives the RMS view the keys; F3 computes the ACC.
  xdotool mousemove --sync $((GX + GW / 2)) $((GY + GH / 4)) click 1
  sum=$(gui_screen_sum)
  gui_key F3
  gui_wait_change "$sum" || { gui_fail "F3 computed no average chewing cycle"; return 1; }
  gui_wait_still
  gui_shot emg-acc >/dev/null
  gui_menu "$FRAME" f s || return 1
  local box
  box=$(gui_wait_window 'Summary|Title|title|Comment|comment' 30) ||
    { gui_fail "File > Save asked no title for the EMG analysis"; return 1; }
  gui_activate "$box" || return 1
  gui_type "emg chewing"
  gui_key Return
  gui_until "$GUI_TIMEOUT" eval "! gui_find_window 'Summary|Title|title|Comment|comment' >/dev/null" ||
    { gui_fail "the title box stays"; return 1; }
  gui_shot emg-stored >/dev/null
  EMG_SUMMARY_ROW_Y=331
  local list
  list=$(reopen_trace_list) || return 1
  gui_activate "$list" || return 1
  # The chewing analysis heads the saved summaries; the EMG analysis stored
  # after it is the second row. Chosen with the mouse, then OK.
  gui_click "$list" 120 313 || return 1
  gui_shot emg-chosen >/dev/null
  gui_click "$list" 625 509 || return 1
  views_opened_from_list "the stored EMG analysis did not open" || return 1
  shot=$(gui_shot emg-reopened) || return 1
  marks=$(rms_marks "$shot") || return 1
  gui_log "reopened EMG analysis: $marks pixels of each cycle mark colour"
  [ "$marks" -gt 300 ] || { gui_fail "the reopened EMG analysis shows no cycles"; return 1; }
  # Back to where the chewing analysis step left the recording: reopened
  # with its chewing analysis (the list's first row).
  list=$(reopen_trace_list) || return 1
  gui_activate "$list" && gui_key Return
  views_opened_from_list "the chewing analysis did not open again" || return 1
}

# The recording opens in its first view (the Mastication Sweep, in the top
# third); the EMG sweep comes from the view's own menu (right button): its
# first enabled item.
step_emg_sweep() {
  gui_geometry "$FRAME" || return 1
  xdotool mousemove --sync $((GX + 200)) $((GY + GH / 5)) click 3
  local popup shot rows
  popup=$(gui_wait_window '^Calyra$' 15) || return 1
  shot=$(gui_shot view-menu) || return 1
  gui_geometry "$popup" || return 1
  # The greyed title "--Add View--" is lighter than the dark text rows.
  mapfile -t rows < <(gui_dark_rows "$shot" "$GX" "$GY" "$GW" "$GH")
  [ ${#rows[@]} -ge 1 ] || { gui_fail "the view menu has no items"; return 1; }
  xdotool mousemove --sync $((GX + GW / 3)) "${rows[0]}" click 1
  gui_wait_gone '^Calyra$' 10 || return 1
  gui_menu "$FRAME" w t || return 1
  gui_shot emg-sweep >/dev/null
}

step_mark_window() {
  # The zoom opens at the start; three zoom widths on, F7 marks it.
  local sum
  sum=$(gui_screen_sum)
  gui_key F6
  gui_wait_change "$sum" || { gui_fail "F6 opened no zoom"; return 1; }
  gui_wait_still
  gui_key Right Right Right
  gui_wait_still
  sum=$(gui_screen_sum)
  gui_key F7
  gui_wait_change "$sum" || { gui_fail "F7 marked no window"; return 1; }
  gui_wait_still
  gui_shot window-marked >/dev/null
}

# Ctrl+F7 (Mark Entire Trace) marks at another width than F7 did: the
# question comes first, and No (its default) leaves the marked window as it
# was, so that the summary never holds windows of two widths.
step_mark_entire_trace() {
  local sum box
  sum=$(gui_screen_sum)
  gui_key ctrl+F7
  box=$(gui_wait_window '^Mark Entire Trace$' 15) ||
    { gui_fail "Ctrl+F7 asked nothing over a window of another width"; return 1; }
  gui_shot mark-entire-trace-asked >/dev/null
  gui_activate "$box" || return 1
  gui_key Return
  gui_wait_gone '^Mark Entire Trace$' || return 1
  gui_wait_still
  [ "$(gui_screen_sum)" = "$sum" ] ||
    { gui_shot mark-entire-trace-no >/dev/null; gui_fail "No changed the marked windows"; return 1; }
}

step_print_before() {
  gui_summary_before 6 || return 1
  # The stored comment heads the sweep (compared without spaces: the text
  # extraction may break or space the line differently).
  pdftotext "$GUI_OUT/summary-before.pdf" - | tr -d '[:space:]' | grep -qF "$(tr -d '[:space:]' <<<"$COMMENT")" ||
    { gui_fail "the printout does not show the stored comment '$COMMENT'"; return 1; }
}

# The first page of the printout: the EMG sweep's red and green traces on a
# white sheet.
step_probe_pdf() {
  mkdir -p "$GUI_OUT/pdf"
  pdftoppm -r 50 -png -f 1 -l 1 "$GUI_OUT/summary-before.pdf" "$GUI_OUT/pdf/page" || return 1
  local page
  page=$(ls "$GUI_OUT"/pdf/page-*1.png | head -n1)
  local w h
  read -r w h < <(identify -format '%w %h' "$page")
  local white red green
  white=$(gui_count_colour "$page" 0 0 "$w" "$h" 255 255 255 10)
  red=$(gui_count_colour "$page" 0 0 $((w / 2)) $((h / 2)) 200 0 0 70)
  green=$(gui_count_colour "$page" 0 0 $((w / 2)) $((h / 2)) 0 200 0 70)
  gui_log "page ${w}x${h}: white $white, red $red, green $green in the top left quarter"
  [ "$white" -gt $((w * h / 3)) ] || { gui_fail "the page is not a white sheet"; return 1; }
  [ "$red" -gt 200 ] && [ "$green" -gt 200 ] || { gui_fail "no EMG traces on the page"; return 1; }
}

step_store_summary() {
  gui_type_summary_title "$SUMMARY_TITLE" || return 1
  gui_shot summary-title >/dev/null
  gui_key Return
  gui_wait_gone '^Select a comment$' || return 1
  if gui_find_window '^Print to PDF File$' >/dev/null; then
    gui_fail "typing the summary's title opened the print dialog"
    return 1
  fi
}

# The stored summary's long title shows on one line across the Title
# column of the trace list, not as its first word and an ellipsis: the
# right part of the column, from 330 to 630 pixels into the window, holds
# the title's letters in the summary's row (its centre Y in the window).
summary_title_shown() {
  local shot=$1 list=$2 y=$3 background area plain
  gui_geometry "$list" || return 1
  # The row's own colour above its text.
  background=$(gui_pixel "$shot" $((GX + 340)) $((GY + y - 7)))
  area=$((300 * 9))
  # shellcheck disable=SC2086
  plain=$(gui_count_colour "$shot" $((GX + 330)) $((GY + y - 4)) 300 9 $background 60)
  gui_log "summary title: $((area - plain)) letter pixels right of 330 in the Title column"
  [ $((area - plain)) -gt 100 ] ||
    { gui_fail "the stored summary's long title does not fill its Title column"; return 1; }
}

step_reopen_summary() {
  local list shot
  list=$(reopen_trace_list) || return 1
  shot=$(gui_shot summary-list) || return 1
  if gui_in_list mastication "${GUI_SKIP:-}"; then
    # The EMG summary is the only one: the first row.
    summary_title_shown "$shot" "$list" $((EMG_SUMMARY_ROW_Y - 18)) || return 1
  else
    summary_title_shown "$shot" "$list" "$EMG_SUMMARY_ROW_Y" || return 1
  fi
  gui_activate "$list" || return 1
  if gui_in_list mastication "${GUI_SKIP:-}"; then
    gui_key Return
  else
    # The chewing analysis stored first heads the saved summaries; the EMG
    # summary is the second row. Chosen with the mouse, then OK.
    gui_click "$list" 120 "$EMG_SUMMARY_ROW_Y" || return 1
    gui_shot summary-chosen >/dev/null
    gui_click "$list" 625 509 || return 1
  fi
  views_opened_from_list "the summary did not open" || return 1
  gui_shot summary-reopened >/dev/null
  gui_summary_unchanged "the reopened summary shows other numbers than before storing" || return 1
}

# Closes every view (File > Close All Views) and opens the trace list
# (File > Open); prints the list's window.
reopen_trace_list() {
  gui_menu "$FRAME" f l Return >&2 || return 1
  gui_until "$GUI_TIMEOUT" eval '! gui_views_shown' || { gui_fail "Close All Views left views open"; return 1; }
  gui_menu "$FRAME" f o >&2 || return 1
  gui_wait_window '^Select a Trace$'
}

# Waits until the trace list has gone and the chosen trace's views show;
# FAILURE is the message when they do not.
views_opened_from_list() {
  gui_wait_gone '^Select a Trace$' || return 1
  gui_until "$GUI_TIMEOUT" gui_views_shown || { gui_fail "$1"; return 1; }
  gui_wait_still
}

step_cascade() {
  gui_menu "$FRAME" w c || return 1
  local shot share
  shot=$(gui_shot cascade) || return 1
  share=$(gui_grey_share "$shot") || return 1
  gui_log "cascade: ${share}% of the client area is empty"
  [ "$share" -le 60 ] || { gui_fail "after Cascade the views are too small (${share}% empty)"; return 1; }
}

step_tile() {
  gui_menu "$FRAME" w t || return 1
  local shot share
  shot=$(gui_shot tile) || return 1
  share=$(gui_grey_share "$shot") || return 1
  gui_log "tile: ${share}% of the client area is empty"
  [ "$share" -le 5 ] || { gui_fail "after Tile the views leave ${share}% of the client area empty"; return 1; }
}

# The toolbar's analysis-views pop-up (the button right of the vertical
# scale's) is open when the session ends.
step_views_popup() {
  gui_activate "$FRAME" || return 1
  gui_geometry "$FRAME" || return 1
  xdotool mousemove --sync $((GX + 412)) $((GY + 41)) click 1
  gui_wait_window '^Calyra$' 15 >/dev/null || { gui_fail "the analysis-views button opened no pop-up"; return 1; }
  gui_shot views-popup >/dev/null
}

step_sigterm() {
  local db_before start
  db_before=$(stat -c %s "$DATABASE")
  gui_shot before-sigterm >/dev/null
  start=$(date +%s.%N)
  gui_running || { gui_fail "the program had already ended"; return 1; }
  kill -TERM "$GUI_PID"
  # Whatever is open (a pop-up menu among it), the end of the session
  # comes through at once.
  gui_wait_exit 15 || return 1
  gui_log "ended $(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }') s after SIGTERM"
  [ -s "$SETTINGS" ] || { gui_fail "the settings are gone"; return 1; }
  [ -s "$DATABASE" ] || { gui_fail "the database is gone"; return 1; }
  grep -q . "$SETTINGS" || { gui_fail "the settings file is empty"; return 1; }
  gui_log "database $db_before bytes before, $(stat -c %s "$DATABASE") after"
}

# The stored recording opened again in review mode and only looked at:
# chosen in the trace list without its summaries, it opens in its first view
# with the automatic analysis; then the EMG sweep and its zoom (F6) show it,
# which makes an empty EMG summary. The recording is in the database:
# SIGTERM keeps nothing of it as a recording that was not stored.
step_stored_review() {
  local list kept sum
  gui_start || return 1
  gui_frame_named '^Calyra - Patient Mode$' || return 1
  gui_menu "$FRAME" f p || return 1
  answer '^Patients$' || return 1
  gui_frame_named '^Calyra - Record Mode +HANS MUELLER$' || return 1
  step_review_mode || return 1
  gui_menu "$FRAME" f o || return 1
  list=$(gui_wait_window '^Select a Trace$') || return 1
  # "Open selected summary" off: the recording alone, with the automatic zoom.
  gui_click "$list" 712 322 || return 1
  gui_shot stored-review-list >/dev/null
  gui_activate "$list" && gui_key Return
  views_opened_from_list "the stored recording did not open" || return 1
  # The automatic analysis's Segmented X-Y (the lower window, whose close
  # box is at the right end of its title bar) is closed, so that the right
  # button in the sweep offers the views again: the EMG sweep, and its zoom
  # (F6).
  # (on the 1600x900 screen of xsession.sh).
  gui_activate "$FRAME" || return 1
  xdotool mousemove --sync 1584 358 click 1
  gui_wait_still
  gui_shot stored-review-xy-closed >/dev/null
  step_emg_sweep || return 1
  sum=$(gui_screen_sum)
  gui_key F6
  gui_wait_change "$sum" || { gui_fail "F6 opened no zoom"; return 1; }
  gui_wait_still
  gui_shot stored-review >/dev/null
  gui_stop || return 1
  kept=$(grep 'unsaved recording kept' "$GUI_PROGRAM_LOG")
  [ -z "$kept" ] || { gui_fail "the stored recording was kept as not stored: $kept"; return 1; }
  [ -z "$(ls -A "$GUI_HOME/data/calyra/Recovered" 2>/dev/null)" ] ||
    { gui_fail "files in Recovered: $(ls "$GUI_HOME/data/calyra/Recovered")"; return 1; }
}

# The next start says nothing of recordings that were not stored: past the
# splash, the patient list comes, and no "Recovered Recordings" box.
step_restart_after_review() {
  local shown
  gui_start || return 1
  gui_frame_named '^Calyra - Patient Mode$' || return 1
  gui_key Escape
  gui_wait_still
  gui_no_box 'Recovered Recordings' || return 1
  gui_menu "$FRAME" f p || return 1
  shown=$(gui_wait_window '^(Patients|Recovered Recordings)$') || return 1
  gui_shot restart-after-review >/dev/null
  [ "$(xdotool getwindowname "$shown")" = Patients ] ||
    { gui_fail "the next start reported recordings that were not stored"; return 1; }
  # The end of the session closes the list.
  gui_stop
}

gui_step first_start step_first_start
gui_step help_contents step_help_contents
gui_step new_patient step_new_patient
gui_step note_kept step_note_kept
gui_step patient_list_print step_patient_list_print
gui_step select_patient step_select_patient
gui_step arm_preset step_arm_preset
gui_step stray_esc step_stray_esc
gui_step record step_record
gui_step save_by_keys step_save_by_keys
gui_step comment_letters step_comment_letters
gui_step store step_store
gui_step skull_demo step_skull_demo
gui_step quit step_quit
gui_step restart step_restart
gui_step jaw_setup step_jaw_setup
gui_step review_mode step_review_mode
gui_step review_frame step_review_frame
gui_step open_trace step_open_trace
gui_step mastication step_mastication
gui_step emg_mastication step_emg_mastication
gui_step emg_sweep step_emg_sweep
gui_step mark_window step_mark_window
gui_step mark_entire_trace step_mark_entire_trace
gui_step print_before step_print_before
gui_step probe_pdf step_probe_pdf
gui_step store_summary step_store_summary
gui_step reopen_summary step_reopen_summary
gui_step cascade step_cascade
gui_step tile step_tile
gui_step views_popup step_views_popup
gui_step sigterm step_sigterm
gui_step stored_review step_stored_review
gui_step restart_after_review step_restart_after_review
gui_done
