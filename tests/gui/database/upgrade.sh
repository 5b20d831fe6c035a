#!/usr/bin/env bash
# The upgrade of an older database in the real program: a database of
# schema 2.0 with a few patients is made by the helper; the program is
# started on it (named on the command line); it names the version found and
# asks whether to convert it; Yes, then the backup it offers first is made
# in the wizard; the database is converted (the original kept beside it as
# PATIENTS.copy1.fdb) and the patient list shows the old database's
# patients. SIGTERM ends the program with exit code 0. Before that, the
# session ends (SIGTERM, SIGINT, SIGHUP) while the question is open: each
# time the program ends with exit code 0 and converts nothing, makes no
# backup. Screenshots go to
# test-output/gui/database_upgrade/.
#
#   xsession.sh upgrade.sh path/to/Calyra path/to/calyra_make_old_database
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../guilib.sh
source "$here/guilib.sh"

gui_init database_upgrade "${1:?usage: upgrade.sh path/to/Calyra path/to/calyra_make_old_database}" || exit 2
MAKER=${2:?usage: upgrade.sh path/to/Calyra path/to/calyra_make_old_database}
FRAME=""
CLINIC="$GUI_HOME/Documents/clinic"
OLD="$CLINIC/PATIENTS.FDB"
COPY="$CLINIC/PATIENTS.copy1.fdb"
BACKUPS="$GUI_HOME/data/calyra/Database/Backup"
PATIENTS=0

# The wizard's buttons under its pages (its client area is 752 x 343).
NEXT_X=600
FINISH_X=690
BUTTONS_Y=319
# The patient grid in the patient list's client area.
GRID_X=8
GRID_Y=8
GRID_W=918
GRID_H=360

ERRORS='Database Error|Database Backup Error|Database Version Mismatch|Conversion Error'

no_error_box() { gui_no_box "$ERRORS"; }

step_make_old() {
  mkdir -p "$CLINIC"
  PATIENTS=$("$MAKER" "$OLD" 2 0) || { gui_fail "the old database was not made"; return 1; }
  [ "$PATIENTS" -gt 0 ] || { gui_fail "the old database holds no patients"; return 1; }
  gui_log "a database of schema 2.0 with $PATIENTS patients at $OLD"
}

# The question open, the session ends: nobody answered, so nothing is
# converted and no backup is made.
step_end_during_question() {
  local signal box
  for signal in TERM INT HUP; do
    gui_start "$OLD" || return 1
    FRAME=$(gui_wait_window '^Calyra - Patient Mode$') || return 1
    gui_activate "$FRAME" || return 1
    gui_key Escape
    box=$(gui_wait_window '^Database Version Mismatch$') || return 1
    gui_stop "$signal" || { gui_fail "SIG$signal during the question"; return 1; }
    [ ! -e "$COPY" ] || { gui_fail "SIG$signal during the question converted the database"; return 1; }
    if ls "$BACKUPS"/*.FBK >/dev/null 2>&1; then
      gui_fail "SIG$signal during the question made a backup"
      return 1
    fi
    gui_log "SIG$signal during the question: exit code 0, nothing converted"
  done
}

step_start() {
  gui_start "$OLD" || return 1
  FRAME=$(gui_wait_window '^Calyra - Patient Mode$') || return 1
  gui_activate "$FRAME" || return 1
  # The first key closes the splash; the program then opens the database.
  gui_key Escape
  local box shot rows
  box=$(gui_wait_window '^Database Version Mismatch$') || return 1
  gui_activate "$box" || return 1
  gui_wait_still 10 || true
  shot=$(gui_shot question "$box") || return 1
  # The question's four lines right of the icon and above the buttons (the
  # lines lie close: only rows without any dark pixel part them): the
  # version found, the conversion, the backup, whether to go on.
  gui_geometry "$box" || return 1
  mapfile -t rows < <(gui_dark_rows "$shot" 60 0 $((GW - 70)) $((GH - 45)) 0)
  [ ${#rows[@]} -ge 4 ] || { gui_fail "the question shows ${#rows[@]} lines of text"; return 1; }
  # Yes is the default button.
  gui_key Return
  gui_wait_gone '^Database Version Mismatch$' || return 1
}

step_backup() {
  local wizard
  wizard=$(gui_wait_window '^Database Wizard$') || { gui_fail "no backup was offered"; return 1; }
  gui_activate "$wizard" || return 1
  gui_wait_still 10 || true
  gui_shot backup-page >/dev/null
  # Opened on the backup page with a file in the backup folder proposed.
  gui_click "$wizard" $NEXT_X $BUTTONS_Y || return 1
  sleep 0.4
  gui_click "$wizard" $FINISH_X $BUTTONS_Y || return 1
  gui_wait_gone '^Database Wizard$' || { gui_fail "Finish did not close the wizard"; return 1; }
  gui_until 60 eval 'ls "$BACKUPS"/*.FBK >/dev/null 2>&1' || { gui_fail "no backup in $BACKUPS"; return 1; }
  # The program says the backup was made; the conversion follows once it is answered.
  local box
  box=$(gui_wait_window '^Database Backup$' 60) || { gui_fail "nothing said the backup was made"; return 1; }
  gui_shot backed-up >/dev/null
  gui_activate "$box" && gui_key Return
  gui_wait_gone '^Database Backup$'
}

step_convert() {
  # The original is set aside once the converted database is in its place.
  gui_until 120 test -s "$COPY" || { gui_fail "the original was not kept as $COPY"; no_error_box; return 1; }
  gui_wait_gone '^Updating database\.\.\.$' 60 || return 1
  gui_wait_still 20 || true
  gui_shot converted >/dev/null
  no_error_box || return 1
  local left
  left=$(find "$CLINIC" -name '*.upgrading' -o -name '*.upgraded*')
  [ -z "$left" ] || { gui_fail "working files were left: $left"; return 1; }
}

step_patients() {
  gui_menu "$FRAME" f p || return 1
  local list shot rows
  list=$(gui_wait_window '^Patients$') || return 1
  gui_activate "$list" || return 1
  gui_wait_still 10 || true
  shot=$(gui_shot patients "$list") || return 1
  # The title row and one row of text for each patient of the old database.
  mapfile -t rows < <(gui_dark_rows "$shot" $GRID_X $GRID_Y $GRID_W $GRID_H)
  [ ${#rows[@]} -ge $((PATIENTS + 1)) ] ||
    { gui_fail "the patient list shows ${#rows[@]} rows of text for $PATIENTS patients"; return 1; }
  # Cancel, at the form's bottom right.
  gui_click "$list" -48 -34 || return 1
  gui_wait_gone '^Patients$' || return 1
}

step_stop() {
  gui_stop TERM || return 1
}

gui_step make_old step_make_old
gui_step end_during_question step_end_during_question
gui_step start step_start
gui_step backup step_backup
gui_step convert step_convert
gui_step patients step_patients
gui_step stop step_stop
gui_done
