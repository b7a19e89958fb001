#!/usr/bin/env bash
# Runs the Nu Html Checker over the pages of the shared corpus as they are and as three
# tools write them back: vesk with its default options, `xmllint --html --format` and
# `hxnormalize -x`. Prints the markup errors per tool and page; the errors inside a page's
# own style sheets (texts beginning "CSS:" or "Style rule") are counted apart, since no
# markup repair touches them. A second table counts, per tool, the errors of the document's
# structure (stray and unclosed tags, misnesting, forbidden characters), the URLs the
# checker rejects and the obsolete markup.
#
#   bench/validate.sh [--vesk PATH] [--options "OPTIONS"] [--also "OPTIONS"] [--markdown FILE] [--details DIR]
#
# --vesk names the command to check (default build/vesk); --options gives it options beyond
# the defaults (for instance "--clean yes"); --also checks a second vesk run under these
# options in the same checker run (a column of its own); --markdown also writes the tables
# as a BENCHMARKS.md section; --details keeps every output and the checker's messages.
# Installs what is missing: Java and the two peer tools with apt-get, the checker with npm
# (the vnu-jar package at a fixed version, into bench/.vnu, which git ignores; its install
# script is not run, and the jar must have the checksum recorded below before it runs).
# VNU_JAR names a vnu.jar of your own to use instead.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

vesk="$root/build/vesk"
options=""
also=""
markdown=""
details=""
while [ $# -gt 0 ]; do
  case "$1" in
    --vesk) vesk="$2"; shift 2 ;;
    --options) options="$2"; shift 2 ;;
    --also) also="$2"; shift 2 ;;
    --markdown) markdown="$2"; shift 2 ;;
    --details) details="$2"; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

corpus="$root/../shared/corpus/pages"
if [ ! -d "$corpus" ]; then
  echo "no corpus at $corpus: nothing to check" >&2
  exit 1
fi
if [ ! -x "$vesk" ]; then
  echo "no vesk command at $vesk: build it first (cmake --build build) or name it with --vesk" >&2
  exit 1
fi

need=()
command -v java >/dev/null 2>&1 || need+=(default-jre-headless)
command -v xmllint >/dev/null 2>&1 || need+=(libxml2-utils)
command -v hxnormalize >/dev/null 2>&1 || need+=(html-xml-utils)
command -v python3 >/dev/null 2>&1 || need+=(python3)
source "$root/bench/install_missing.sh"
install_missing "${need[@]}"

vnu_version=26.10.12
vnu_sha256=fce588daa21269fc0ab1090da7e28a4455ca785fd460ca9c754f1351c129f138
jar="${VNU_JAR:-$root/bench/.vnu/node_modules/vnu-jar/build/dist/vnu.jar}"
if [ -z "${VNU_JAR:-}" ] && [ ! -f "$jar" ]; then
  if ! command -v npm >/dev/null 2>&1; then
    echo "the Nu Html Checker is missing: install npm (apt-get install npm) or set VNU_JAR to a vnu.jar" >&2
    exit 1
  fi
  echo "installing the Nu Html Checker (npm package vnu-jar $vnu_version) into bench/.vnu"
  mkdir -p "$root/bench/.vnu"
  # The package's install script only fetches a Java runtime, which Debian's provides.
  (cd "$root/bench/.vnu" && npm install --no-save --ignore-scripts "vnu-jar@$vnu_version" >/dev/null)
  if [ ! -f "$jar" ]; then
    echo "npm installed vnu-jar but $jar is not there" >&2
    exit 1
  fi
fi
if [ -z "${VNU_JAR:-}" ] && [ "$(sha256sum "$jar" | cut -d' ' -f1)" != "$vnu_sha256" ]; then
  echo "$jar is not the vnu.jar of vnu-jar $vnu_version (its checksum differs): not running it" >&2
  exit 1
fi
if [ ! -f "$jar" ]; then
  echo "no vnu.jar at $jar" >&2
  exit 1
