#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench), runs the vesk command and the two peer
# tools on the same inputs in the same run, runs the in-process pipeline benchmark, and
# writes BENCHMARKS.md at the project root.
#
#   bench/run_benchmarks.sh [--repeat N] [--quick] [--no-validate]
#
# --quick skips the in-process benchmark; --no-validate skips checking the outputs with the
# Nu Html Checker (bench/validate.sh). Installs what is missing with apt-get: the benchmark
# library, xmllint (libxml2-utils), hxnormalize (html-xml-utils) and html5lib for the
# system's Python (python3-html5lib, for tools/compare_trees.py); validate.sh installs what
# it needs itself.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

repeat=5
quick=0
validate=1
while [ $# -gt 0 ]; do
  case "$1" in
    --repeat) repeat="$2"; shift 2 ;;
    --quick) quick=1; shift ;;
    --no-validate) validate=0; shift ;;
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
/usr/bin/python3 -c "import html5lib" >/dev/null 2>&1 || need+=(python3-html5lib)
source "$root/bench/install_missing.sh"
install_missing "${need[@]}"

build="$root/build-bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVESK_BENCH=ON -DVESK_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc 2>/dev/null || echo 2)" --target vesk_command compare_tools pipeline_bench

work=$(mktemp -d /tmp/vesk-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

echo "== the command against the peers =="
# Besides the pages: two documents of 20 MB that declare legacy single-byte encodings, one
# read by the table of a declared encoding (windows-1256), one by a built-in decoder.
python3 "$root/bench/make_legacy_documents.py" "$corpus/pages" "$work/legacy" 20 >/dev/null
"$build/bench/compare_tools" --vesk "$build/vesk" --corpus "$corpus" --work "$work" \
  --repeat "$repeat" --markdown "$work/compare.md" \
  --input "$work/legacy/windows-1256.html" --input "$work/legacy/iso-8859-1.html"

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

if [ "$validate" -eq 1 ]; then
  echo "== valid output =="
  "$root/bench/validate.sh" --vesk "$build/vesk" --also "-clean" --markdown "$work/validate.md"
fi

inprocess=""
if [ "$quick" -eq 0 ]; then
  echo "== in process =="
  "$build/bench/pipeline_bench" --benchmark_filter='pipeline/defaults|large/' \
    --benchmark_counters_tabular=true 2>/dev/null | tee "$work/inprocess.txt"
  inprocess=$(grep -E '^(pipeline|large)' "$work/inprocess.txt" || true)
fi

# Two in-process benchmarks run in turns for $repeat rounds, each the best CPU time of its
# rounds (a shared machine makes single runs wander by a tenth): sets best_first and
# best_second, empty for a benchmark that gave no time.
best_in_turns() {
  best_first=""
  best_second=""
  local name ms
  for _ in $(seq "$repeat"); do
    for name in "$1" "$2"; do
      ms=$("$build/bench/pipeline_bench" --benchmark_filter="^$name/" 2>/dev/null |
        awk -v n="$name/" 'index($1, n) == 1 { print $4 }')
      [ -n "$ms" ] || continue
      if [ "$name" = "$1" ]; then
        best_first=$(awk -v a="$ms" -v b="$best_first" 'BEGIN { print (b == "" || a < b) ? a : b }')
      else
        best_second=$(awk -v a="$ms" -v b="$best_second" 'BEGIN { print (b == "" || a < b) ? a : b }')
      fi
    done
  done
}

cleaning=""
if [ "$quick" -eq 0 ]; then
  echo "== cleaning =="
  # The 40 MB document with default options and with clean.
  best_in_turns large large_clean
  best_default=$best_first
  best_clean=$best_second
  if [ -n "$best_default" ] && [ -n "$best_clean" ]; then
    ratio=$(awk -v c="$best_clean" -v d="$best_default" 'BEGIN { printf "%.2f", c / d }')
    reached=$(awk -v r="$ratio" 'BEGIN { print (r <= 1.25) ? "yes" : "no" }')
    echo "default $best_default ms, clean $best_clean ms, ratio $ratio"
    cleaning="| options | CPU ms | relative |
|---|---:|---:|
| defaults | $best_default | 1.00 |
| \`clean\` | $best_clean | $ratio |

Goal: \`clean\` costs at most 25% more than the default run (a ratio of at most 1.25): $reached."
  fi
fi

accessibility=""
if [ "$quick" -eq 0 ]; then
  echo "== accessibility checks =="
  # The 40 MB document with default options and with every accessibility check.
  best_in_turns large large_access
  best_default=$best_first
  best_access=$best_second
  # The documents built against the checks, at a tenth of their size and at full size: the
  # median CPU time of the repetitions, and the instructions of one run of the pipeline
  # (callgrind, when it is there), which a shared machine does not disturb.
  absurd=""
  for k in 0 1; do
    for d in 10 1; do
      ms=$("$build/bench/pipeline_bench" --benchmark_filter="^access_absurd/$k/$d/" \
        --benchmark_repetitions="$repeat" --benchmark_report_aggregates_only=true 2>/dev/null |
        awk '$1 ~ /_median$/ { print $4 }')
      ins="-"
      if command -v valgrind >/dev/null 2>&1; then
        ins=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null --toggle-collect='*runPipeline*' \
          "$build/bench/pipeline_bench" --benchmark_filter="^access_absurd/$k/$d/" 2>&1 >/dev/null |
          awk '/Collected/ { print $4 }' || true)
      fi
      absurd="$absurd$k $d ${ms:--} ${ins:--}
"
    done
  done
  # Instructions of the command over the pages and over the 40 MB document (the pages
  # concatenated in the in-process benchmark's order until it is that long).
  instructions=""
  if command -v valgrind >/dev/null 2>&1; then
    count() {
      valgrind --tool=callgrind --callgrind-out-file=/dev/null "$build/vesk" -q "$@" \
        2>&1 >/dev/null | awk '/Collected/ { print $4 }' || true
    }
    large_file="$work/large40.html"
    : > "$large_file"
    while [ "$(stat -c %s "$large_file")" -lt 40000000 ]; do
      for page in wikipedia.html bbc.html baidu.html hacker_news.html; do cat "$corpus/pages/$page" >> "$large_file"; done
    done
    for what in pages large; do
      if [ "$what" = pages ]; then files=("$corpus"/pages/*.html); label="the four pages"; else files=("$large_file"); label="the 40 MB document"; fi
      plain=$(count "${files[@]}")
      checked=$(count -access 3 "${files[@]}")
      if [ -n "$plain" ] && [ -n "$checked" ]; then
        instructions="$instructions| $label | $plain | $checked | $(awk -v c="$checked" -v d="$plain" 'BEGIN { printf "%.2f", c / d }') |
"
      fi
    done
    rm -f "$large_file"
  fi
  if [ -n "$best_default" ] && [ -n "$best_access" ]; then
    ratio=$(awk -v c="$best_access" -v d="$best_default" 'BEGIN { printf "%.2f", c / d }')
    echo "default $best_default ms, -access 3 $best_access ms, ratio $ratio"
    accessibility="| options | CPU ms | relative |
|---|---:|---:|
| defaults | $best_default | 1.00 |
| \`accessibility-check: 3\` | $best_access | $ratio |
"
    if [ -n "$absurd" ]; then
      accessibility="$accessibility
Documents built against the checks, with \`accessibility-check: 3\`, at a tenth of their size and at full size
(the whole pipeline: median CPU ms of $repeat runs, and the instructions of one run counted by callgrind);
for work in proportion to size the ratios are near 10.

| input | ms at a tenth | ms | ratio | instructions at a tenth | instructions | ratio |
|---|---:|---:|---:|---:|---:|---:|
$(echo "$absurd" | awk 'NF == 4 { k = $1; if ($2 == 10) { tm[k] = $3; ti[k] = $4 } else { fm[k] = $3; fi[k] = $4 } }
  END {
    names[0] = "10,000 rows of 100 cells (a tenth: 1,000 rows)"
    names[1] = "100,000 links and a map of 100,000 areas (a tenth: 10,000 of each)"
    for (k = 0; k <= 1; ++k) {
      if (!(k in fm)) continue
      r1 = (tm[k] + 0 > 0) ? sprintf("%.1f", fm[k] / tm[k]) : "-"
      r2 = (ti[k] + 0 > 0) ? sprintf("%.1f", fi[k] / ti[k]) : "-"
      printf "| %s | %s | %s | %s | %s | %s | %s |\n", names[k], tm[k], fm[k], r1, ti[k], fi[k], r2
    }
  }')"
    fi
    if [ -n "$instructions" ]; then
      accessibility="$accessibility

Instructions of the command (callgrind), which a shared machine does not disturb:

| input | default options | \`-access 3\` | relative |
|---|---:|---:|---:|
$instructions"
    fi
  fi
fi

word=""
if [ "$quick" -eq 0 ]; then
  echo "== Word 2000 cleanup =="
  # The sample letter's body repeated to 2 and 20 MB, with default options and with
  # word-2000; each the best CPU time of the rounds, as above.
  declare -A best_word=()
  for _ in $(seq "$repeat"); do
    while read -r name ms; do
      old=${best_word[$name]:-}
      best_word[$name]=$(awk -v a="$ms" -v b="$old" 'BEGIN { print (b == "" || a < b) ? a : b }')
    done < <("$build/bench/pipeline_bench" --benchmark_filter='^wordLetters/' 2>/dev/null |
      awk 'index($1, "wordLetters/") == 1 { split($1, p, "/"); print p[2] "/" p[3], $4 }')
  done
  plain_small=${best_word[defaults/2]:-}
  plain_big=${best_word[defaults/20]:-}
  small=${best_word[word2000/2]:-}
  big=${best_word[word2000/20]:-}
  if [ -n "$plain_small" ] && [ -n "$plain_big" ] && [ -n "$small" ] && [ -n "$big" ]; then
    ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }
    mbs() { awk -v ms="$1" 'BEGIN { printf "%.1f", 20 / (ms / 1000) }'; }
    plain_scale=$(ratio "$plain_big" "$plain_small")
    scale=$(ratio "$big" "$small")
    cost=$(awk -v a="$big" -v b="$plain_big" 'BEGIN { printf "%.2f", a / b }')
    reached=$(awk -v w="$scale" -v d="$plain_scale" 'BEGIN { print (w <= 1.15 * d) ? "yes" : "no" }')
    echo "defaults $plain_small / $plain_big ms (x$plain_scale), word-2000 $small / $big ms (x$scale)"
    word="| options | 2 MB, CPU ms | 20 MB, CPU ms | 20 MB / 2 MB | 20 MB, MB/s | relative at 20 MB |
|---|---:|---:|---:|---:|---:|
| defaults | $plain_small | $plain_big | $plain_scale | $(mbs "$plain_big") | 1.00 |
| \`word-2000\` | $small | $big | $scale | $(mbs "$big") | $cost |

Time in proportion to size: with \`word-2000\` the 20 MB document takes $scale times as long as the 2 MB one, against $plain_scale times for the default run, whose steps are all linear (10 is proportional; the larger tree fits the caches less well). Goal, at most 15% above the default run's growth: $reached."
  fi
fi

echo "== text and attributes kept =="
# Every page read before and after each tool by Python's html.parser: the words of visible
# text and the attributes the output no longer has.
fidelity=""
if python3 "$root/tools/compare_text.py" --vesk "$build/vesk" --corpus "$corpus/pages" --details 0 \
  --markdown "$work/fidelity.md"; then
  fidelity=$(cat "$work/fidelity.md")
fi

echo "== the same page to a browser =="
# Each corpus document and each tool's output read by html5lib, compared as trees.
trees=""
if /usr/bin/python3 "$root/tools/compare_trees.py" --vesk "$build/vesk" --markdown "$work/trees.md"; then
  trees=$(cat "$work/trees.md")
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

  if [ -f "$work/validate.md" ]; then
    cat "$work/validate.md"
  fi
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
  if [ -n "$cleaning" ]; then
    echo "### Cleaning"
    echo
    echo "The 40 MB document through the whole pipeline in process with default options and with"
    echo "\`clean\` (\`pipeline_bench\`, benchmarks \`large\` and \`large_clean\`, run in turns; the best CPU"
    echo "time of $repeat rounds each)."
    echo
    echo "$cleaning"
    echo
  fi
  if [ -n "$accessibility" ]; then
    echo "### Accessibility checks"
    echo
    echo "The 40 MB document through the whole pipeline in process with default options and with every"
    echo "accessibility check (\`pipeline_bench\`, benchmarks \`large\` and \`large_access\`, run in turns; the"
    echo "best CPU time of $repeat rounds each)."
    echo
    echo "$accessibility"
    echo
  fi
  if [ -n "$word" ]; then
    echo "### Word 2000 cleanup"
    echo
    echo "The sample letter of the end-to-end case \`office-word2000-letter\` (headings, two lists, a"
    echo "table, a code block), its body repeated to 2 and 20 MB, through the whole pipeline in process"
    echo "with default options and with \`word-2000\` (\`pipeline_bench\`, benchmarks \`wordLetters\`;"
    echo "the best CPU time of $repeat rounds each)."
    echo
    echo "$word"
    echo
  fi
  if [ -n "$fidelity" ]; then
    echo "### Text and attributes kept"
    echo
    echo "\`tools/compare_text.py\` reads every page and each tool's output with Python's html.parser"
    echo "(a parser independent of ours) and counts the words of visible text (outside script,"
    echo "style and comments) and the attributes (element, name and value; white space in the value"
    echo "normalised, colours compared without case and URLs without their escapes) that the output no"
    echo "longer has. For vesk, run with \`--force-output yes\`, a loss"
    echo "counts as reported when one of its messages names the attribute with its value or element,"
    echo "or quotes the text of the word."
    echo
    echo "$fidelity"
    echo
  fi
  if [ -n "$trees" ]; then
    echo "### The same page to a browser"
    echo
    echo "\`tools/compare_trees.py\` reads each corpus document and each tool's output with html5lib"
    echo "(Debian's python3-html5lib), a parser that follows the browsers' algorithm and is independent"
    echo "of ours, and compares the two trees apart from white space a browser does not show and the"
    echo "changes vesk makes on purpose (an inferred title, pruned empty elements, an id beside a name,"
    echo "normalised attribute values, the charset declaration; the script's description lists them)."
    echo "A changed document counts as reported when each difference names an element or text that"
    echo "one of vesk's messages names."
    echo
    echo "$trees"
    echo
  fi
  if [ -f "$root/bench/findings.md" ]; then
    cat "$root/bench/findings.md"
  fi
  echo "## How to reproduce"
  echo
  echo '```'
  echo "bench/run_benchmarks.sh              # builds build-bench (Release), installs missing tools, writes this file"
  echo "bench/validate.sh                    # the Nu Html Checker table alone (vesk from build/vesk)"
  echo "build-bench/bench/compare_tools --vesk build-bench/vesk --corpus ../shared/corpus --work /tmp/w --repeat 5"
  echo "bench/make_legacy_documents.py ../shared/corpus/pages /tmp/legacy 20   # the two documents in legacy encodings (--input FILE above)"
  echo "build-bench/bench/pipeline_bench --benchmark_filter=large   # one benchmark alone, for its own peak memory"
  echo "build-bench/bench/pipeline_bench --benchmark_filter=wordLetters   # the Word 2000 cleanup, 2 and 20 MB"
  echo "tools/compare_text.py --vesk build-bench/vesk            # text and attributes kept, per tool"
  echo "/usr/bin/python3 tools/compare_trees.py --vesk build-bench/vesk --details 3   # the trees a browser builds"
  echo 'valgrind --tool=callgrind --callgrind-out-file=/dev/null build-bench/vesk FILE >/dev/null   # instructions ("Collected")'
  echo '```'
  # The WebAssembly build and the JavaScript package (bindings/js/bench/throughput.mjs).
  if [ -f "$root/bindings/js/bench/results.md" ]; then
    echo
    cat "$root/bindings/js/bench/results.md"
  fi
} > "$root/BENCHMARKS.md"
echo "wrote $root/BENCHMARKS.md"
