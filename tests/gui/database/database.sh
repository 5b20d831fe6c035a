#!/usr/bin/env bash
# The database wizard in the real program, from the first start (which
# makes the default database). First a second patient given the first one's
# Patient ID is refused with "Duplicate Patient ID"; the form comes back open
# with everything typed, the ID is changed there and OK saves the patient,
# who reads back as typed. Then Ctrl+W opens Setup > Database Wizard; it
# creates a second database, backs the current one up into the backup
# folder (a box says where), restores it from that backup (chosen in the
# list, then typed; a box says so each time), backs it up and restores it
# through paths typed into a folder "Café" (the box, the finish page and the
# status bar show the path as typed, and the restored database holds the
# patients), fails to restore a damaged
# copy of it (a box says so, and the status bar no longer says that the
# database was restored), and deletes the second database
# (opened from the Setup menu); SIGTERM ends the program with exit code 0.
# Screenshots go to test-output/gui/database/.
#
#   xsession.sh database.sh path/to/Calyra
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../guilib.sh
source "$here/guilib.sh"

gui_init database "${1:?usage: database.sh path/to/Calyra}" || exit 2
FRAME=""
WIZARD=""
DATABASES="$GUI_HOME/data/calyra/Database"
DATABASE="$DATABASES/CALYRA.FDB"
SECOND="$DATABASES/second.fdb"
BACKUPS="$DATABASES/Backup"

# Places in the wizard's client area (it is 752 x 343): the first item of
# the task list on the start page and of the maintenance page (the others
# are reached with the Down key, which moves the choice), the path edits
# and the buttons under the pages.
RADIO_X=46
START_ITEM_Y=118
MAINTENANCE_ITEM_Y=78
PATH_EDIT_X=329
PATH_EDIT_Y=91
RESTORE_EDIT_Y=225
NEXT_X=600
FINISH_X=690
BUTTONS_Y=319

# Error boxes the program may show: their names.
ERRORS='Database Error|Database Backup Error|Error Deleting Database|Registry Update Failed'

no_error_box() { gui_no_box "$ERRORS"; }

# Opens the wizard with Ctrl+W on the main window.
open_wizard() {
  gui_activate "$FRAME" || return 1
  gui_key ctrl+w
  WIZARD=$(gui_wait_window '^Database Wizard$') || { gui_fail "Ctrl+W opened no wizard"; return 1; }
  gui_activate "$WIZARD" || return 1
  gui_wait_still 10 || true
}

click_wizard() { gui_click "$WIZARD" "$1" "$2"; sleep 0.4; }

# Chooses item N of the radio group whose first item is at Y.
choose_item() {
  click_wizard $RADIO_X "$1" || return 1
  local i
  for ((i = 0; i < $2; i++)); do gui_key Down; done
}

# Replaces the text of the edit at X,Y by TEXT.
enter_path() {
  click_wizard "$1" "$2" || return 1
  gui_key ctrl+a BackSpace
  gui_type "$3"
}

# Next on the task's last page, a picture of the finish page, then Finish;
# waits for the wizard to close.
finish() {
  click_wizard $NEXT_X $BUTTONS_Y || return 1
  gui_wait_still 10 || true
  gui_shot "$1-finish-page" >/dev/null
  click_wizard $FINISH_X $BUTTONS_Y || return 1
  gui_wait_gone '^Database Wizard$' || { gui_fail "Finish did not close the wizard"; return 1; }
}

# The start page's "Database backup/maintenance" and maintenance item N.
choose_maintenance() {
  choose_item $START_ITEM_Y 4 || return 1
  click_wizard $NEXT_X $BUTTONS_Y || return 1
  choose_item $MAINTENANCE_ITEM_Y "$1" || return 1
  gui_shot "$2-maintenance" >/dev/null
  click_wizard $NEXT_X $BUTTONS_Y
}

step_first_start() {
  gui_start || return 1
  FRAME=$(gui_wait_window '^Calyra - Patient Mode$') || return 1
  gui_activate "$FRAME" || return 1
  # The first key closes the splash, and the default database is made.
  gui_key Escape
  gui_until 30 test -s "$DATABASE" || { gui_fail "no database at $DATABASE"; return 1; }
  gui_wait_still 20 || true
  gui_shot first-start >/dev/null
}

