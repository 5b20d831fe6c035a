#!/usr/bin/env bash
# A recording of EMG and jaw tracking together with a preset of the user's
# own (not a chewing recording), in the real program: the preset is made in
# the preset sheet (which keeps the General tab shown and highlighted when a
# nameless preset is not let go); a first recording, asked to be dropped
# with Esc and answered only after it ran out, is dropped; the recording is made on the simulated
# board and stored; it opens in the jaw-tracking views, from which the view
# menu of the right button adds its EMG sweep. There a window is marked, the
# analysis-views pop-up lists both analyses, and the EMG summary is stored;
# opened again from the trace list it shows the same numbers. File > Page
# Layout then turns the printed page upright. Screenshots go to
# test-output/gui/combined/.
#
#   xsession.sh combined.sh path/to/Calyra
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../guilib.sh
source "$here/guilib.sh"

gui_init combined "${1:?usage: combined.sh path/to/Calyra}" || exit 2
FRAME=""
PRESET="EMG and Jaw"
SUMMARY_TITLE="combined"



# The centres (x, absolute) of the tab captions of the preset sheet, left
# to right.
sheet_tabs() {
  local sheet=$1 shot
  gui_geometry "$sheet" || return 1
  shot=$(gui_shot "${2:-sheet}" "$sheet") || return 1
  gui_dark_runs "$shot" 0 16 "$GW" 14 8 | awk -v x="$GX" '{ print x + $1 }'
}

# How light the tab strip is around the caption at X (absolute): the
# highlighted tab is drawn lighter than the others. Prints the mean grey
# level (0..255) of a patch of the strip beside the caption.
tab_light() {
  local sheet=$1 x=$2 shot
  gui_geometry "$sheet" || return 1
  # The pointer off the tabs: a tab under it is lit as well.
  xdotool mousemove --sync $((GX + GW / 2)) $((GY + GH - 5))
  shot=$(gui_shot tab-probe) || return 1
  convert "$shot" -crop "4x6+$((x - 30))+$((GY + 20))" +repage -colorspace gray \
    -format '%[fx:int(255*mean)]' info:
}

# Answers the windows that arming a preset may show with their defaults,
# until the recording runs.
answer_until_recording() {
  local end=$((SECONDS + GUI_TIMEOUT)) w name
  while [ "$SECONDS" -lt "$end" ]; do
    if gui_find_window '^Recording - ' >/dev/null; then
      return 0
    fi
    for w in $(gui_find_windows '.'); do
      [ "$w" = "$FRAME" ] && continue
      name=$(xdotool getwindowname "$w")
      case "$name" in
      *"Recording Information"* | "Calibrate EGN"* | "EGN Recording Type"*) gui_activate "$w" && gui_key Return ;;
      esac
    done
    sleep 0.3
  done
  gui_fail "no recording started"
}

# ---- the steps ----------------------------------------------------------

step_first_start() {
  gui_start || return 1
  gui_frame_named '^Calyra - Patient Mode$'
}

step_patient() {
  gui_menu "$FRAME" f p || return 1
  local list form
  list=$(gui_wait_window '^Patients$') || return 1
  gui_activate "$list" && gui_key alt+a
  form=$(gui_wait_window '^Add a New Patient$') || return 1
  gui_activate "$form" || return 1
  gui_type "Ada"
  gui_key Tab Tab
  gui_type "LOVELACE"
  gui_key Tab
  gui_type "12/10/1965"
  gui_key Tab
  gui_type "F"
  gui_click "$form" -161 -30 || return 1
  gui_wait_gone '^Add a New Patient$' || return 1
  list=$(gui_wait_window '^Patients$') || return 1
  gui_activate "$list" && gui_key Return
  gui_frame_named '^Calyra - Record Mode +ADA LOVELACE$'
}

