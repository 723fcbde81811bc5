#!/usr/bin/env bash
# The index check must see what a viewer shows, not just how much: the compiled file's index with
# one keyword changed (the same number of entries) is refused, and so is one with two entries
# swapped (the same entries out of the order of their readings).
# usage: check-index-refuses.sh 7Z PYTHON3 CHM INDEX_SOURCE APP_TEXTS FRAMEWORK_TEXTS
set -uo pipefail
sevenzip=$1 python=$2 chm=$3 index_source=$4 app_texts=$5 framework_texts=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$sevenzip" x -y -o"$work/raw" "$chm" >/dev/null 2>&1 || { echo "FAIL: 7z cannot read $chm"; exit 1; }
"$python" "$(dirname "$0")/check-index.py" "$work/raw" "$index_source" "$app_texts" "$framework_texts" >/dev/null ||
  { echo "FAIL: the index as compiled is refused already"; exit 1; }
cp "$work/raw/index.hhk" "$work/index.hhk"
# The first keyword in code page 932, one character of it changed.
"$python" - "$work/raw/index.hhk" <<'PY' || exit 1
import re, sys
path = sys.argv[1]
text = open(path, encoding="cp932").read()
match = re.search(r'(<param name="Name" value=")([^"]+)(">)', text, re.IGNORECASE)
if not match:
    sys.exit("FAIL: no keyword in the compiled index")
changed = match.group(2)[:-1] + ("X" if match.group(2)[-1] != "X" else "Y")
open(path, "w", encoding="cp932").write(text[:match.start(2)] + changed + text[match.end(2):])
PY
if "$python" "$(dirname "$0")/check-index.py" "$work/raw" "$index_source" "$app_texts" "$framework_texts" >/dev/null; then
  echo "FAIL: an index with a changed keyword passed the check"
  exit 1
fi
# The first two entries swapped.
cp "$work/index.hhk" "$work/raw/index.hhk"
"$python" - "$work/raw/index.hhk" <<'PY' || exit 1
import re, sys
path = sys.argv[1]
text = open(path, encoding="cp932").read()
entries = list(re.finditer(r"<LI> <OBJECT.*?</OBJECT>", text, re.DOTALL))
if len(entries) < 2:
    sys.exit("FAIL: fewer than two entries in the compiled index")
first, second = entries[0], entries[1]
swapped = text[:first.start()] + second.group(0) + text[first.end():second.start()] + first.group(0) + text[second.end():]
open(path, "w", encoding="cp932").write(swapped)
PY
if "$python" "$(dirname "$0")/check-index.py" "$work/raw" "$index_source" "$app_texts" "$framework_texts" >/dev/null; then
  echo "FAIL: an index with two entries swapped passed the check"
  exit 1
fi
echo "an index with one keyword changed, or two entries swapped, is refused"
