#!/usr/bin/env bash
# The online services in the real program. The tests' report server runs
# on the loopback (HTTPS, signed by the tests' own authority, which the
# program is told to trust); the fresh home's settings name it as the
# report and usage server. The program starts in patient mode on a new
# database. Setup > Report Account Setup... takes an account number and a
# password: a wrong password is refused by the server ("Account Error")
# and the form comes back; the right one is kept. Setup > Updates... shows
# the update set-up with the usage report's consent box unticked;
# Setup > E-Mail Address... shows the e-mail settings. SIGTERM ends the
# program with exit code 0, and the password is then in its private file
# (mode 0600), never in the settings. While the server hangs, Escape and
# then the close button (Alt+F4) of the "Online Reports" progress form
# cancel the account check: the form stays until the check has ended, then
# a box says it was cancelled and the kept account is unchanged; SIGTERM
# during such a check ends the program at once.
# Screenshots go to
# test-output/gui/online/.
#
#   xsession.sh online.sh path/to/calyra-online-testing path/to/calyra-test-report-server path/to/ca.pem
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../guilib.sh
source "$here/guilib.sh"

usage='usage: online.sh path/to/calyra-online-testing path/to/calyra-test-report-server path/to/ca.pem'
gui_init online "${1:?$usage}" || exit 2
SERVER_PROGRAM=${2:?$usage}
CA_FILE=$(realpath "${3:?$usage}")
FRAME=""
SERVER_PID=""
SETTINGS="$GUI_HOME/config/calyra/user.reg"
SECRET="$GUI_HOME/config/calyra/report-account.secret"

stop_server() {
  [ -n "${SERVER_PID:-}" ] && kill -TERM "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null
  SERVER_PID=""
}
trap 'stop_server; gui_cleanup' EXIT

no_error_box() { gui_no_box 'Connection Error|Login Error|Send Error|Account Error|Database Error'; }

# Setup > Report Account Setup... (the item has no underlined letter: it is
# the sixth from the bottom of the menu).
open_account_form() {
  gui_menu "$FRAME" s Up Up Up Up Up Up Return || return 1
  gui_wait_window '^Request a Report Account Information$'
}

# Types the account into the open form and presses OK.
enter_account() {
  local form=$1 number=$2 password=$3
  gui_activate "$form" || return 1
  gui_key ctrl+a BackSpace
  gui_type "$number"
  gui_key Tab
  gui_key ctrl+a BackSpace
  gui_type "$password"
  gui_shot "account-$4" >/dev/null
  gui_key Return
}

