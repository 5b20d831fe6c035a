# Helpers for tests that drive the real program on an X display (see
# xsession.sh): a fresh home, starting and stopping the program, waiting for
# windows by name, keys and menus, screenshots and pixel probes, and named
# steps that can be skipped or stopped at.
#
# Source it from a bash script that runs under xsession.sh:
#
#   source "$(dirname "$0")/guilib.sh"
#   gui_init road /path/to/Calyra       # output folder test-output/gui/road
#   gui_start                           # program on the simulated board
#   win=$(gui_wait_window '^Calyra')
#   gui_step first_start step_first_start
#   gui_stop                            # SIGTERM, expects exit code 0
#
# Environment:
#   CALYRA_TEST_OUTPUT_DIR  the build's test-output folder (screenshots go to
#                           its gui/<name> sub-folder; default ./test-output)
#   GUI_TIMEOUT             upper bound in seconds for every wait (default 60)
#   GUI_UNTIL               run the steps up to and including this one
#   GUI_SKIP                steps to leave out, separated by spaces or commas
#   GUI_KEEP_HOME=1         keep the temporary home folder afterwards

GUI_TIMEOUT=${GUI_TIMEOUT:-60}
# Upper-case letters and code points below need a UTF-8 locale.
export LC_ALL=C.UTF-8
GUI_PID=""
GUI_EXIT=""
GUI_STEPS_RUN=()
GUI_STEPS_SKIPPED=()
GUI_STOPPED_AT=""

gui_log() { printf '[gui %s] %s\n' "$(date +%H:%M:%S)" "$*" >&2; }

gui_fail() {
  gui_log "FAILED${GUI_CURRENT_STEP:+ in step '$GUI_CURRENT_STEP'}: $*"
  gui_shot "failure" >/dev/null 2>&1 || true
  return 1
}

# gui_init NAME PROGRAM: a fresh home and config folders in a temporary
# folder, and the output folder for this test's screenshots (emptied).
gui_init() {
  GUI_NAME=$1
  GUI_PROGRAM=$2
  [ -x "$GUI_PROGRAM" ] || { echo "gui: program '$GUI_PROGRAM' not found" >&2; return 2; }
  for tool in xdotool import convert xprop; do
    command -v "$tool" >/dev/null || { echo "gui: $tool is not installed" >&2; return 2; }
  done
  [ -n "${DISPLAY:-}" ] || { echo "gui: no DISPLAY (run under xsession.sh)" >&2; return 2; }
  GUI_OUT="${CALYRA_TEST_OUTPUT_DIR:-$PWD/test-output}/gui/$GUI_NAME"
  rm -rf "$GUI_OUT"
  mkdir -p "$GUI_OUT"
  GUI_HOME=$(mktemp -d "${TMPDIR:-/tmp}/calyra-gui-home.XXXXXX")
  mkdir -p "$GUI_HOME/config" "$GUI_HOME/data" "$GUI_HOME/runtime" "$GUI_HOME/Documents"
  chmod 700 "$GUI_HOME/runtime"
  # Sounds the program plays go to its silent sink, which keeps time as
  # a device would.
  export CALYRA_AUDIO=silent
  trap gui_cleanup EXIT
  gui_log "output in $GUI_OUT, home $GUI_HOME"
}

gui_cleanup() {
  if [ -n "$GUI_PID" ] && kill -0 "$GUI_PID" 2>/dev/null; then
    kill -TERM "$GUI_PID" 2>/dev/null
    for _ in $(seq 1 50); do kill -0 "$GUI_PID" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$GUI_PID" 2>/dev/null
  fi
  if [ "${GUI_KEEP_HOME:-0}" = 1 ]; then
    gui_log "home kept in $GUI_HOME"
  else
    rm -rf "$GUI_HOME"
  fi
}

# gui_exec_program [ARGS...]: becomes the program, in the fresh home on the
# simulated board; run it in the background (a second start runs beside
# the first this way).
gui_exec_program() {
  HOME="$GUI_HOME" XDG_CONFIG_HOME="$GUI_HOME/config" XDG_DATA_HOME="$GUI_HOME/data" \
    XDG_RUNTIME_DIR="$GUI_HOME/runtime" CALYRA_ACQUISITION_BOARD=simulated QT_QPA_PLATFORM=xcb \
    exec "$GUI_PROGRAM" "$@"
}

