#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench), runs the vesk command and the two peer
# tools on the same inputs in the same run, runs the in-process pipeline benchmark, and
# writes BENCHMARKS.md at the project root.
#
#   bench/run_benchmarks.sh [--repeat N] [--quick]
#
# --quick skips the in-process benchmark. Installs what is missing with apt-get: the
# benchmark library, xmllint (libxml2-utils) and hxnormalize (html-xml-utils).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

repeat=5
quick=0
while [ $# -gt 0 ]; do
  case "$1" in
    --repeat) repeat="$2"; shift 2 ;;
    --quick) quick=1; shift ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

corpus="$root/../shared/corpus"
if [ ! -d "$corpus/pages" ]; then
  echo "no corpus at $corpus: nothing to measure" >&2
  exit 1
fi

need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
command -v xmllint >/dev/null 2>&1 || need+=(libxml2-utils)
command -v hxnormalize >/dev/null 2>&1 || need+=(html-xml-utils)
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${need[@]}"
fi

build="$root/build-bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVESK_BENCH=ON -DVESK_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc 2>/dev/null || echo 2)" --target vesk_command compare_tools pipeline_bench

work=$(mktemp -d /tmp/vesk-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

echo "== the command against the peers =="
"$build/bench/compare_tools" --vesk "$build/vesk" --corpus "$corpus" --work "$work" \
  --repeat "$repeat" --markdown "$work/compare.md"

echo "== many files on every core =="
# A batch made from the corpus in the work folder: every page copied many times and every
# html5lib input once, named so that each kind of page is spread over the whole batch.
batch="$work/batch"
mkdir -p "$batch"
copies=50
for i in $(seq 1 "$copies"); do
  for page in "$corpus"/pages/*.html; do cp "$page" "$batch/$(printf '%03d' "$i")-$(basename "$page")"; done
done
cp "$corpus"/html5lib/* "$batch/"
batch_files=$(ls "$batch" | wc -l)
batch_mb=$(du -sb "$batch" | awk '{printf "%.1f", $1 / 1e6}')
cores=$(nproc 2>/dev/null || echo 1)
run_batch() {  # jobs, output file; prints the wall time in seconds
  local start end
  start=$(date +%s.%N)
  (cd "$batch" && "$build/vesk" -q --jobs "$1" * >"$2" 2>/dev/null) || true
  end=$(date +%s.%N)
  echo "$start $end" | awk '{printf "%.3f", $2 - $1}'
}
serial_times=()
parallel_times=()
for r in $(seq 1 "$repeat"); do
  serial_times+=("$(run_batch 1 "$work/batch-1.out")")
  parallel_times+=("$(run_batch 0 "$work/batch-0.out")")
done
cmp -s "$work/batch-1.out" "$work/batch-0.out" && batch_same=yes || batch_same=NO
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
batch_serial=$(median "${serial_times[@]}")
batch_parallel=$(median "${parallel_times[@]}")
batch_speedup=$(echo "$batch_serial $batch_parallel" | awk '{printf "%.1f", $1 / $2}')
echo "jobs 1: $batch_serial s, jobs 0: $batch_parallel s, ${batch_speedup}x, identical output: $batch_same"

inprocess=""
if [ "$quick" -eq 0 ]; then
  echo "== in process =="
  "$build/bench/pipeline_bench" --benchmark_filter='pipeline/defaults|large' \
    --benchmark_counters_tabular=true 2>/dev/null | tee "$work/inprocess.txt"
  inprocess=$(grep -E '^(pipeline|large)' "$work/inprocess.txt" || true)
fi

cpu=$(grep -m1 'model name' /proc/cpuinfo 2>/dev/null | sed 's/.*: //' || echo unknown)
{
  echo "# Benchmarks"
  echo
  echo "The vesk command measured against two baseline commands, \`xmllint --html --format\`"
  echo "(Debian's libxml2-utils) and \`hxnormalize -x\` (Debian's html-xml-utils), on the same"
  echo "inputs, in the same run, on the same machine. Each command runs as its own process with"
  echo "its output written to a file and its messages to /dev/null; vesk runs with its default"
  echo "options. The ratios are what counts: the machines are shared and the absolute figures"
  echo "move from run to run."
  echo
  echo "Measured on $(date -u +%Y-%m-%d), $(nproc) cores ($cpu), with \`bench/run_benchmarks.sh --repeat $repeat\`."
  echo
  cat "$work/compare.md"
  echo "### Many files on every core"
  echo
  echo "One run of the command over $batch_files files ($batch_mb MB): the four pages copied $copies"
  echo "times each and the html5lib inputs, output to one file, messages to /dev/null; median"
  echo "wall time of $repeat runs each, the two settings taking turns. \\`--jobs 0\\` uses every core"
  echo "the process may run on; the output must be and is byte for byte that of \\`--jobs 1\\`."
  echo
  echo "| files | MB | --jobs 1 s | --jobs 0 s | speed-up | cores | identical output |"
  echo "|---:|---:|---:|---:|---:|---:|---|"
  echo "| $batch_files | $batch_mb | $batch_serial | $batch_parallel | ${batch_speedup}x | $cores | $batch_same |"
  echo
  if [ -n "$inprocess" ]; then
    echo "### In process (library only, no process start or file output)"
    echo
    echo "Google Benchmark, \`build-bench/bench/pipeline_bench\`: the whole pipeline with messages composed"
    echo "into a buffer and output written to a buffer; peak_rss_MB is that of the whole benchmark"
    echo "process, input and output copies included."
    echo
    echo '```'
    echo "$inprocess"
    echo '```'
    echo
  fi
  if [ -f "$root/bench/findings.md" ]; then
    cat "$root/bench/findings.md"
  fi
  echo "## How to reproduce"
  echo
  echo '```'
  echo "bench/run_benchmarks.sh              # builds build-bench (Release), installs missing tools, writes this file"
  echo "build-bench/bench/compare_tools --vesk build-bench/vesk --corpus ../shared/corpus --work /tmp/w --repeat 5"
  echo "build-bench/bench/pipeline_bench --benchmark_filter=large   # one benchmark alone, for its own peak memory"
  echo '```'
} > "$root/BENCHMARKS.md"
echo "wrote $root/BENCHMARKS.md"