fi

work=$(mktemp -d /tmp/vesk-validate-XXXXXX)
trap 'rm -rf "$work"' EXIT

tools=(input vesk)
[ -n "$also" ] && tools+=(vesk-also)
tools+=(xmllint hxnormalize)
for tool in "${tools[@]}"; do mkdir -p "$work/$tool"; done
for page in "$corpus"/*.html; do
  name=$(basename "$page")
  cp "$page" "$work/input/$name"
  # A page with warnings exits with 1, one with errors with 2 and is not written; either
  # way the checker sees what the tool wrote.
  # shellcheck disable=SC2086 # the options are words
  "$vesk" $options "$page" > "$work/vesk/$name" 2> "$work/vesk/$name.messages" || true
  if [ -n "$also" ]; then
    # shellcheck disable=SC2086
    "$vesk" $also "$page" > "$work/vesk-also/$name" 2> "$work/vesk-also/$name.messages" || true
  fi
  xmllint --html --format "$page" > "$work/xmllint/$name" 2>/dev/null || true
  hxnormalize -x "$page" > "$work/hxnormalize/$name" 2>/dev/null || true
done

# One checker run for all files: the Java start costs more than the checking.
java -jar "$jar" --errors-only --format json "$work"/*/*.html > "$work/nu.json" 2>&1 || true

python3 - "$work" "$markdown" "$options" "$also" "${tools[@]}" <<'EOF'
import json, os, re, sys
work, markdown, options, also, tools = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:]
with open(os.path.join(work, "nu.json"), encoding="utf-8") as f:
    text = f.read()
# The checker writes one JSON object; anything before it (Java warnings) is not ours.
report = json.loads(text[text.index("{"):])
pages = sorted(n for n in os.listdir(os.path.join(work, "input")) if n.endswith(".html"))
markup = {(t, p): 0 for t in tools for p in pages}
style = dict(markup)
# The kinds of the second table, each a pattern of the checker's texts.
KINDS = [
    ("stray tags", r"^Stray (start|end) tag|^Stray doctype"),
    ("unclosed elements", r"^Unclosed element|seen,? but there were (open|unclosed) elements|"
                          r"^End of file seen and there were open elements"),
    ("misnesting", r"violates nesting rules|an element of the same type was already open|"
                   r"element in scope but a|^Heading cannot be a child of another heading|"
                   r"^Start tag .* seen in .*table|^Table cell was implicitly closed"),
    ("forbidden characters", r"^Forbidden code point|^A numeric character reference expanded to|"
                             r"^Character reference (expands|outside)|^Saw U\+0000|^Saw a noncharacter|"
                             r"control character"),
    ("URLs", r"^Bad value .* for attribute “(href|src|action|formaction|cite|data|poster|background|"
             r"longdesc|usemap|codebase|manifest|ping|srcset|itemtype|itemid)”"),
    ("obsolete markup", r"is obsolete|^Obsolete"),
]
kinds = {(t, k): 0 for t in tools for k, _ in KINDS}
stopped = set()  # the checker gave up on the file: what follows the fatal error went unchecked
other = []
for m in report.get("messages", []):
    if m.get("type") != "error":
        other.append(m.get("message", ""))
        continue
    path = m.get("url", "").replace("file:", "", 1)
    tool, page = os.path.basename(os.path.dirname(path)), os.path.basename(path)
    if (tool, page) not in markup:
        other.append(m.get("message", ""))
        continue
    text = m.get("message", "")
    if m.get("subType") == "fatal":
        stopped.add((tool, page))
    elif text.startswith("CSS:") or text.startswith("Style rule"):
        style[tool, page] += 1
    else:
        markup[tool, page] += 1
        for kind, pattern in KINDS:
            if re.search(pattern, text):
                kinds[tool, kind] += 1
                break
if other:
    print("checker problems not counted:", *sorted(set(other)), sep="\n  ", file=sys.stderr)

