#!/usr/bin/env bash
# Time from exec to the "listening" line of `tavorin serve`, on a database that
# is already migrated (the first run migrates it and is not counted).
set -euo pipefail
bin="${1:-$(dirname "$0")/../build/tavorin}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
run_once() {
  local start end
  start=$(date +%s%N)
  coproc SERVE { exec "$bin" serve --data-dir "$dir/data" --port 0 --token-file "$dir/token" 2>/dev/null; }
  read -r line <&"${SERVE[0]}"
  end=$(date +%s%N)
  kill "$SERVE_PID"; wait "$SERVE_PID" 2>/dev/null || true
  echo $(( (end - start) / 1000000 ))
}
run_once >/dev/null
times=()
for _ in $(seq 1 10); do times+=("$(run_once)"); done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "exec to listening line, migrated database: median ${sorted[5]} ms (runs: ${times[*]})"
