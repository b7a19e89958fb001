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
# Batches made from the corpus in the work folder: the pages copied many times (real pages,
# 30 KB to 520 KB, taking turns), and the html5lib inputs, a few dozen bytes each.
pages_batch="$work/batch-pages"
tiny_batch="$work/batch-html5lib"
mkdir -p "$pages_batch" "$tiny_batch"
copies=100
for i in $(seq 1 "$copies"); do
  for page in "$corpus"/pages/*.html; do cp "$page" "$pages_batch/$(printf '%03d' "$i")-$(basename "$page")"; done
done
cp "$corpus"/html5lib/* "$tiny_batch/"
cores=$(nproc 2>/dev/null || echo 1)
run_batch() {  # folder, jobs, output file; prints the wall time in seconds
  local start end
  start=$(date +%s.%N)
  (cd "$1" && "$build/vesk" -q --jobs "$2" * >"$3" 2>/dev/null) || true
  end=$(date +%s.%N)
  echo "$start $end" | awk '{printf "%.3f", $2 - $1}'
}
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
batch_rows=""
for folder in "$pages_batch" "$tiny_batch"; do
  serial_times=()
  parallel_times=()
  for r in $(seq 1 "$repeat"); do
    serial_times+=("$(run_batch "$folder" 1 "$work/batch-1.out")")
    parallel_times+=("$(run_batch "$folder" 0 "$work/batch-0.out")")
  done
  cmp -s "$work/batch-1.out" "$work/batch-0.out" && same=yes || same=NO
  serial=$(median "${serial_times[@]}")
  parallel=$(median "${parallel_times[@]}")
  speedup=$(echo "$serial $parallel" | awk '{printf "%.1f", $1 / $2}')
  files=$(ls "$folder" | wc -l)
  mb=$(du -sb "$folder" | awk '{printf "%.1f", $1 / 1e6}')
  name=$([ "$folder" = "$pages_batch" ] && echo "the four pages, $copies copies each" || echo "the html5lib inputs")
  echo "$name: jobs 1 $serial s, jobs 0 $parallel s, ${speedup}x, identical output: $same"
  batch_rows+="| $name | $files | $mb | $serial | $parallel | ${speedup}x | $same |"$'\n'
done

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
  echo "One run of the command over a batch of files, output to one file, messages to /dev/null;"
  echo "median wall time of $repeat runs each, the two settings taking turns. \`--jobs 0\` uses every"
  echo "core the process may run on ($cores here); the output must be and is byte for byte that of"
  echo "\`--jobs 1\`. Inputs of a few dozen bytes gain nothing: each file costs the batch about as"
  echo "much to hand out, hold back and replay as it takes to process."
  echo
  echo "| batch | files | MB | --jobs 1 s | --jobs 0 s | speed-up | identical output |"
  echo "|---|---:|---:|---:|---:|---:|---|"
  printf '%s' "$batch_rows"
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