step_server() {
  [ -f "$CA_FILE" ] || { gui_fail "no test authority at $CA_FILE"; return 1; }
  coproc SERVER { exec "$SERVER_PROGRAM" --account 40417:right-password --prices '25.00,60.00,95.00' \
    --usage-account practice:upload-password 2>"$GUI_OUT/server.log"; }
  SERVER_PID=$SERVER_PID
  local line=""
  read -r -t 30 line <&"${SERVER[0]}" || { gui_fail "the report server did not start"; return 1; }
  PORT=${line#PORT }
  [[ "$PORT" =~ ^[0-9]+$ ]] || { gui_fail "the report server said '$line'"; return 1; }
  gui_log "report server on port $PORT"
  mkdir -p "$(dirname "$SETTINGS")"
  cat >"$SETTINGS" <<REG
CALYRA REGISTRY 1
[]
[Software]
[Software\\\\Halvorstead]
[Software\\\\Halvorstead\\\\Calyra]
[Software\\\\Halvorstead\\\\Calyra\\\\Updates]
"Report Server URL"=sz:"https://localhost:$PORT"
"Usage Server URL"=sz:"https://localhost:$PORT"
REG
  chmod 600 "$SETTINGS"
  export CALYRA_TEST_TRUSTED_CA_FILE="$CA_FILE"
}

step_start() {
  gui_start_patient_mode || return 1
  gui_wait_still 20 || true
  no_error_box
}

step_wrong_password() {
  local form box
  form=$(open_account_form) || { gui_fail "Report Account Setup... opened no form"; return 1; }
  enter_account "$form" 40417 wrong-password wrong || return 1
  box=$(gui_wait_window '^Account Error$') || { gui_fail "a wrong password was not refused"; return 1; }
  gui_shot account-refused >/dev/null
  gui_activate "$box" || return 1
  gui_key Return
  gui_wait_gone '^Account Error$' || return 1
  # The form comes back for another try; it is left with Cancel.
  form=$(gui_wait_window '^Request a Report Account Information$') || { gui_fail "the form did not come back"; return 1; }
  gui_activate "$form" || return 1
  gui_key Escape
  gui_wait_gone '^Request a Report Account Information$' || return 1
  no_error_box
}

step_right_password() {
  local form
  form=$(open_account_form) || { gui_fail "Report Account Setup... opened no form"; return 1; }
  enter_account "$form" 40417 right-password right || return 1
  gui_wait_gone '^Request a Report Account Information$' || return 1
  gui_until 30 eval '! gui_find_window "^Checking" >/dev/null' || true
  gui_wait_still 10 || true
  no_error_box || return 1
  gui_shot account-kept >/dev/null
}

step_update_setup() {
  local form shot
  gui_menu "$FRAME" s u || return 1
  form=$(gui_wait_window '^Internet Update Setup$') || { gui_fail "Updates... opened no dialog"; return 1; }
  gui_wait_still 10 || true
  shot=$(gui_shot update-setup "$form") || return 1
  gui_activate "$form" || return 1
  gui_key Escape
  gui_wait_gone '^Internet Update Setup$' || return 1
}

step_email_setup() {
  local form
  gui_menu "$FRAME" s e || return 1
  form=$(gui_wait_window '^Trace E-Mail Address$') || { gui_fail "E-Mail Address... opened no form"; return 1; }
  gui_wait_still 10 || true
  gui_shot email-setup "$form" >/dev/null
  gui_activate "$form" || return 1
  gui_key Escape
  gui_wait_gone '^Trace E-Mail Address$' || return 1
}

# Checks an account while the server hangs and leaves the progress form
# with `key`: the check ends at once (the server's time-outs are far off),
# and the program tells that the check was cancelled (not that the server
# failed).
cancel_check() {
  local key=$1 form progress box
  form=$(open_account_form) || { gui_fail "Report Account Setup... opened no form"; return 1; }
  enter_account "$form" 40417 other-password "before-$key" || return 1
  progress=$(gui_wait_window '^Online Reports$') || { gui_fail "no progress form"; return 1; }
  gui_shot "checking-$key" >/dev/null
  gui_activate "$progress" || return 1
  gui_key "$key"
  # The form goes only when the check has ended, and its outcome is told
  # (the receive time-out alone would take 25 s).
  box=$(gui_wait_window '^Report Account$' 10) || { gui_shot "no-outcome-$key" >/dev/null
    gui_fail "$key did not end the check with its outcome"; return 1; }
  gui_find_window '^Online Reports$' >/dev/null && { gui_fail "the progress form is still up"; return 1; }
  gui_shot "cancelled-$key" >/dev/null
  gui_activate "$box" || return 1
  gui_key Return
  gui_wait_gone '^Report Account$' || return 1
}

step_cancel_check() {
  kill -USR1 "${SERVER_PID:-}" || { gui_fail "the server is gone"; return 1; }
  cancel_check Escape || return 1
  cancel_check alt+F4 || return 1
  no_error_box
}

step_stop() {
  # The session ends while a check waits for the hanging server: the check
  # is cancelled and the program ends well before the server's time-outs.
  local form
  form=$(open_account_form) || { gui_fail "Report Account Setup... opened no form"; return 1; }
  enter_account "$form" 40417 other-password ending || return 1
  gui_wait_window '^Online Reports$' >/dev/null || { gui_fail "no progress form"; return 1; }
  kill -TERM "$GUI_PID"
  gui_wait_exit 10 || return 1
  # The password is kept in its private file alone.
  [ -f "$SECRET" ] || { gui_fail "no password file at $SECRET"; return 1; }
  [ "$(stat -c %a "$SECRET")" = 600 ] || { gui_fail "the password file is mode $(stat -c %a "$SECRET")"; return 1; }
  grep -q right-password "$SECRET" || { gui_fail "the password file does not hold the kept password"; return 1; }
  if grep -rq 'right-password\|wrong-password' "$SETTINGS"; then
    gui_fail "a password is in the settings"
    return 1
  fi
  grep -q '40417' "$SETTINGS" || { gui_fail "the account number was not kept"; return 1; }
  grep -q 'right-password\|wrong-password' "$GUI_OUT"/program-*.log && { gui_fail "a password is in the program's output"; return 1; }
  return 0
}

gui_step server step_server
gui_step start step_start
gui_step wrong-password step_wrong_password
gui_step right-password step_right_password
gui_step update-setup step_update_setup
gui_step email-setup step_email_setup
gui_step cancel-check step_cancel_check
gui_step stop step_stop
gui_done
