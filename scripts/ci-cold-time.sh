#!/usr/bin/env bash
# Measures the test command as CI meets it on the smallest machine: a fresh
# clone of the committed HEAD, an empty compiler cache and two cores (the
# cores named by the first argument, "0,1" by default; `nproc` inside then
# says 2, so the build and the tests run two jobs at a time). The packages
# must be installed already (./scripts/install-deps.sh), as on a machine
# that ran the test command before.
#
#   scripts/ci-cold-time.sh [cores] [log file]
#
# Prints the time of each stage and the whole; the run's output goes to the
# log file (default: ci-cold-time.log in the working folder). The clone is
# removed afterwards. Exits with the test command's exit code.
set -uo pipefail
cores=${1:-0,1}
log=$(realpath -m "${2:-ci-cold-time.log}")
root=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)

work=$(mktemp -d "${TMPDIR:-/tmp}/calyra-ci-cold.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Some tests start the built programs as another user, who must reach them.
chmod 755 "$work"
git clone -q --no-hardlinks "$root" "$work/calyra"
echo "Cold run of $(git -C "$work/calyra" rev-parse --short HEAD) on cores $cores; output in $log"

start=$(date +%s)
(cd "$work/calyra" && CI=true CCACHE_DISABLE=1 taskset -c "$cores" bash .ci/run) >"$log" 2>&1 </dev/null
status=$?
end=$(date +%s)

# The test command notes when each stage ends ("== <stage> done after <s> s").
grep '^== ' "$log" || true
printf 'Whole run: %d s (%d min %d s), exit code %d\n' $((end - start)) $(((end - start) / 60)) $(((end - start) % 60)) "$status"
exit "$status"
