#!/usr/bin/env python3
"""Measures what a markup tool loses: the visible text and the attributes of each input
document against those of the tool's output, both read with Python's own html.parser, a
parser independent of the one under test.

Usage: tools/compare_text.py [--vesk VESK] [--tool NAME=COMMAND]... [--no-peers] [--corpus DIR]
                             [--markdown FILE] [--details N] [--strict]

Each tool runs as `COMMAND FILE`, its standard output being the document it made and its
standard error its messages. By default the tools are vesk (build/vesk, run with
--force-output yes so that documents with errors are written too), `xmllint --html
--format` and `hxnormalize -x`; a tool that is not installed is left out. The documents are
those of DIR (default ../shared/corpus/pages next to the project root).

What is compared, per document:
  words       the words of the text outside script, style and comments (character
              references decoded, split at white space), as a multiset
  attributes  (element, attribute, value) triples with the value's white space
              normalised (runs become one space, the ends trimmed), as a multiset; a
              boolean attribute written bare or as its own name counts as the same, and
              so do colours that differ in case and URLs that differ in escapes only
A word or attribute of the input that the output lacks is lost. For vesk a lost attribute
counts as reported when one of its messages names the attribute together with its old
value or its element (what a message reports as removed is not lost without a word), and
a lost word when a message quotes the text it was in.

Prints a table (and writes it as Markdown with --markdown). With --strict the exit status
is 1 when vesk loses anything it did not report, and 77 (skipped) when there are no
documents.
"""
import argparse
import html
import html.parser
import urllib.parse
import os
import re
import shutil
import subprocess
import sys
from collections import Counter

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INVISIBLE = {"script", "style", "template"}
VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track",
        "wbr", "basefont", "bgsound", "frame", "keygen", "isindex", "spacer"}


COLOURS = {"color", "bgcolor", "text", "link", "vlink", "alink"}
URLS = {"href", "src", "action", "cite", "longdesc", "usemap", "background", "codebase", "data", "profile",
        "poster", "formaction", "manifest"}


def normalise(name, value):
    """A value as its meaning goes: white space, the case of colours and the escapes of URLs
    are how it is written, not what it says."""
    value = " ".join(value.split())
    if name in COLOURS:
        return value.lower()
    if name in URLS:
        return urllib.parse.unquote(value)
    return value


class Extractor(html.parser.HTMLParser):
    """Words of visible text and attribute triples of one document."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.words = Counter()
        self.attributes = Counter()
        self.hidden = 0  # open invisible elements

    def handle_starttag(self, tag, attrs):
        self._attributes(tag, attrs)
        if tag in INVISIBLE and tag not in VOID:
            self.hidden += 1

    def handle_startendtag(self, tag, attrs):
        self._attributes(tag, attrs)

    def handle_endtag(self, tag):
        if tag in INVISIBLE and self.hidden > 0:
            self.hidden -= 1

    def handle_data(self, data):
        if not self.hidden:
            self.words.update(data.split())

    def _attributes(self, tag, attrs):
        for name, value in attrs:
            value = "" if value is None or value.lower() == name else normalise(name, value)
            self.attributes[(tag, name, value)] += 1


def extract(data):
    text = data.decode("utf-8", "replace") if isinstance(data, bytes) else data
    parser = Extractor()
    parser.feed(text)
    parser.close()
    return parser.words, parser.attributes


def decode_input(raw):
    """The input's text, in the encoding it declares (the pages are UTF-8 or say so)."""
    head = raw[:2048].decode("ascii", "replace").lower()
    m = re.search(r'charset\s*=\s*["\']?([a-z0-9_\-]+)', head)
    for encoding in ([m.group(1)] if m else []) + ["utf-8"]:
        try:
            return raw.decode(encoding)
        except (LookupError, UnicodeDecodeError):
            continue
    return raw.decode("utf-8", "replace")


def attribute_reported(triple, messages):
    tag, name, value = triple
    for line in messages:
        if f'"{name}"' not in line and f" {name}=" not in line and f"'{name}'" not in line:
            continue
        if (value and value in line) or f"<{tag}" in line:
            return True
    return False


def word_reported(word, messages):
    return any(word in line for line in messages)


def run_tool(command, path):
    try:
        p = subprocess.run(command + [path], capture_output=True, timeout=300)
    except (OSError, subprocess.TimeoutExpired) as e:
        return None, str(e)
    return p.stdout, p.stderr.decode("utf-8", "replace")


