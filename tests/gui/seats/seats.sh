#!/usr/bin/env bash
# Two seats of a practice on one server: two runs of the program, each in a
# home and with settings of its own (a network server, the alias of the
# shared database, the practice's own login), see each other's patients.
# Seat A adds a patient; seat B, set up without the server's name, is asked
# for it when it starts after A, then adds its own and finds A's in its
# patient selection; seat A then finds B's on reopening its
# selection. The server is a private one on a loopback port
# (calyra_seat_server). Screenshots go to test-output/gui/seats/.
#
#   xsession.sh seats.sh path/to/Calyra path/to/calyra_seat_server
#
# Exit code 77 (skipped) when the Firebird server is not installed.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../guilib.sh
source "$here/guilib.sh"

usage="usage: seats.sh path/to/Calyra path/to/calyra_seat_server"
gui_init seats "${1:?$usage}" || exit 2
SEAT_SERVER=${2:?$usage}
ALIAS=SEATS
WORK=$(mktemp -d "${TMPDIR:-/tmp}/calyra-seats.XXXXXX")
chmod 700 "$WORK"
SERVER_PID=""
FRAME=""
declare -A SEAT_HOME SEAT_PID SEAT_FRAME
SEAT_HOME[A]=$GUI_HOME
SEAT_HOME[B]=$(mktemp -d "${TMPDIR:-/tmp}/calyra-gui-home.XXXXXX")
CURRENT=A

seats_cleanup() {
  local seat
  for seat in A B; do
    GUI_PID=${SEAT_PID[$seat]:-}
    GUI_HOME=${SEAT_HOME[$seat]}
    gui_cleanup
  done
  if [ -n "$SERVER_PID" ] && kill -0 "$SERVER_PID" 2>/dev/null; then
    kill -TERM "$SERVER_PID"
    wait "$SERVER_PID" 2>/dev/null
  fi
  rm -rf "$WORK"
}
trap seats_cleanup EXIT

# use_seat A|B: the helpers of guilib.sh work on that seat's program.
use_seat() {
  SEAT_PID[$CURRENT]=$GUI_PID
  SEAT_FRAME[$CURRENT]=$FRAME
  CURRENT=$1
  GUI_HOME=${SEAT_HOME[$1]}
  GUI_PID=${SEAT_PID[$1]:-}
  FRAME=${SEAT_FRAME[$1]:-}
  export CALYRA_MACHINE_REGISTRY_DIR="$GUI_HOME/machine"
}

# The value NAME of the server's "name=value" lines.
server_value() { sed -n "s/^$1=//p" "$WORK/server.out"; }

# The settings of a seat on the network server: the machine's connection
# kind 1, and the user's server (none with "noserver"), alias and login (the
# user's file is the user's own, 0600).
write_seat_settings() {
  local home=$1 server
  server=$(server_value server)
  [ "${2:-}" = noserver ] && server=""
  mkdir -p "$home/machine" "$home/config/calyra"
  printf 'CALYRA REGISTRY 1\n[Software\\\\Halvorstead\\\\Calyra\\\\Database]\n"Type"=dword:00000001\n' \
    >"$home/machine/machine.reg"
  (
    umask 077
    printf 'CALYRA REGISTRY 1\n[Software\\\\Halvorstead\\\\Calyra\\\\Database]\n'
    printf '"Server"=sz:"%s"\n"ServerDB"=sz:"%s"\n' "$server" "$(server_value alias)"
    printf '"UserName"=sz:"%s"\n"Password"=sz:"%s"\n' "$(server_value user)" "$(server_value password)"
  ) >"$home/config/calyra/user.reg"
  chmod 600 "$home/config/calyra/user.reg"
}

# Adds a patient through File > Patient and the patient form, and leaves the
# patient list open.
add_patient() {
  local first=$1 last=$2 birth=$3 gender=$4 list form
  gui_menu "$FRAME" f p || return 1
  list=$(gui_wait_window '^Patients$') || return 1
  gui_activate "$list" || return 1
  gui_key alt+a
  form=$(gui_wait_window '^Add a New Patient$') || return 1
  gui_activate "$form" || return 1
  # First name, initial, last name, birth date, gender.
  gui_type "$first"
  gui_key Tab Tab
  gui_type "$last"
  gui_key Tab
  gui_type "$birth"
  gui_key Tab
  gui_type "$gender"
  gui_wait_still 10
  gui_shot "seat-$CURRENT-patient-form" >/dev/null
  # OK at the form's bottom right.
  gui_click "$form" -161 -30 || return 1
  gui_wait_gone '^Add a New Patient$' || return 1
  gui_wait_still 10
  gui_shot "seat-$CURRENT-patient-added" >/dev/null
}