# gui_start [ARGS...]: starts the program in the fresh home on the simulated
# board; its output goes to the output folder's program-N.log.
gui_start() {
  GUI_START_NUMBER=$((${GUI_START_NUMBER:-0} + 1))
  GUI_PROGRAM_LOG="$GUI_OUT/program-$GUI_START_NUMBER.log"
  gui_exec_program "$@" >"$GUI_PROGRAM_LOG" 2>&1 &
  GUI_PID=$!
  GUI_EXIT=""
  gui_log "started $GUI_PROGRAM (pid $GUI_PID)"
}

gui_running() { [ -n "$GUI_PID" ] && kill -0 "$GUI_PID" 2>/dev/null; }

# gui_until SECONDS COMMAND...: runs COMMAND every 0.2 s until it succeeds;
# fails after SECONDS or at once when the program has gone.
gui_until() {
  local limit=$1
  shift
  local end=$((SECONDS + limit))
  while :; do
    "$@" && return 0
    [ "$SECONDS" -ge "$end" ] && return 1
    if [ -n "$GUI_PID" ] && ! gui_running; then
      # It may have ended just after the check, as a wait for its end wants.
      "$@" && return 0
      gui_log "the program is no longer running"
      return 1
    fi
    sleep 0.2
  done
}

# The program's visible windows whose name matches the extended regular
# expression, newest last. (xdotool's own name search with --all misses
# some windows, so the names are compared here.)
gui_find_windows() {
  [ -n "$GUI_PID" ] || return 1
  local w
  for w in $(xdotool search --onlyvisible --pid "$GUI_PID" 2>/dev/null); do
    if xdotool getwindowname "$w" 2>/dev/null | grep -Eq -- "$1"; then echo "$w"; fi
  done
  return 0
}

gui_find_window() { gui_find_windows "$1" | tail -n1 | grep .; }

# gui_wait_window REGEX [SECONDS]: prints the id of the program's first
# visible window whose name matches, waiting for it.
gui_wait_window() {
  local regex=$1 limit=${2:-$GUI_TIMEOUT} id end
  end=$((SECONDS + limit))
  while :; do
    id=$(gui_find_window "$regex")
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    if [ "$SECONDS" -ge "$end" ] || ! gui_running; then
      gui_fail "no window named /$regex/ within ${limit}s (windows: $(gui_window_names | tr '\n' '|'))"
      return 1
    fi
    sleep 0.2
  done
}

# gui_wait_gone REGEX [SECONDS]: waits until no visible window matches.
gui_wait_gone() {
  local regex=$1 limit=${2:-$GUI_TIMEOUT}
  gui_until "$limit" eval "! gui_find_window '$regex' >/dev/null" ||
    { gui_fail "window /$regex/ still open after ${limit}s"; return 1; }
}

# The names of the program's visible windows, one a line.
gui_window_names() {
  local w
  for w in $(gui_find_windows '.'); do xdotool getwindowname "$w" 2>/dev/null; done
}

gui_active_name() { xdotool getwindowname "$(xdotool getactivewindow 2>/dev/null)" 2>/dev/null; }

# gui_wait_active REGEX [SECONDS]: waits until the window that has the focus
# is named by REGEX; prints its id.
gui_wait_active() {
  local regex=$1 limit=${2:-$GUI_TIMEOUT}
  if ! gui_until "$limit" eval "gui_active_name | grep -Eq -- '$regex'"; then
    gui_fail "window /$regex/ did not get the focus within ${limit}s (active: '$(gui_active_name)')"
    return 1
  fi
  xdotool getactivewindow
}

# gui_activate WINDOW: raises WINDOW and waits until it has the focus.
gui_activate() {
  local w=$1
  [ -n "$w" ] || { gui_fail "no window to activate"; return 1; }
  xdotool windowactivate "$w" 2>/dev/null || xdotool windowfocus "$w" 2>/dev/null
  gui_until 10 eval '[ "$(xdotool getactivewindow 2>/dev/null)" = "'"$w"'" ]' ||
    { gui_fail "window $w did not take the focus"; return 1; }
}