def compare(command, path, is_vesk):
    with open(path, "rb") as f:
        raw = f.read()
    words_in, attrs_in = extract(decode_input(raw))
    out, messages = run_tool(command, path)
    if out is None or not out.strip():
        return None
    words_out, attrs_out = extract(out)
    lost_words = words_in - words_out
    lost_attrs = attrs_in - attrs_out
    lines = messages.splitlines() if is_vesk else []
    unreported_words = Counter({w: n for w, n in lost_words.items() if not word_reported(w, lines)}) if is_vesk else lost_words
    unreported_attrs = Counter({a: n for a, n in lost_attrs.items() if not attribute_reported(a, lines)}) if is_vesk else lost_attrs
    return {
        "words": sum(words_in.values()),
        "attributes": sum(attrs_in.values()),
        "lost_words": sum(lost_words.values()),
        "lost_attributes": sum(lost_attrs.values()),
        "unreported_words": unreported_words,
        "unreported_attributes": unreported_attrs,
    }


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--vesk", default=os.path.join(ROOT, "build", "vesk"))
    ap.add_argument("--tool", action="append", default=[], metavar="NAME=COMMAND",
                    help="a tool to measure instead of the default peers (repeatable)")
    ap.add_argument("--corpus", default=os.path.join(ROOT, "..", "shared", "corpus", "pages"))
    ap.add_argument("--markdown", help="also write the table as Markdown to this file")
    ap.add_argument("--details", type=int, default=5, help="lost items to list per document and tool")
    ap.add_argument("--no-peers", action="store_true", help="measure vesk alone")
    ap.add_argument("--strict", action="store_true", help="exit 1 when vesk loses anything it did not report")
    opts = ap.parse_args()

    tools = [("vesk", [opts.vesk, "-q", "--force-output", "yes"], True)]
    peers = [t.split("=", 1) for t in opts.tool] if opts.tool else [
        ("xmllint --html --format", "xmllint --html --format"), ("hxnormalize -x", "hxnormalize -x")]
    if opts.no_peers:
        peers = []
    for name, command in peers:
        words = command.split()
        if shutil.which(words[0]):
            tools.append((name, words, False))
        else:
            print(f"{name}: not installed, left out", file=sys.stderr)
    if not os.path.exists(opts.vesk):
        sys.exit(f"no vesk command at {opts.vesk}")
    if not os.path.isdir(opts.corpus):
        print(f"no documents at {opts.corpus}: nothing to measure", file=sys.stderr)
        sys.exit(77 if opts.strict else 1)
    files = sorted(os.path.join(opts.corpus, n) for n in os.listdir(opts.corpus) if n.endswith((".html", ".htm")))

    rows = []
    unreported_total = 0
    for name, command, is_vesk in tools:
        totals = Counter()
        for path in files:
            result = compare(command, path, is_vesk)
            if result is None:
                print(f"{name}: no output for {os.path.basename(path)}", file=sys.stderr)
                continue
            for key in ("words", "attributes", "lost_words", "lost_attributes"):
                totals[key] += result[key]
            uw, ua = result["unreported_words"], result["unreported_attributes"]
            totals["unreported_words"] += sum(uw.values())
            totals["unreported_attributes"] += sum(ua.values())
            if is_vesk:
                unreported_total += sum(uw.values()) + sum(ua.values())
            if (uw or ua) and opts.details:
                print(f"{name}, {os.path.basename(path)}:")
                for w, n in uw.most_common(opts.details):
                    print(f"  word {w!r} x{n}")
                for (tag, attr, value), n in ua.most_common(opts.details):
                    print(f"  attribute <{tag} {attr}={value[:60]!r}> x{n}")
        rows.append((name, totals))

    header = ("| tool | words | words lost | words lost unreported | attributes | attributes lost |"
              " attributes lost unreported |")
    lines = [header, "|---|---:|---:|---:|---:|---:|---:|"]
    for name, t in rows:
        reported = name == "vesk"
        lines.append(f"| {name} | {t['words']} | {t['lost_words']} | "
                     f"{t['unreported_words'] if reported else '-'} | {t['attributes']} | {t['lost_attributes']} | "
                     f"{t['unreported_attributes'] if reported else '-'} |")
    table = "\n".join(lines)
    print(table)
    if opts.markdown:
        with open(opts.markdown, "w", encoding="utf-8") as f:
            f.write(table + "\n")
    if opts.strict and unreported_total:
        sys.exit(1)


if __name__ == "__main__":
    main()
