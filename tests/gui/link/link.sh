#!/usr/bin/env bash
# A recording made together with an occlusion partner program in the real
# program. The test partner program is named as the T-Scan program in the
# machine-wide settings; the program is started for a patient named on its
# command line; Modes > T-Scan starts the partner, which connects
# and announces itself. The partner then asks
# the program to prepare (the linked mode with the recording held at its
# start), starts the recording, waits until the road has seen the linked
# mode's caption, sends time stamps at 100 Hz, stops it and
# saves it with a comment: the trace is stored with that comment as its
# description. The partner says goodbye (the linked mode ends), and
# SIGTERM ends the program with exit code 0. Screenshots go to
# test-output/gui/link/.
#
#   xsession.sh link.sh path/to/Calyra path/to/calyra_set_partner_program path/to/calyra-test-partner
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../guilib.sh
source "$here/guilib.sh"

usage='usage: link.sh path/to/Calyra path/to/calyra_set_partner_program path/to/calyra-test-partner'
gui_init link "${1:?$usage}" || exit 2
SETTER=${2:?$usage}
PARTNER=$(realpath "${3:?$usage}")
FRAME=""
PARTNER_LOG="$GUI_HOME/partner.log"
PARTNER_SCRIPT="$GUI_HOME/partner.script"
# Made by the road once it has seen the linked mode's caption.
CAPTION_SEEN="$GUI_HOME/caption-seen"

# The partner's log holds a line matching the expression.
partner_said() { [ -f "$PARTNER_LOG" ] && grep -Eq -- "$1" "$PARTNER_LOG"; }

wait_partner() {
  gui_until "$GUI_TIMEOUT" partner_said "$1" ||
    { gui_fail "the partner's log has no line '$1'"; cat "$PARTNER_LOG" >&2 2>/dev/null; return 1; }
}

no_error_box() { gui_no_box 'Record Error|Database Error|Warning|Unable to start.*'; }

step_setup() {
  export CALYRA_MACHINE_REGISTRY_DIR="$GUI_HOME/machine"
  mkdir -p "$CALYRA_MACHINE_REGISTRY_DIR"
  "$SETTER" tscan "$PARTNER" || { gui_fail "the partner program could not be named"; return 1; }
  # What the partner does once it has connected, paced by what it receives
  # and, while recording, by the road: it goes on only once the road has
  # seen the linked mode's caption.
  cat >"$PARTNER_SCRIPT" <<SCRIPT
expect-start 20000
wait 1500
post PrepareToRecord
wait 2500
mark
send Record 1
until-file $CAPTION_SEEN 60000
stamp 100 3
send Record 0
wait 2000
save @mark "Linked bite 1"
wait 1500
log saved
wait 1500
bye
SCRIPT
  export CALYRA_TEST_PARTNER_SCRIPT="$PARTNER_SCRIPT" CALYRA_TEST_PARTNER_LOG="$PARTNER_LOG"
  export CALYRA_TEST_PARTNER_KIND=tscan
}

step_start() {
  gui_start -FAnn -LLinked -Y1970 -M6 -D5 -SF || return 1
  FRAME=$(gui_wait_window '^Calyra - ') || return 1
  gui_until 30 test -s "$GUI_HOME/data/calyra/Database/CALYRA.FDB" || { gui_fail "no database"; return 1; }
  # The patient named on the command line is new: the program offers the
  # form filled in with it, and OK (at its bottom right) adds the patient.
  local form
  form=$(gui_wait_window '^Add a New Patient$') || return 1
  gui_activate "$form" || return 1
  gui_wait_still 10 || true
  gui_shot new-patient >/dev/null
  gui_click "$form" -161 -30 || return 1
  gui_wait_gone '^Add a New Patient$' || return 1
  FRAME=$(gui_wait_window 'LINKED') || { gui_fail "the patient was not selected"; return 1; }
  gui_wait_still 20 || true
  gui_log "windows: $(gui_window_names | tr '\n' '|')"
  gui_shot started >/dev/null
  no_error_box
}

step_link() {
  FRAME=$(gui_wait_window '^Calyra') || return 1
  gui_menu "$FRAME" m t || return 1
  wait_partner '^connected' || return 1
  wait_partner '^start ' || return 1
  gui_shot linked >/dev/null
  no_error_box
}

step_prepare() {
  wait_partner '^recv post OptionReply|^reply Record 1' || return 1
  # The partner holds the recording until the caption has been seen.
  gui_until 30 gui_find_window '\[T-Scan\]' >/dev/null || { gui_fail "the linked mode did not show"; return 1; }
  gui_shot recording >/dev/null
  touch "$CAPTION_SEEN"
  wait_partner '^until-file .* ok' || return 1
  no_error_box
}

step_saved() {
  wait_partner '^reply SaveRecording' || return 1
  partner_said '^reply SaveRecording 1' || { gui_fail "the program did not store the recording"; cat "$PARTNER_LOG" >&2; return 1; }
  gui_wait_still 20 || true
  gui_shot saved >/dev/null
  no_error_box
}

# The partner says goodbye: the linked mode ends with it.
step_goodbye() {
  wait_partner '^note saved' || return 1
  gui_until 30 eval '! gui_find_window "\[T-Scan\]" >/dev/null' ||
    { gui_fail "the linked mode stayed after the partner left"; return 1; }
  FRAME=$(gui_wait_window '^Calyra - ') || return 1
  gui_wait_still 20 || true
  gui_shot partner-gone >/dev/null
  no_error_box
}

step_sigterm() {
  gui_stop || return 1
}

gui_step setup step_setup
gui_step start step_start
gui_step link step_link
gui_step prepare step_prepare
gui_step saved step_saved
gui_step goodbye step_goodbye
gui_step sigterm step_sigterm
gui_done
