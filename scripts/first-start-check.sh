#!/usr/bin/env bash
# Starts the program that the run command built, as the run command starts it
# (offscreen, through its launcher build/bin/Calyra), twice on a fresh home
# folder, and checks what a new user meets:
#   1. the first start creates the patient database and connects to it (the
#      practice software's query socket answers, which it does only while a
#      database is connected);
#   2. SIGTERM ends it with exit code 0, and the settings file is written;
#   3. the second start opens the same database again (the socket answers
#      again), and SIGTERM ends it with exit code 0.
#
#   scripts/first-start-check.sh [BUILD_FOLDER]    (default: build)
#
# Exits 0 when all holds; otherwise says what did not and shows the
# program's output.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program="$build/bin/Calyra"
limit=${CALYRA_FIRST_START_SECONDS:-120}
[ -x "$program" ] || { echo "first start: $program is not built" >&2; exit 2; }
command -v python3 >/dev/null || { echo "first start: python3 is not installed" >&2; exit 2; }

home=$(mktemp -d "${TMPDIR:-/tmp}/calyra-first-start.XXXXXX")
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -rf "$home"
}
trap cleanup EXIT
mkdir -p "$home/config" "$home/data" "$home/runtime"
chmod 700 "$home/runtime"
socket="$home/runtime/calyra/query-CALYRA"
settings="$home/config/calyra/user.reg"
database="$home/data/calyra/Database"
log="$home/program.log"

fail() {
  echo "first start: FAILED: $*" >&2
  echo "--- program output ---" >&2
  cat "$log" >&2 || true
  exit 1
}

start() {
  HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen CALYRA_AUDIO=silent \
    "$program" >>"$log" 2>&1 </dev/null &
  pid=$!
}

# Asks the query socket for the patient list; succeeds when an answer frame
# comes back (a query while no database is connected closes unanswered).
answers() {
  [ -S "$socket" ] || return 1
  python3 - "$socket" <<'EOF'
import socket, struct, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.settimeout(10)
s.connect(sys.argv[1])
record = struct.pack("<HHIH", 9275, 1, 0, 0).ljust(124, b"\0")
s.sendall(struct.pack("<I", len(record)) + record)
def take(n):
    data = b""
    while len(data) < n:
        chunk = s.recv(n - len(data))
        if not chunk:
            sys.exit(1)
        data += chunk
    return data
(length,) = struct.unpack("<I", take(4))
take(length)
EOF
}

wait_connected() {
  local end=$((SECONDS + limit))
  until answers 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || fail "$1: the program ended before its database was connected"
    [ "$SECONDS" -lt "$end" ] || fail "$1: no database connected within ${limit} s"
    sleep 0.5
  done
}

stop() {
  kill -TERM "$pid"
  local status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "$1: SIGTERM ended the program with exit code $status"
}

start
wait_connected "first start"
ls "$database"/*.FDB >/dev/null 2>&1 || ls "$database"/*.fdb >/dev/null 2>&1 ||
  fail "first start: no database in $database"
stop "first start"
[ -s "$settings" ] || fail "first start: no settings written to $settings"
echo "first start: database created and connected; SIGTERM ended it with exit code 0; settings written"

start
wait_connected "second start"
stop "second start"
echo "second start: the database opened again; SIGTERM ended it with exit code 0"