# Presets > Create: a nameless preset does not let the General page go (the
# General tab stays shown and highlighted); named, with muscles 1 + 4 on the
# EMG tab and the translations on the EGN tab, it is kept.
step_create_preset() {
  local sheet box tabs general emg
  gui_menu "$FRAME" p c || return 1
  sheet=$(gui_wait_window '^Preset Properties$') || return 1
  gui_wait_still 10
  mapfile -t tabs < <(sheet_tabs "$sheet" sheet-general)
  [ ${#tabs[@]} -ge 4 ] || { gui_fail "the preset sheet shows ${#tabs[@]} tabs"; return 1; }
  general=$(tab_light "$sheet" "${tabs[0]}")
  emg=$(tab_light "$sheet" "${tabs[2]}")
  gui_log "tab strip before: General $general, EMG $emg"
  gui_geometry "$sheet" || return 1
  xdotool mousemove --sync "${tabs[2]}" $((GY + 23)) click 1
  box=$(gui_wait_window '^Preset Editor Error$' 15) || { gui_fail "a nameless preset left the General page"; return 1; }
  gui_wait_still 10
  gui_shot nameless >/dev/null
  # While the message says why, and after it, the General tab is the lit one.
  local when general_now emg_now
  for when in "with the message" "after the message"; do
    general_now=$(tab_light "$sheet" "${tabs[0]}")
    emg_now=$(tab_light "$sheet" "${tabs[2]}")
    gui_log "tab strip $when: General $general_now, EMG $emg_now"
    if [ "$emg_now" -ge "$general_now" ]; then
      gui_fail "the EMG tab is lit while the General page shows ($when)"
      return 1
    fi
    if [ "$when" = "with the message" ]; then
      gui_activate "$box" && gui_key Return
      gui_wait_gone '^Preset Editor Error$' || return 1
      gui_wait_still 10
    fi
  done
  # The name, in the General page's first box.
  gui_click "$sheet" 220 63 || return 1
  gui_type "$PRESET"
  # "Automatically stop recording": the recording ends after its length.
  gui_click "$sheet" 29 248 || return 1
  xdotool mousemove --sync "${tabs[2]}" $((GY + 23)) click 1
  gui_wait_still 10
  gui_key alt+1
  gui_shot emg-page >/dev/null
  xdotool mousemove --sync "${tabs[3]}" $((GY + 23)) click 1
  gui_wait_still 10
  gui_key alt+t
  gui_shot egn-page >/dev/null
  # OK, at the sheet's bottom left.
  gui_click "$sheet" 90 329 || return 1
  gui_wait_gone '^Preset Properties$' || return 1
  gui_wait_still 10
  gui_shot preset-made >/dev/null
}

# Starts a recording with the new preset's button (the sixth: the list's
# presets in their order, T-Scan and MatScan among them).
start_own_preset() {
  local shot mdi runs
  shot=$(gui_shot presets) || return 1
  gui_geometry "$FRAME" || return 1
  mdi=$(gui_first_row "$shot" $((GX + GW / 2)) $((GY + 20)) $((GY + 300)) 160 160 160)
  [ -n "$mdi" ] || { gui_fail "no client area below the toolbar"; return 1; }
  local top=$((GY + (mdi - GY) / 2))
  mapfile -t runs < <(gui_dark_runs "$shot" "$GX" "$top" "$GW" $((mdi - top)))
  [ ${#runs[@]} -ge 6 ] || { gui_fail "only ${#runs[@]} preset buttons"; return 1; }
  xdotool mousemove --sync "${runs[5]}" $(((top + mdi) / 2)) click 1
  answer_until_recording
}

# Esc in the recording's strip asks "Cancel Recording"; left open until
# the recording has run out and is kept in its views, the question still
# holds: Yes drops the recording and its views close. File > Quit then
# goes back to record mode without asking to store anything.
step_discard_after_end() {
  local strip box
  start_own_preset || return 1
  strip=$(gui_wait_window '^Recording - ') || return 1
  gui_activate "$strip" && gui_key Escape
  box=$(gui_wait_window '^Cancel Recording$' 15) ||
    { gui_fail "Esc dropped the recording without asking"; return 1; }
  gui_wait_gone '^Recording - ' 180 || return 1
  gui_until 30 gui_views_shown || { gui_fail "the recording that ran out was not kept"; return 1; }
  gui_find_window '^Cancel Recording$' >/dev/null ||
    { gui_fail "the question went when the recording ran out"; return 1; }
  gui_wait_still 10 || true
  gui_shot question-after-the-end >/dev/null
  gui_activate "$box" && gui_key alt+y
  gui_wait_gone '^Cancel Recording$' || return 1
  gui_until 30 eval '! gui_views_shown' ||
    { gui_fail "Yes kept the recording that ran out while it was asked"; return 1; }
  gui_shot discarded-after-the-end >/dev/null
  gui_menu "$FRAME" f q || return 1
  gui_frame_named '^Calyra - Record Mode +ADA LOVELACE$' || return 1
}

# The program compares each jaw recording's opening with the widest of the
# session (the discarded one before included); the simulated patient does
# not always open as wide again. Should it ask whether to record again, No
# keeps the recording.
keep_despite_opening() {
  local box
  box=$(gui_wait_window '^Record Error$' 8) || return 0
  gui_shot opening-question >/dev/null
  gui_log "the program asked to record again (opening below 90 % of the session's widest): No"
  gui_activate "$box" && gui_key alt+n
  gui_wait_gone '^Record Error$'
}

# The new preset records on the simulated board until its length has run
# out; stored with a comment.
step_record() {
  start_own_preset || return 1
  gui_shot recording >/dev/null
  gui_wait_gone '^Recording - ' 180 || return 1
  keep_despite_opening || return 1
  gui_wait_still 20
  gui_shot recorded >/dev/null
  gui_menu "$FRAME" f s || return 1
  local box
  box=$(gui_wait_window '^Trace Comments$') || return 1
  gui_activate "$box" || return 1
  gui_type "open and clench"
  gui_key Return
  gui_wait_gone '^Trace Comments$' || return 1
  gui_menu "$FRAME" f q || return 1
  gui_frame_named '^Calyra - Record Mode +ADA LOVELACE$'
}

# Review mode, File > Open: the recording opens in its jaw-tracking views.
step_open() {
  gui_menu "$FRAME" f r || return 1
  gui_frame_named '^Calyra - Review Mode +ADA LOVELACE$' || return 1
  # The recording just made is still open: File > Close All Views first
  # (opened twice it would be "Trace already loaded.").
  gui_menu "$FRAME" f l Return || return 1
  gui_menu "$FRAME" f o || return 1
  local list
  list=$(gui_wait_window '^Select a Trace$') || return 1
  gui_activate "$list" && gui_key Return
  gui_wait_gone '^Select a Trace$' || return 1
  gui_wait_still 20
  gui_shot jaw-views >/dev/null
}

# The right button in the X-Y view (the lower right quarter of the
# jaw-tracking layout) lists the views the recording may still get; the
# first entry, "Muscles (EMG Sweep)", opens its EMG sweep.
step_add_emg_sweep() {
  local popup shot rows sum
  gui_geometry "$FRAME" || return 1
  xdotool mousemove --sync $((GX + GW * 7 / 8)) $((GY + GH * 3 / 4)) click 3
  popup=$(gui_wait_window '^Calyra$' 15) || { gui_fail "the right button showed no view list"; return 1; }
  shot=$(gui_shot add-view) || return 1
  gui_geometry "$popup" || return 1
  mapfile -t rows < <(gui_dark_rows "$shot" "$GX" "$GY" "$GW" "$GH")
  gui_log "the view list has ${#rows[@]} entries"
  [ ${#rows[@]} -ge 2 ] || { gui_fail "the view list offers ${#rows[@]} views"; return 1; }
  sum=$(gui_screen_sum)
  xdotool mousemove --sync $((GX + GW / 3)) "${rows[0]}" click 1
  gui_wait_gone '^Calyra$' 10 || return 1
  gui_wait_change "$sum" 20 || { gui_fail "no view was added"; return 1; }
  gui_wait_still 20
  gui_shot emg-sweep >/dev/null
}

# F6 in the EMG sweep: its zoom layout; F7 marks a window.
step_mark_window() {
  local sum w
  sum=$(gui_screen_sum)
  gui_key F6
  gui_wait_change "$sum" 20 || { gui_fail "F6 opened no EMG zoom"; return 1; }
  sleep 1
  w=$(gui_find_window '^Functional EMG Type$') && { gui_activate "$w" && gui_key Return; }
  gui_wait_still 20
  gui_shot emg-zoom >/dev/null
  gui_key Right Right Right
  gui_wait_still 20
  sum=$(gui_screen_sum)
  gui_key F7
  gui_wait_change "$sum" 20 || { gui_fail "F7 marked no window"; return 1; }
  gui_wait_still 20
  gui_shot window-marked >/dev/null
}

# The analysis-views pop-up lists both analyses of the recording.
step_views_popup() {
  local popup shot rows
  gui_activate "$FRAME" || return 1
  gui_geometry "$FRAME" || return 1
  xdotool mousemove --sync $((GX + 412)) $((GY + 41)) click 1
  popup=$(gui_wait_window '^Calyra$' 15) || { gui_fail "the analysis-views button opened no pop-up"; return 1; }
  shot=$(gui_shot views-popup) || return 1
  gui_geometry "$popup" || return 1
  mapfile -t rows < <(gui_dark_rows "$shot" "$GX" "$GY" "$GW" "$GH")
  gui_log "the analysis-views pop-up has ${#rows[@]} entries"
  gui_key Escape
  gui_wait_gone '^Calyra$' 10 || return 1
  [ ${#rows[@]} -eq 2 ] || { gui_fail "the pop-up lists ${#rows[@]} analyses, not the EGN and the EMG analysis"; return 1; }
}

# Printed, stored under a title, closed and opened again with the EMG
# summary chosen in the trace list: the same table of numbers.
step_store_and_reopen() {
  gui_summary_before 3 || return 1
  gui_type_summary_title "$SUMMARY_TITLE" || return 1
  gui_key Return
  gui_wait_gone '^Select a comment$' || return 1
  gui_wait_still 20
  gui_shot stored >/dev/null
  gui_menu "$FRAME" f l Return || return 1
  gui_wait_still 20
  gui_menu "$FRAME" f o || return 1
  local list
  list=$(gui_wait_window '^Select a Trace$') || return 1
  gui_activate "$list" || return 1
  gui_shot summary-list >/dev/null
  # The stored summary heads the saved summaries; chosen with the mouse,
  # then OK.
  gui_click "$list" 120 313 || return 1
  gui_shot summary-chosen >/dev/null
  gui_click "$list" 625 509 || return 1
  gui_wait_gone '^Select a Trace$' || return 1
  gui_wait_still 20
  gui_shot reopened >/dev/null
  gui_summary_unchanged "the reopened EMG summary shows other numbers than before storing" || return 1
}

# The page width and height of the first page of PDF, rasterised to PNG.
pdf_first_page() {
  local pdf=$1 stem=$2
  pdftoppm -r 30 -png -f 1 -l 1 "$pdf" "$stem" || return 1
  ls "$stem"-*1.png | head -n1
}

# File > Page Layout (the second item with the letter L, after Close All
# Views): the printouts so far lie on their side (landscape, the default);
# without print templates and in portrait, the next page stands upright and
# carries the views.
step_page_layout() {
  local before
  before=$(pdf_first_page "$GUI_OUT/summary-before.pdf" "$GUI_OUT/before") || return 1
  gui_menu "$FRAME" f l l Return || return 1
  local box
  box=$(gui_wait_window '^Page Layout Options$' 15) || return 1
  gui_activate "$box" || return 1
  # Templates off first: it lets the orientation be chosen.
  gui_key alt+u
  sleep 0.5
  gui_key alt+p
  gui_shot page-layout >/dev/null
  gui_key Return
  gui_wait_gone '^Page Layout Options$' || return 1
  gui_menu "$FRAME" f p || return 1
  gui_print_to "$GUI_OUT/portrait.pdf" || return 1
  local page w h pw ph white
  page=$(pdf_first_page "$GUI_OUT/portrait.pdf" "$GUI_OUT/portrait") || return 1
  read -r w h < <(identify -format '%w %h' "$page")
  read -r pw ph < <(identify -format '%w %h' "$before")
  white=$(gui_count_colour "$page" 0 0 "$w" "$h" 255 255 255 10)
  gui_log "page before ${pw}x${ph}, after ${w}x${h}; $((w * h - white)) drawn pixels"
  [ "$pw" -gt "$ph" ] || { gui_fail "the printout before the page layout was not on its side"; return 1; }
  [ "$h" -gt "$w" ] || { gui_fail "the page is not upright after Page Layout chose portrait"; return 1; }
  [ $((w * h - white)) -gt $((w * h / 50)) ] || { gui_fail "nothing drawn on the upright page"; return 1; }
}

step_end() {
  gui_stop
}

gui_step first_start step_first_start
gui_step patient step_patient
gui_step create_preset step_create_preset
gui_step discard_after_end step_discard_after_end
gui_step record step_record
gui_step open step_open
gui_step add_emg_sweep step_add_emg_sweep
gui_step mark_window step_mark_window
gui_step views_popup step_views_popup
gui_step store_and_reopen step_store_and_reopen
gui_step page_layout step_page_layout
gui_step end step_end
gui_done