# gui_geometry WINDOW: sets GX GY (absolute top-left of the client area on
# the screen) and GW GH (its size). xwininfo, since xdotool's geometry counts
# the window manager's title bar twice.
gui_geometry() {
  local out
  out=$(xwininfo -id "$1" 2>/dev/null) || return 1
  GX=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$out")
  GY=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$out")
  GW=$(sed -n 's/^ *Width: *//p' <<<"$out")
  GH=$(sed -n 's/^ *Height: *//p' <<<"$out")
  [ -n "$GX" ] && [ -n "$GW" ]
}

# gui_key KEY...: keys to the window that has the focus (xdotool names:
# Return, Escape, alt+f, ctrl+c, Tab ...), one after the other.
gui_key() {
  local k
  for k in "$@"; do
    xdotool key --clearmodifiers --delay 60 "$k" || return 1
    sleep 0.15
  done
}

# gui_type TEXT: types TEXT (any Unicode) into the focused widget. ASCII
# goes in runs. Every other character goes on its own through a keycode that
# xdotool binds for it and unbinds after the key's delay: the long delay
# keeps the binding in place until a busy program has read the key (with a
# short one the letter was sometimes lost). xdotool types the upper-case
# Latin-1 letters (Æ, Ö ...) in lower case, so those go as Shift with the
# lower-case letter's key.
gui_type() {
  local text=$1 run="" c lower i key
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    if [[ "$c" == [[:ascii:]] ]]; then
      run+=$c
      continue
    fi
    [ -z "$run" ] || xdotool type --clearmodifiers --delay 40 -- "$run" || return 1
    run=""
    lower=${c,,}
    if [ "$c" != "$lower" ] && [ "$(printf '%d' "'$c")" -le 255 ]; then
      key="shift+$(printf 'U%04X' "'$lower")"
    else
      key=$(printf 'U%04X' "'$c")
    fi
    xdotool key --clearmodifiers --delay 300 "$key" || return 1
  done
  [ -z "$run" ] || xdotool type --clearmodifiers --delay 40 -- "$run"
}

# A checksum of the screen without its bottom 40 rows (where the status
# bar's clock ticks).
gui_screen_sum() {
  local w h
  read -r w h < <(xdotool getdisplaygeometry)
  import -window root -crop "${w}x$((h - 40))+0+0" -depth 8 rgb:- 2>/dev/null | md5sum | cut -d' ' -f1
}

# gui_wait_change SUM [SECONDS]: waits until the screen differs from SUM.
gui_wait_change() {
  gui_until "${2:-$GUI_TIMEOUT}" eval '[ "$(gui_screen_sum)" != '"$1"' ]'
}

# gui_wait_still [SECONDS]: waits until the screen stays the same for a
# moment (windows have opened, moved and painted).
gui_wait_still() {
  local limit=${1:-$GUI_TIMEOUT} end previous current
  end=$((SECONDS + limit))
  previous=$(gui_screen_sum)
  while [ "$SECONDS" -lt "$end" ]; do
    sleep 0.4
    current=$(gui_screen_sum)
    [ "$current" = "$previous" ] && return 0
    previous=$current
  done
  gui_log "the screen did not settle within ${limit}s"
  return 1
}

# gui_menu WINDOW KEY...: opens a menu of WINDOW by its Alt+letter, waits
# for it to drop down, and chooses items by their underlined letters, e.g.
# gui_menu "$frame" f p; then waits for the screen to settle.
gui_menu() {
  local w=$1 sum
  shift
  gui_activate "$w" || return 1
  sum=$(gui_screen_sum)
  xdotool key --clearmodifiers "alt+$1" || return 1
  shift
  gui_wait_change "$sum" 15 || { gui_fail "the menu did not open"; return 1; }
  gui_key "$@"
  gui_wait_still 30 || true
}

# gui_click WINDOW X Y [BUTTON]: clicks at X,Y of WINDOW's client area;
# negative X or Y count from the right or bottom edge.
gui_click() {
  gui_geometry "$1" || { gui_fail "window $1 has gone"; return 1; }
  local x=$2 y=$3
  [ "$x" -lt 0 ] && x=$((GW + x))
  [ "$y" -lt 0 ] && y=$((GH + y))
  xdotool mousemove --sync $((GX + x)) $((GY + y)) click "${4:-1}"
}

# gui_focused_text: the text of the focused text box, through the
# clipboard (the text is left selected).
gui_focused_text() {
  printf '' | xclip -selection clipboard
  gui_key ctrl+a ctrl+c
  xclip -o -selection clipboard 2>/dev/null
}

# gui_grey_share PNG: the share (percent) of the client area of the main
# window $FRAME (below the toolbars) that is still the empty grey background.
gui_grey_share() {
  local shot=$1 mdi
  gui_geometry "$FRAME" || return 1
  mdi=$(gui_first_row "$shot" $((GX + 2)) $((GY + 20)) $((GY + 300)) 160 160 160)
  [ -n "$mdi" ] || mdi=$((GY + 80))
  local h=$((GY + GH - mdi - 30)) w=$GW x=$GX
  local sw
  sw=$(xdotool getdisplaygeometry | cut -d' ' -f1)
  [ $((x + w)) -le "$sw" ] || w=$((sw - x))
  local grey
  grey=$(gui_count_colour "$shot" "$x" "$mdi" "$w" "$h" 160 160 160 3)
  echo $((100 * grey / (w * h)))
}

# gui_views_shown: views cover part of the client area of $FRAME.
gui_views_shown() {
  local shot
  shot=$(mktemp --suffix=.png)
  import -window root "$shot" 2>/dev/null
  local share
  share=$(gui_grey_share "$shot")
  rm -f "$shot"
  [ -n "$share" ] && [ "$share" -lt 90 ]
}

# gui_shot NAME [WINDOW]: saves the screen (or one window) as
# NN-NAME.png in the output folder; prints the path.
gui_shot() {
  # Numbered by the pictures already there, so that shots taken in
  # sub-shells keep their order too.
  local number path
  number=$(find "$GUI_OUT" -maxdepth 1 -name '*.png' | wc -l)
  path=$(printf '%s/%02d-%s.png' "$GUI_OUT" "$((number + 1))" "$1")
  import -window "${2:-root}" "$path" 2>/dev/null || return 1
  echo "$path"
}

# gui_pixel PNG X Y: the colour at X,Y as "R G B" (0..255).
gui_pixel() {
  convert "$1" -format '%[fx:int(255*p{'"$2,$3"'}.r)] %[fx:int(255*p{'"$2,$3"'}.g)] %[fx:int(255*p{'"$2,$3"'}.b)]' info:
}

# gui_count_colour PNG X Y W H R G B [TOLERANCE]: how many pixels of the
# region X,Y,W,H are within TOLERANCE (per channel, default 40) of R,G,B.
# ImageMagick counts them itself: the difference from R,G,B per channel,
# white where a channel differs by more than TOLERANCE (in 16-bit steps,
# 257 a level), the channels' maximum, inverted; the mean of that mask times
# the area is the count. (Listing every pixel as text for awk took seconds
# a screen.)
gui_count_colour() {
  local png=$1 x=$2 y=$3 w=$4 h=$5 r=$6 g=$7 b=$8 tol=${9:-40}
  convert "$png" -crop "${w}x${h}+${x}+${y}" +repage -alpha off -depth 8 \
    \( +clone -fill "rgb($r,$g,$b)" -colorize 100 \) -compose difference -composite \
    -separate -threshold "$((tol * 257 + 128))" -evaluate-sequence max -negate \
    -precision 16 -format '%[fx:int(mean*w*h+0.5)]\n' info:
}

# gui_stop [SIGNAL]: sends SIGTERM (or SIGNAL) and waits for the program;
# sets GUI_EXIT to its exit code and fails unless it is 0.
gui_stop() {
  local signal=${1:-TERM}
  gui_running || { gui_fail "the program had already ended"; return 1; }
  kill "-$signal" "$GUI_PID"
  gui_wait_exit
}

# gui_wait_exit [SECONDS]: waits for the program to end by itself; sets
# GUI_EXIT and fails unless the exit code is 0.
gui_wait_exit() {
  local limit=${1:-$GUI_TIMEOUT}
  if ! gui_until "$limit" eval '! kill -0 $GUI_PID 2>/dev/null'; then
    gui_fail "the program did not end within ${limit}s"
    return 1
  fi
  wait "$GUI_PID"
  GUI_EXIT=$?
  GUI_PID=""
  if [ "$GUI_EXIT" -ne 0 ]; then
    gui_fail "the program ended with exit code $GUI_EXIT"
    return 1
  fi
  gui_log "the program ended with exit code 0"
}

gui_in_list() {
  local item=$1 list=$2
  [[ ",${list// /,}," == *",$item,"* ]]
}

# gui_step NAME FUNCTION: runs FUNCTION as the step NAME unless GUI_SKIP
# names it or GUI_UNTIL was passed. A failing step ends the test (its
# screenshots are kept) with the step's name.
gui_step() {
  local name=$1 fn=$2
  if [ -n "$GUI_STOPPED_AT" ]; then
    return 0
  fi
  if gui_in_list "$name" "${GUI_SKIP:-}"; then
    gui_log "step $name: skipped"
    GUI_STEPS_SKIPPED+=("$name")
    return 0
  fi
  GUI_CURRENT_STEP=$name
  gui_log "step $name"
  if ! "$fn"; then
    gui_log "step $name FAILED (screenshots in $GUI_OUT)"
    echo "GUI STEP FAILED: $name" >&2
    exit 1
  fi
  GUI_STEPS_RUN+=("$name")
  GUI_CURRENT_STEP=""
  if [ -n "${GUI_UNTIL:-}" ] && [ "$name" = "$GUI_UNTIL" ]; then
    gui_log "stopping after step $name (GUI_UNTIL)"
    GUI_STOPPED_AT=$name
  fi
}

# gui_done: the summary line of a passed run.
gui_done() {
  gui_log "passed: ${GUI_STEPS_RUN[*]}"
  [ ${#GUI_STEPS_SKIPPED[@]} -eq 0 ] || gui_log "skipped: ${GUI_STEPS_SKIPPED[*]}"
}

# gui_dark_runs PNG X Y W H [GAP]: the centres (x, absolute) of the runs of
# dark pixels (text) in the band X,Y,W,H, runs closer than GAP pixels
# (default 16) joined: the words or buttons of a row of labels, left to right.
gui_dark_runs() {
  local png=$1 x=$2 y=$3 w=$4 h=$5 gap=${6:-16}
  convert "$png" -crop "${w}x${h}+${x}+${y}" +repage -colorspace gray -depth 8 txt:- |
    awk -v x0="$x" -v gap="$gap" -F'[,:() ]+' '
      NR > 1 && $3 < 100 { dark[$1] = 1 }
      END {
        start = -1
        for (i = 0; i <= 10000; i++) {
          if (i in dark) { if (start < 0) start = i; last = i }
          else if (start >= 0 && i - last > gap) { print x0 + int((start + last) / 2); start = -1 }
        }
      }'
}

# gui_dark_rows PNG X Y W H [GAP]: the same for rows: the centres (y,
# absolute) of the lines of text in the band, top to bottom.
gui_dark_rows() {
  local png=$1 x=$2 y=$3 w=$4 h=$5 gap=${6:-4}
  convert "$png" -crop "${w}x${h}+${x}+${y}" +repage -colorspace gray -depth 8 txt:- |
    awk -v y0="$y" -v gap="$gap" -F'[,:() ]+' '
      NR > 1 && $3 < 100 { dark[$2] = 1 }
      END {
        start = -1
        for (i = 0; i <= 10000; i++) {
          if (i in dark) { if (start < 0) start = i; last = i }
          else if (start >= 0 && i - last > gap) { print y0 + int((start + last) / 2); start = -1 }
        }
      }'
}

# gui_first_row PNG X Y0 Y1 R G B: the first y from Y0 to Y1 whose pixel at X
# is within 8 of R,G,B; nothing when there is none.
gui_first_row() {
  local png=$1 x=$2 y0=$3 y1=$4 r=$5 g=$6 b=$7
  convert "$png" -crop "1x$((y1 - y0 + 1))+${x}+${y0}" +repage -depth 8 txt:- |
    awk -v y0="$y0" -v r="$r" -v g="$g" -v b="$b" -F'[,:() ]+' '
      function near(a, c) { return a - c <= 8 && c - a <= 8 }
      NR > 1 && near($3, r) && near($4, g) && near($5, b) { print y0 + $2; exit }'
}

# gui_frame_named PATTERN: waits for the main frame by its title, keeps it in
# FRAME and brings it to the front.
gui_frame_named() { FRAME=$(gui_wait_window "$1") && gui_activate "$FRAME"; }

# gui_print_to PDF: types PDF into the file name box of the PDF file dialog
# (pasted: the dialog's completer would take typed characters) and accepts
# it; waits for the whole file.
gui_print_to() {
  local pdf=$1 w
  rm -f "$pdf"
  w=$(gui_wait_window '^Print to PDF File$') || return 1
  printf '%s' "$pdf" | xclip -selection clipboard
  gui_key ctrl+a ctrl+v Return
  gui_until "$GUI_TIMEOUT" test -s "$pdf" || { gui_fail "no PDF written to $pdf"; return 1; }
  gui_wait_gone '^Print to PDF File$' || return 1
  # The file is complete once its size stops changing.
  local size=-1
  while [ "$size" != "$(stat -c %s "$pdf")" ]; do size=$(stat -c %s "$pdf"); sleep 0.5; done
}

# gui_summary_block PDF: the EMG summary's table of a printout: the lines
# from "Window 1" to the first empty line.
gui_summary_block() {
  pdftotext -layout "$1" - | awk '/Window 1/ { on = 1 } on && /^[[:space:]]*$/ { exit } on { print }'
}

# gui_summary_before MIN_LINES: prints the frame's current document to
# summary-before.pdf and keeps its summary table in summary-before.txt; fails
# when the table has fewer than MIN_LINES lines.
gui_summary_before() {
  gui_menu "$FRAME" f p || return 1
  gui_print_to "$GUI_OUT/summary-before.pdf" || return 1
  gui_summary_block "$GUI_OUT/summary-before.pdf" >"$GUI_OUT/summary-before.txt"
  [ "$(wc -l <"$GUI_OUT/summary-before.txt")" -ge "$1" ] ||
    { gui_fail "no EMG summary table in the printout"; return 1; }
  gui_log "summary before storing:"$'\n'"$(cat "$GUI_OUT/summary-before.txt")"
}

# gui_type_summary_title TITLE: File > Save of the frame's current analysis;
# types TITLE into the title box ("Select a comment") without accepting it.
gui_type_summary_title() {
  gui_menu "$FRAME" f s || return 1
  local box
  box=$(gui_wait_window '^Select a comment$') || return 1
  gui_activate "$box" || return 1
  # A lost key is no failure here: the roads check the title where the
  # stored analysis is listed.
  gui_type "$1" || true
}

# gui_summary_unchanged MESSAGE: prints the frame's current document to
# summary-after.pdf and compares its summary table with summary-before.txt
# (written earlier by the step that stored it); fails with MESSAGE when they
# differ.
gui_summary_unchanged() {
  gui_menu "$FRAME" f p || return 1
  gui_print_to "$GUI_OUT/summary-after.pdf" || return 1
  gui_summary_block "$GUI_OUT/summary-after.pdf" >"$GUI_OUT/summary-after.txt"
  if ! diff -u "$GUI_OUT/summary-before.txt" "$GUI_OUT/summary-after.txt" >&2; then
    gui_fail "$1"
    return 1
  fi
}

# gui_no_box NAMES: fails (with a screenshot) when a window whose whole name
# matches one of NAMES (alternatives separated by "|", regular expressions)
# is shown.
gui_no_box() {
  local w
  w=$(gui_find_window "^($1)\$") || return 0
  gui_shot error-box >/dev/null
  gui_fail "the program showed '$(xdotool getwindowname "$w")'"
  return 1
}

# gui_start_patient_mode: starts the program in a fresh home, keeps its main
# frame (in Patient Mode) in FRAME, closes the splash with a key and waits
# for the default database the first start makes.
gui_start_patient_mode() {
  gui_start || return 1
  gui_frame_named '^Calyra - Patient Mode$' || return 1
  gui_key Escape
  gui_until 60 test -s "$GUI_HOME/data/calyra/Database/CALYRA.FDB" || { gui_fail "no database"; return 1; }
}
