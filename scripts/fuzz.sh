#!/bin/sh
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) and runs each for a set
# time, all at once, each on one core:
#   scripts/fuzz.sh [seconds per target] [target ...]     (default: 600 s, every target)
# Each target grows a working corpus in build/fuzz/corpus/<target>, seeded from the kept cases in
# tests/fuzz/corpus/<target>; crashes land in build/fuzz/findings/<target>/, and each run's log
# (with its executions) in build/fuzz/logs/<target>.log. Keep every finding as a case of
# tests/fuzz/corpus/<target>/ once it is fixed: the test command replays those.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-600}
[ $# -gt 0 ] && shift
targets=${*:-"first_value compact read_body fill_page names version_id docx xml_text http_head"}

scripts/setup.sh --fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"

out=build/fuzz
for t in $targets; do
  mkdir -p "$out/corpus/$t" "$out/findings/$t" "$out/logs"
  cp -n tests/fuzz/corpus/"$t"/* "$out/corpus/$t/" 2>/dev/null || true
  "$out/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$out/findings/$t/" "$out/corpus/$t" \
    >"$out/logs/$t.log" 2>&1 &
done
status=0
wait || status=$?
for t in $targets; do
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/logs/$t.log" | grep -o '[0-9]*$' || echo '?')
  found=$(ls "$out/findings/$t" | wc -l)
  echo "$t: $runs executions, $found findings"
done
exit $status
