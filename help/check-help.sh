#!/usr/bin/env bash
# Reads the compiled help file back, as a help viewer would find it:
#  - every page is in it, declares Shift_JIS and decodes cleanly from code page 932;
#  - its language is Japanese (LCID 0x0411), so the viewer reads it in code page 932;
#  - every link of the pages, the contents and the index leads to a page that is there, and to
#    an anchor that the page has; the contents lead to every page;
#  - every message the program shows is quoted word for word, taken from the program's sources:
#    the dialog's own message boxes with their captions, the file-error report's texts (in both,
#    the file's name written as （ファイル名）), the unnamed-file word, and the menu, dialog captions and
#    About texts of the resource script.
# usage: check-help.sh 7Z HELP.chm SOURCE_DIR PAGE...
set -uo pipefail
export LC_ALL=C
sevenzip=$1 chm=$2 src=$3
shift 3
pages=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$sevenzip" x -y -o"$work/raw" "$chm" >"$work/7z.log" 2>&1 || { cat "$work/7z.log"; echo "FAIL: 7z cannot read $chm"; exit 1; }
mkdir -p "$work/text"

# Pages, contents and index, decoded to UTF-8 in $work/text.
for name in "${pages[@]}" contents.hhc index.hhk; do
  raw=$work/raw/$name
  if [ ! -f "$raw" ]; then fail "$name is not in the help file"; continue; fi
  grep -qi 'content="text/html; charset=Shift_JIS"' "$raw" || fail "$name does not declare Shift_JIS"
  iconv -f CP932 -t UTF-8 "$raw" >"$work/text/$name" 2>/dev/null || fail "$name is not valid Shift_JIS"
done

# The #SYSTEM file: a version, then entries of (code, length, data); code 4 holds the LCID.
lcid=""
if [ -f "$work/raw/#SYSTEM" ]; then
  read -r -a b <<<"$(od -An -v -tu1 "$work/raw/#SYSTEM" | tr -s ' \n' '  ')"
  i=4
  while [ $((i + 4)) -le ${#b[@]} ]; do
    code=$((b[i] | b[i + 1] << 8)) len=$((b[i + 2] | b[i + 3] << 8))
    if [ "$code" -eq 4 ] && [ "$len" -ge 4 ]; then
      lcid=$(printf '0x%04x' $((b[i + 4] | b[i + 5] << 8))); break
    fi
    i=$((i + 4 + len))
  done
fi
[ "$lcid" = 0x0411 ] || fail "the help file's language is '${lcid:-none}', not Japanese 0x0411"

# Links: href="..." in the pages, <param name="Local" value="..."> in the contents and index.
check_link() {  # FROM TARGET
  local from=$1 target=$2 file frag
  case $target in http:* | https:* | mailto:* | ms-its:* | javascript:*) return ;; esac
  file=${target%%#*} frag=""
  [ "$file" != "$target" ] && frag=${target#*#}
  [ -n "$file" ] || file=$from
  if [ ! -f "$work/raw/$file" ]; then fail "$from links to $target, which is not in the help file"; return; fi
  if [ -n "$frag" ] && ! grep -qE "(id|name)=\"$frag\"" "$work/raw/$file"; then
    fail "$from links to $target, but $file has no anchor $frag"
  fi
}
for name in "${pages[@]}"; do
  [ -f "$work/text/$name" ] || continue
  while IFS= read -r target; do check_link "$name" "$target"; done \
    < <(grep -oE 'href="[^"]*"' "$work/text/$name" | sed -E 's/^href="(.*)"$/\1/')
done
for name in contents.hhc index.hhk; do
  [ -f "$work/text/$name" ] || continue
  while IFS= read -r target; do check_link "$name" "$target"; done \
    < <(grep -oiE '<param name="Local" value="[^"]*"' "$work/text/$name" | sed -E 's/.*value="(.*)"$/\1/')
done
for name in "${pages[@]}"; do
  grep -qF "value=\"$name\"" "$work/text/contents.hhc" 2>/dev/null || fail "the contents do not lead to $name"
done

# All pages as one text, and their message tables: one table per line.
cat "$work/text/"*.html >"$work/all.html" 2>/dev/null
tr '\n' ' ' <"$work/all.html" | sed 's#</table>#&\n#g' | grep '<table class="msg">' >"$work/tables"

quoted() {  # TEXT WHAT: TEXT must be in the pages
  grep -qF -- "$1" "$work/all.html" || fail "the pages do not quote $2 \"$1\""
}
message_table() {  # TEXT CAPTION
  grep -F -- "<td class=\"text\">$1</td>" "$work/tables" | grep -qF -- "<th>タイトル</th><td>$2</td>" ||
    fail "no message table gives \"$1\" with the caption \"$2\""
}
literal() {  # FILE NAME: the string literal assigned to constant NAME in FILE
  sed -nE "s/^ *const char $2\[\] = \"(.*)\";.*/\1/p" "$1"
}

# The main dialog's message boxes, paired with their captions as the code passes them.
dialog=$src/app/composer_dlg.cpp
boxes=$(grep -oE 'MessageBox(Naming)?\(k[A-Za-z0-9]+, *k[A-Za-z0-9]+' "$dialog" | sed -E 's/MessageBox(Naming)?\((k[^,]*), *(k.*)/\2 \3/' | sort -u)
[ -n "$boxes" ] || fail "no message boxes found in $dialog"
while read -r textName captionName; do
  [ -n "$textName" ] || continue
  text=$(literal "$dialog" "$textName") caption=$(literal "$dialog" "$captionName")
  if [ -z "$text" ] || [ -z "$caption" ]; then fail "cannot read $textName or $captionName in $dialog"; continue; fi
  message_table "${text//%1/（ファイル名）}" "$caption"
done <<<"$boxes"

# The file-error report: every Japanese text of it, the file's name written as （ファイル名）.
report=$src/framework/file_error_report.cpp
texts=$(grep -oE '"[^"]*"' "$report" | sed -E 's/^"(.*)"$/\1/' | grep -P '[\x80-\xff]')
[ -n "$texts" ] || fail "no report texts found in $report"
unnamed=$(literal "$report" kUnnamedFile)
while IFS= read -r text; do
  [ -n "$text" ] || continue
  if [ "$text" = "$unnamed" ]; then quoted "「$text」" "the unnamed-file word"; continue; fi
  text=${text//%1/（ファイル名）}
  grep -qF -- "<td class=\"text\">$text</td>" "$work/tables" || fail "no message table gives the report \"$text\""
done <<<"$texts"
quoted "「tessaly」" "the report's caption"

# The resource script: menu commands (the access key shown as "(M)"), captions, About texts.
rc=$src/res/tessaly.rc
words=$(grep -E '^ *(MENUITEM|CAPTION|IDS_ABOUT|LTEXT) +"' "$rc" | sed -E 's/^[^"]*"([^"]*)".*/\1/; s/&//')
[ -n "$words" ] || fail "no texts found in $rc"
while IFS= read -r text; do
  [ -n "$text" ] || continue
  quoted "$text" "the program's text"
done <<<"$words"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "help file $chm: ${#pages[@]} pages, links, language and the program's messages are all in order"
