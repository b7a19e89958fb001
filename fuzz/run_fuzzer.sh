#!/usr/bin/env bash
# Runs a fuzz target (the pipeline's or the stability one's) for a bounded time, seeded from
# the shared corpus, and fails on any crash, leak, time-out, memory blow-up, sanitizer report
# or output that changes on a second run. What it finds is left in the artifact folder (its
# path is printed), one file per finding, for a regression case; `tools/reduce_unstable.py`
# cuts a finding of the stability target down to a small document.
#
#   fuzz/run_fuzzer.sh FUZZER [SECONDS] [WORKERS]
set -euo pipefail

fuzzer=$1
seconds=${2:-120}
workers=${3:-4}
root=$(cd "$(dirname "$0")/.." && pwd)

work=$(mktemp -d /tmp/vesk-fuzz-XXXXXX)
mkdir -p "$work/corpus" "$work/artifacts"
seeds=()
for dir in "$root/../shared/corpus/pages" "$root/../shared/corpus/html5lib" "$root/../shared/corpus/docs"; do
  [ -d "$dir" ] && seeds+=("$dir")
done
if [ ${#seeds[@]} -eq 0 ]; then
  echo "no corpus to seed from; fuzzing from nothing" >&2
fi

# Sanitizer reports end the input (halt_on_error), so libFuzzer counts them as crashes; a
# leak at the end of an input is one too. Time-outs and memory blow-ups are findings, not
# things to skip.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
status=0
"$fuzzer" -fork="$workers" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0 \
  -max_total_time="$seconds" -max_len=65536 -timeout=30 -rss_limit_mb=2048 \
  -artifact_prefix="$work/artifacts/" -print_final_stats=1 \
  "$work/corpus" "${seeds[@]}" >"$work/log.txt" 2>&1 || status=$?

findings=$(find "$work/artifacts" -type f | wc -l)
grep -E '^#[0-9]+: cov' "$work/log.txt" | tail -1 || true
if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ] || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:' "$work/log.txt"; then
  echo "fuzzing found a fault (exit status $status, $findings finding(s)); log and inputs in $work" >&2
  # The first report with its stack, then the inputs that caused the findings.
  grep -nE 'ERROR:|runtime error:|SUMMARY:|^    #[0-9]+ ' "$work/log.txt" | head -40 >&2 || true
  # Under -fork the workers' reports stay in their own logs: replaying the first finding
  # shows what it is (the options, where the document starts, the line where the runs part).
  first=$(find "$work/artifacts" -type f | sort | head -1)
  if [ -n "$first" ]; then
    "$fuzzer" "$first" 2>&1 | grep -m1 -A4 -E 'second run changes|could not be read back' >&2 || true
  fi
  ls -l "$work/artifacts" | head -20 >&2
  exit 1
fi
echo "fuzzing for ${seconds} s with $workers workers found nothing"
rm -rf "$work"