# In the open patient list, finds a patient by typing the last name in the
# grid (a click on its first row gives it the focus) and takes it: the frame
# then names that patient.
take_patient() {
  local last=$1 first=$2 list
  list=$(gui_wait_window '^Patients$') || return 1
  gui_activate "$list" || return 1
  gui_click "$list" 90 35 || return 1
  gui_type "$last"
  gui_wait_still 10
  gui_shot "seat-$CURRENT-found-$last" >/dev/null
  gui_key Return
  gui_frame_named "^Calyra - Record Mode +$first $last\$" || return 1
  gui_shot "seat-$CURRENT-took-$last" >/dev/null
}

# ---- the steps ----------------------------------------------------------

step_server() {
  "$SEAT_SERVER" "$WORK" "$ALIAS" >"$WORK/server.out" 2>"$WORK/server.err" &
  SERVER_PID=$!
  gui_until 120 eval 'grep -qx ready "$WORK/server.out" || ! kill -0 $SERVER_PID 2>/dev/null'
  if ! grep -qx ready "$WORK/server.out"; then
    local code=1
    if ! kill -0 "$SERVER_PID" 2>/dev/null; then
      wait "$SERVER_PID"
      code=$?
    fi
    SERVER_PID=""
    if [ "$code" = 77 ]; then
      gui_log "skipped: $(cat "$WORK/server.err")"
      exit 77
    fi
    gui_fail "the test server did not start: $(cat "$WORK/server.err")"
    return 1
  fi
  gui_log "server $(server_value server), database alias $(server_value alias)"
}

step_seat_a_adds() {
  use_seat A
  write_seat_settings "$GUI_HOME"
  gui_start || return 1
  gui_frame_named '^Calyra - Patient Mode$' || return 1
  gui_shot seat-A-started >/dev/null
  add_patient Hans MUELLER 01/15/1960 M || return 1
  # Closed with Cancel: seat A stays in patient mode.
  gui_key Escape Escape
  gui_wait_gone '^Patients$' || return 1
}

# Seat B was set up without the server's name: its first start asks for
# it, and the name typed is the server it connects to and keeps.
step_seat_b_finds_and_adds() {
  local question
  use_seat B
  write_seat_settings "$GUI_HOME" noserver
  gui_start || return 1
  question=$(gui_wait_window '^Network Server\?$') || return 1
  gui_activate "$question" || return 1
  gui_wait_still 10
  gui_shot seat-B-asks-server >/dev/null
  gui_type "$(server_value server)"
  gui_key Return
  gui_wait_gone '^Network Server\?$' || return 1
  gui_frame_named '^Calyra - Patient Mode$' || return 1
  if ! grep -qF "\"Server\"=sz:\"$(server_value server)\"" "$GUI_HOME/config/calyra/user.reg"; then
    gui_fail "the server's name typed was not kept"
    return 1
  fi
  gui_shot seat-B-started >/dev/null
  add_patient Greta SCHMIDT 03/07/1971 F || return 1
  take_patient MUELLER HANS || return 1
}

step_seat_a_finds() {
  use_seat A
  gui_activate "$FRAME" || return 1
  gui_menu "$FRAME" f p || return 1
  take_patient SCHMIDT GRETA || return 1
}

# Both seats end on SIGTERM; neither wrote the login's password into its
# output.
step_both_end() {
  local seat
  for seat in A B; do
    use_seat "$seat"
    gui_stop TERM || return 1
  done
  if grep -lF "$(server_value password)" "$GUI_OUT"/program-*.log >&2; then
    gui_fail "the password appears in the program's output"
    return 1
  fi
}

gui_step server step_server
gui_step seat_a_adds step_seat_a_adds
gui_step seat_b_finds_and_adds step_seat_b_finds_and_adds
gui_step seat_a_finds step_seat_a_finds
gui_step both_end step_both_end
gui_done