labels = {"input": "input page", "vesk": f"vesk {options}".strip(), "vesk-also": f"vesk {also}".strip(),
          "xmllint": "xmllint --html --format", "hxnormalize": "hxnormalize -x"}
header = "| page | " + " | ".join(labels[t] for t in tools) + " |"
rule = "|---|" + "---:|" * len(tools)
def cell(t, p):
    return f"{markup[t, p]}{'*' if (t, p) in stopped else ''} ({style[t, p]})"
rows = [f"| {p} | " + " | ".join(cell(t, p) for t in tools) + " |" for p in pages]
totals = {t: sum(markup[t, p] for p in pages) for t in tools}
styles = {t: sum(style[t, p] for p in pages) for t in tools}
rows.append("| **total** | " + " | ".join(f"**{totals[t]}** ({styles[t]})" for t in tools) + " |")
table = "\n".join([header, rule] + rows)
if stopped:
    table += ("\n\n\\* the checker stopped at a fatal error in that output (\"Cannot recover after last error\"):"
              " the rest of the page was not checked, so the count is low.")
print(table)

structure = [k for k, _ in KINDS][:4]
kind_lines = ["| tool | " + " | ".join(k for k, _ in KINDS[:4]) + " | structure in all | "
              + " | ".join(k for k, _ in KINDS[4:]) + " |",
              "|---|" + "---:|" * (len(KINDS) + 1)]
for t in tools:
    cells = [str(kinds[t, k]) for k in structure] + [f"**{sum(kinds[t, k] for k in structure)}**"] + \
            [str(kinds[t, k]) for k, _ in KINDS[4:]]
    star = "*" if any((t, p) in stopped for p in pages) else ""
    kind_lines.append(f"| {labels[t]}{star} | " + " | ".join(cells) + " |")
kind_table = "\n".join(kind_lines)
print()
print(kind_table)

peers = [t for t in tools if t not in ("input", "vesk", "vesk-also")]
best = min(totals[t] for t in peers)
below_both = all(markup["vesk", p] < min(markup[t, p] for t in peers) for p in pages)
goals = [
    ("vesk at most half the better tool's total", totals["vesk"] * 2 <= best,
     f"{totals['vesk']} against {best}"),
    ("vesk below both tools on every page", below_both,
     ", ".join(f"{p} {markup['vesk', p]}" for p in pages)),
]
for goal, met, detail in goals:
    print(f"{goal}: {'yes' if met else 'no'} ({detail})")

if markdown:
    how = f"`vesk {options}`" if options else "vesk with its default options"
    if also:
        how += f", and `vesk {also}`"
    intro = (
        "Errors the Nu Html Checker (`vnu.jar --errors-only`) finds in each page of the corpus as it\n"
        f"is and as each tool writes it back ({how}).\n"
        "Each cell holds the markup errors and, in brackets, the errors inside the page's own style\n"
        "sheets (texts beginning \"CSS:\" or \"Style rule\"), which no markup repair touches.\n"
        "`bench/validate.sh` makes this table.\n\n")
    with open(markdown, "w", encoding="utf-8") as f:
        f.write("### Valid output (Nu Html Checker)\n\n" + intro + table + "\n\n")
        f.write("| goal | reached |\n|---|---|\n")
        for goal, met, detail in goals:
            f.write(f"| {goal} | {'yes' if met else 'no'}: {detail} |\n")
        f.write("\n")
        f.write("The same errors by kind, summed over the pages: the document's structure (stray tags,\n"
                "unclosed elements, misnesting, forbidden characters), URLs the checker rejects in the\n"
                "attributes that hold one, and obsolete elements and attributes.\n"
                "A tool marked \\* had an output where the checker stopped at a fatal error.\n\n")
        f.write(kind_table + "\n\n")
EOF

if [ -n "$details" ]; then
  mkdir -p "$details"
  cp -r "$work"/. "$details"/
fi
