#!/usr/bin/env python3
"""Makes two large documents in legacy single-byte encodings from the corpus pages, for the
benchmarks of reading declared encodings: the pages' markup as it is, the letters of their
text changed into those of another script, the pages concatenated until the document is
large enough, and a `meta` that declares the encoding at the top.

  windows-1256.html  Arabic letters for the Latin ones (most of the text's bytes are
                     above 0x7F), declared windows-1256
  iso-8859-1.html    a third of the vowels accented, as in French or German text,
                     declared iso-8859-1 (read by the built-in windows-1252 decoder)

Script and style content stays ASCII, as real pages' code does. Characters the encoding
lacks are written as numeric character references.

Usage: bench/make_legacy_documents.py CORPUS-PAGES-DIR OUT-DIR [MEGABYTES]
"""

import os
import random
import re
import sys

ARABIC = "ابتثجحخدذرزسشصضطظعغفقكلمنهوي"
ACCENTS = {"a": "àáâä", "e": "éèêë", "i": "íîï", "o": "óôö", "u": "úùûü", "c": "ç", "n": "ñ"}
MARKUP = re.compile(r"(<script\b.*?</script\s*>|<style\b.*?</style\s*>|<!--.*?-->|<[^>]*>)", re.S | re.I)


def arabic(text, rnd):
    def letter(m):
        c = m.group(0).lower()
        return ARABIC[(ord(c) - ord("a")) % len(ARABIC)]
    return re.sub(r"[A-Za-z]", letter, text)


def accented(text, rnd):
    out = []
    for c in text:
        choices = ACCENTS.get(c)
        out.append(rnd.choice(choices) if choices and rnd.random() < 0.33 else c)
    return "".join(out)


def make(pages, change, charset, size, rnd):
    declared = f'<meta charset="{charset}">\n'
    parts = [declared]
    total = len(declared)
    while total < size:
        for page in pages:
            page = re.sub(r"(?i)charset\s*=\s*[\"']?[-\w]+[\"']?", "", page)
            pieces = MARKUP.split(page)
            text = "".join(p if i % 2 else change(p, rnd) for i, p in enumerate(pieces))
            parts.append(text)
            total += len(text)
            if total >= size:
                break
    return "".join(parts).encode(charset, "xmlcharrefreplace")


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    corpus, out = sys.argv[1], sys.argv[2]
    size = int(float(sys.argv[3]) * 1e6) if len(sys.argv) > 3 else 20_000_000
    pages = []
    for name in sorted(os.listdir(corpus)):
        with open(os.path.join(corpus, name), encoding="utf-8", errors="replace") as f:
            pages.append(f.read())
    os.makedirs(out, exist_ok=True)
    rnd = random.Random(1256)
    for name, change, charset in (("windows-1256.html", arabic, "windows-1256"),
                                  ("iso-8859-1.html", accented, "iso-8859-1")):
        data = make(pages, change, charset, size, rnd)
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        print(f"wrote {os.path.join(out, name)} ({len(data) / 1e6:.1f} MB)")


if __name__ == "__main__":
    main()