# Places in the patient form's client area: the first name, the last name,
# the Patient ID and OK.
FNAME_AT="60 45"
LNAME_AT="350 45"
ID_AT="300 97"
OK_AT="-161 -30"

# Types a new patient into the form FORM: first name, last name, birth date
# and gender in their boxes, then the Patient ID.
type_patient() {
  gui_activate "$1" || return 1
  gui_type "$2"
  gui_key Tab Tab
  gui_type "$3"
  gui_key Tab
  gui_type "01/15/1960"
  gui_key Tab
  gui_type "M"
  gui_click "$1" $ID_AT || return 1
  gui_type "$4"
}

# The text of the box at X Y of the form FORM.
box_text() {
  gui_click "$1" "$2" "$3" || return 1
  gui_focused_text
}

# Adds a patient from the patient list LIST; prints the form's window.
add_patient() {
  gui_activate "$1" && gui_key alt+a
  gui_wait_window '^Add a New Patient$'
}

step_duplicate_patient_id() {
  local list form box text
  gui_menu "$FRAME" f p || return 1
  list=$(gui_wait_window '^Patients$') || return 1
  form=$(add_patient "$list") || return 1
  type_patient "$form" "Anna" "LEE" "A-7" || return 1
  gui_click "$form" $OK_AT || return 1
  gui_wait_gone '^Add a New Patient$' || return 1

  form=$(add_patient "$list") || return 1
  type_patient "$form" "Bob" "ADAMS" "A-7" || return 1
  gui_shot second-patient-typed >/dev/null
  gui_click "$form" $OK_AT || return 1
  box=$(gui_wait_window '^Duplicate Patient ID$' 15) ||
    { gui_fail "a second patient with the ID A-7 was not refused"; return 1; }
  gui_shot duplicate-id-box >/dev/null
  gui_activate "$box" && gui_key Return
  gui_wait_gone '^Duplicate Patient ID$' || return 1
  form=$(gui_wait_window '^Add a New Patient$' 10) ||
    { gui_fail "after the warning the form was gone with everything typed"; return 1; }
  gui_activate "$form" || return 1
  gui_wait_still 10 || true
  gui_shot form-after-duplicate-id >/dev/null
  for check in "FNAME_AT BOB" "LNAME_AT ADAMS" "ID_AT A-7"; do
    set -- $check
    text=$(box_text "$form" ${!1}) || return 1
    [ "$text" = "$2" ] || { gui_fail "after the warning the form holds '$text' instead of '$2'"; return 1; }
  done
  # The ID box has the focus with its text selected: the new ID replaces it.
  gui_type "B-1"
  gui_click "$form" $OK_AT || return 1
  gui_wait_gone '^Add a New Patient$' ||
    { gui_fail "the form with a free ID was not saved"; return 1; }
  no_error_box || return 1

  # The list stands on the new patient: opened again, it reads as typed.
  gui_activate "$list" && gui_key alt+e
  form=$(gui_wait_window '^Edit Patient$') || return 1
  gui_wait_still 10 || true
  gui_shot saved-patient >/dev/null
  for check in "FNAME_AT BOB" "LNAME_AT ADAMS" "ID_AT B-1"; do
    set -- $check
    text=$(box_text "$form" ${!1}) || return 1
    [ "$text" = "$2" ] || { gui_fail "the saved patient reads '$text' instead of '$2'"; return 1; }
  done
  gui_key Escape
  gui_wait_gone '^Edit Patient$' || return 1
  # Cancel closes the list.
  gui_click "$list" 886 484 || return 1
  gui_wait_gone '^Patients$' || { gui_fail "Cancel did not close the patient list"; return 1; }
}

