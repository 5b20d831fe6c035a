#!/usr/bin/env bash
# Every gl, glu and OSMesa function that our libraries, the program and GLU
# call must be one of the forwarders of the OpenGL layer: a call to any
# other one would bind to whatever GL library the process happens to load
# and draw nothing into our contexts.
#
#   entry_points_cover_calls.sh path/to/libclyplatform_ogl.so caller...
set -euo pipefail
layer=${1:?usage: entry_points_cover_calls.sh layer caller...}
shift
pattern='^(gl[A-Z]|glu[A-Z]|OSMesa)'
forwarded=$(nm -D --defined-only "$layer" | awk '{print $3}' | grep -E "$pattern" | sort -u)
[ -n "$forwarded" ] || { echo "no forwarders in $layer"; exit 1; }
missing=0
for caller in "$@"; do
  [ -e "$caller" ] || continue
  for symbol in $(nm -D --undefined-only "$caller" | awk '{print $2}' | sed 's/@.*//' | grep -E "$pattern" | sort -u); do
    if ! grep -qx "$symbol" <<<"$forwarded"; then
      echo "$caller calls $symbol, which the OpenGL layer does not forward"
      missing=1
    fi
  done
done
exit $missing
