#!/usr/bin/env bash
# Runs the web interface's unit tests (Vitest) and the browser tests (node's test runner with
# Chromium against the built executable of the given build folder) and prints their counts.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build-asan}" && pwd)
logs="$build/web-test-logs"
mkdir -p "$logs"

cd "$root/web"
npx vitest run --reporter=default > "$logs/vitest.log" 2>&1
unit_rc=$?
cat "$logs/vitest.log"
unit_line=$(sed 's/\x1b\[[0-9;]*m//g' "$logs/vitest.log" | grep -E '^ *Tests ' | tail -1 | sed 's/^ *//')

ZENTAVORO_EXE="$build/zentavoro" ZENTAVORO_SCREENSHOTS="$build/e2e-screenshots" \
  node --test --test-concurrency=1 --test-reporter=spec "$root/e2e/" > "$logs/e2e.log" 2>&1
e2e_rc=$?
cat "$logs/e2e.log"
pass=$(grep -E '^ℹ pass ' "$logs/e2e.log" | awk '{print $3}')
fail=$(grep -E '^ℹ fail ' "$logs/e2e.log" | awk '{print $3}')

echo "web unit tests: ${unit_line:-no result}"
echo "browser tests: ${pass:-0} passed, ${fail:-?} failed (screenshots in $build/e2e-screenshots)"
[ $unit_rc -eq 0 ] && [ $e2e_rc -eq 0 ]