step_create() {
  open_wizard || return 1
  gui_shot wizard-start >/dev/null
  choose_item $START_ITEM_Y 1 || return 1
  click_wizard $NEXT_X $BUTTONS_Y || return 1
  enter_path $PATH_EDIT_X $PATH_EDIT_Y "$SECOND" || return 1
  gui_shot create-page >/dev/null
  finish create || return 1
  # A database is configured already: the new one is named, and the
  # program stays with the current one.
  local named
  named=$(gui_wait_window '^Create Database$') || { gui_fail "the new database was not named"; return 1; }
  gui_activate "$named" || return 1
  gui_type "Second clinic"
  gui_shot name-new-database >/dev/null
  gui_key Return
  gui_wait_gone '^Create Database$' || return 1
  gui_until 30 test -s "$SECOND" || { gui_fail "no database at $SECOND"; return 1; }
  no_error_box
}

# The box that says a backup or restore is done (its caption CAPTION);
# answered with Return.
done_box() {
  local box
  box=$(gui_wait_window "^$1\$" 60) || { gui_fail "nothing said the task was done ($1)"; return 1; }
  gui_shot "$2" >/dev/null
  gui_activate "$box" && gui_key Return
  gui_wait_gone "^$1\$"
}

step_backup() {
  open_wizard || return 1
  choose_maintenance 0 backup || return 1
  gui_shot backup-page >/dev/null
  finish backup || return 1
  gui_until 60 eval 'ls "$BACKUPS"/*.FBK >/dev/null 2>&1' || { gui_fail "no backup in $BACKUPS"; return 1; }
  no_error_box || return 1
  done_box 'Database Backup' backed-up || return 1
  gui_wait_still 20 || true
}

# Finishes the restore page (pictures named NAME) and waits until the
# database file was restored and the box DONE says so.
finish_restore() {
  local before
  before=$(stat -c %Y "$DATABASE")
  finish "$1" || return 1
  gui_until 60 eval '[ "$(stat -c %Y "$DATABASE")" != '"$before"' ]' ||
    { gui_fail "the database file was not restored ($1)"; return 1; }
  no_error_box || return 1
  done_box 'Database Restore' "$2" || return 1
  gui_wait_still 20 || true
}

# The restore page with its box left empty: Next takes the backup selected
# in the list (the one just made) instead of doing nothing.
step_restore_selected() {
  open_wizard || return 1
  choose_maintenance 1 restore-selected || return 1
  gui_shot restore-selected-page >/dev/null
  finish_restore restore-selected restored-selected
}

step_restore() {
  local backup
  backup=$(ls "$BACKUPS"/*.FBK | head -n1)
  open_wizard || return 1
  choose_maintenance 1 restore || return 1
  enter_path $PATH_EDIT_X $RESTORE_EDIT_Y "$backup" || return 1
  gui_shot restore-page >/dev/null
  finish_restore restore restored
}

# The text of the focused box must be TEXT (WHAT names the box).
box_holds() {
  local text
  text=$(gui_focused_text)
  [ "$text" = "$2" ] || { gui_fail "the $1 box holds '$text' instead of '$2'"; return 1; }
  gui_log "the $1 box holds '$text'"
}

# A backup and a restore through paths typed with an accented letter, in
# a folder of that name: each box keeps the path as typed, the finish pages
# and the status bar show it (their pictures), the backup is made under
# that very name, and the database restored from it holds the patients.
step_accented_path() {
  local folder="$BACKUPS/Café" typed list form text
  typed="$folder/typed.FBK"
  mkdir -p "$folder" || return 1
  open_wizard || return 1
  choose_maintenance 0 accented-backup || return 1
  enter_path $PATH_EDIT_X $PATH_EDIT_Y "$typed" || return 1
  box_holds backup "$typed" || return 1
  gui_shot accented-backup-page >/dev/null
  finish accented-backup || return 1
  gui_until 60 test -s "$typed" || { gui_fail "no backup at $typed: $(ls -R "$BACKUPS")"; return 1; }
  no_error_box || return 1
  done_box 'Database Backup' accented-backed-up || return 1
  gui_wait_still 20 || true
  gui_shot accented-backup-status >/dev/null

  open_wizard || return 1
  choose_maintenance 1 accented-restore || return 1
  enter_path $PATH_EDIT_X $RESTORE_EDIT_Y "$typed" || return 1
  box_holds restore "$typed" || return 1
  gui_shot accented-restore-page >/dev/null
  finish_restore accented-restore accented-restored || return 1
  gui_shot accented-restore-status >/dev/null

  # The restored database holds the patients: the list opens on one of them.
  gui_menu "$FRAME" f p || return 1
  list=$(gui_wait_window '^Patients$') || return 1
  gui_activate "$list" && gui_key alt+e
  form=$(gui_wait_window '^Edit Patient$') ||
    { gui_fail "the restored database shows no patient to edit"; return 1; }
  gui_wait_still 10 || true
  gui_shot accented-restored-patient >/dev/null
  text=$(box_text "$form" $LNAME_AT) || return 1
  case "$text" in
    LEE | ADAMS) gui_log "the restored database holds the patient $text" ;;
    *) gui_fail "the restored database shows the patient '$text'"; return 1 ;;
  esac
  gui_key Escape
  gui_wait_gone '^Edit Patient$' || return 1
  gui_click "$list" 886 484 || return 1
  gui_wait_gone '^Patients$' || { gui_fail "Cancel did not close the patient list"; return 1; }
}

# The status bar's message field (the left half of the frame's bottom
# strip) as a picture named NAME; prints its path.
status_strip() {
  local shot
  shot=$(gui_shot "$1") || return 1
  gui_geometry "$FRAME" || return 1
  convert "$shot" -crop "$((GW / 2))x18+$((GX + 4))+$((GY + GH - 21))" +repage "$GUI_OUT/$1-status.png" || return 1
  echo "$GUI_OUT/$1-status.png"
}

# A restore from a damaged copy of the backup fails with its box; the
# status bar then no longer says that the database was restored, and the
# database is still there.
step_failed_restore() {
  local backup damaged before after changed
  backup=$(ls "$BACKUPS"/*.FBK | head -n1)
  damaged="$BACKUPS/damaged.FBK"
  head -c $(($(stat -c %s "$backup") / 2)) "$backup" >"$damaged"
  before=$(status_strip status-after-restore) || return 1
  open_wizard || return 1
  choose_maintenance 1 failed-restore || return 1
  enter_path $PATH_EDIT_X $RESTORE_EDIT_Y "$damaged" || return 1
  finish failed-restore || return 1
  done_box 'Database Error' restore-failed-box || return 1
  gui_wait_still 20 || true
  after=$(status_strip status-after-failed-restore) || return 1
  changed=$(compare -metric AE "$before" "$after" null: 2>&1 | cut -d' ' -f1)
  gui_log "status bar: ${changed%.*} pixels changed after the failed restore"
  [ "${changed%.*}" -gt 50 ] ||
    { gui_fail "after the failed restore the status bar still says that the database was restored"; return 1; }
  test -s "$DATABASE" || { gui_fail "the database is gone after the failed restore"; return 1; }
}

step_delete() {
  # This time from the menu: Setup > Database Wizard.
  gui_menu "$FRAME" s d || return 1
  WIZARD=$(gui_wait_window '^Database Wizard$') || { gui_fail "the menu opened no wizard"; return 1; }
  gui_activate "$WIZARD" || return 1
  choose_maintenance 4 delete || return 1
  # The list of databases has the focus: the last row is the second one.
  gui_key ctrl+End
  gui_shot delete-page >/dev/null
  finish delete || return 1
  gui_until 30 eval '[ ! -e "$SECOND" ]' || { gui_fail "$SECOND was not deleted"; return 1; }
  test -s "$DATABASE" || { gui_fail "the current database went too"; return 1; }
  gui_wait_still 20 || true
  gui_shot deleted >/dev/null
  no_error_box
}

step_stop() {
  gui_stop TERM || return 1
}

gui_step first_start step_first_start
gui_step duplicate_patient_id step_duplicate_patient_id
gui_step create step_create
gui_step backup step_backup
gui_step restore_selected step_restore_selected
gui_step restore step_restore
gui_step accented_path step_accented_path
gui_step failed_restore step_failed_restore
gui_step delete step_delete
gui_step stop step_stop
gui_done
