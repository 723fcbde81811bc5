#!/usr/bin/env bash
# Reads the compiled help file back, as a help viewer would find it:
#  - every page is in it, declares Shift_JIS and decodes cleanly from code page 932;
#  - its language is Japanese (LCID 0x0411), so the viewer reads it in code page 932;
#  - every link of the pages, the contents and the index leads to a page that is there, and to
#    an anchor that the page has; the contents lead to every page;
#  - every message the program shows is quoted word for word, read from the texts files that the
#    program is built from (app/texts.txt, framework/texts.txt, the version filled in): the
#    dialog's own message boxes with their captions, the file-error report's texts (in both, the
#    file's name written as （ファイル名）), the unnamed-file word, and the menu, dialog captions and About
#    texts of the resource script;
#  - the pages call each thing by one name: the variants that Windows does not use, or that the
#    pages once mixed, are not in them (メニューバー for メニュー バー, Alt＋F4 for Alt+F4, …);
#  - its index reads back in Japanese, entry by entry as the index source has it in the order of
#    a Japanese index, the binary index too where the file has one, and finds every message
#    the program shows by the message's opening words, by the full-width and half-width forms of
#    its numbers, and by the title of its box (the program's name for the file-error report): the
#    keyword leads to the section that quotes the message, and none speaks of characters where the
#    message speaks of bytes (check-index.py).
# usage: check-help.sh 7Z PYTHON3 HELP.chm INDEX_SOURCE APP_TEXTS FRAMEWORK_TEXTS PAGE...
set -uo pipefail
export LC_ALL=C
sevenzip=$1 python=$2 chm=$3 index_source=$4 app_texts=$5 framework_texts=$6
shift 6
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

# The index, entry by entry, and every message found in it.
"$python" "$(dirname "$0")/check-index.py" "$work/raw" "$index_source" "$app_texts" "$framework_texts" ||
  fail "the index does not read back as its source, or does not find every message"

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
tr '\n' ' ' <"$work/all.html" | sed 's#</table>#&\n#g' | grep '<table class="msg"' >"$work/tables"

quoted() {  # TEXT WHAT: TEXT must be in the pages
  grep -qF -- "$1" "$work/all.html" || fail "the pages do not quote $2 \"$1\""
}
message_table() {  # TEXT CAPTION
  grep -F -- "<td class=\"text\">$1</td>" "$work/tables" | grep -qF -- "<th>タイトル</th><td>$2</td>" ||
    fail "no message table gives \"$1\" with the caption \"$2\""
}

# The program's texts, read from the files that the build makes its texts from: a kind, a name,
# the text, for a message its caption, separated by tabs (cmake/texts.cmake).
texts() {  # FILE KIND: TEXT<tab>CAPTION of each line of that kind
  awk -F'\t' -v kind="$2" '$1 == kind { print $3 "\t" $4 }' "$1"
}

# One name for each thing: each variant, and the name the pages use instead.
while IFS='|' read -r variant name; do
  grep -qF -- "$variant" "$work/all.html" && fail "the pages say \"$variant\" where they call it \"$name\""
done <<'VARIANTS'
メニューバー|メニュー バー
タイトルバー|タイトル バー
マウスポインター|マウス ポインター
Alt＋|Alt+
Ctrl＋|Ctrl+
ファイルを開くダイアログ|「開く」ダイアログ
ファイルのダイアログ|「開く」ダイアログ、「名前を付けて保存」ダイアログ
保存するダイアログ|「名前を付けて保存」ダイアログ
テサリーの画面|テサリーのウィンドウ
画面の見かた|ウィンドウの見かた
装置の名前|デバイス名
パソコン|PC
フリー ソフト|フリーソフト
ふつうの Windows|日本語版の Windows の通常の設定
およそ 1.2 MB|1,165 KB、1.13 MB
の所）|で示された文字）
クリックした直後|クリックした後は
枠だけ|「Web ページへのナビゲーションは取り消されました」
あとで|後で
あとは|後は
あとも|後も
したあと|した後
のあと|の後
マスクの大きさを選|サイズ（大・中・小）を選
見える範囲の大きさ|サイズ（大・中・小）
名前のないファイル|ファイル（名前の代わりの語）
VARIANTS

# The main dialog's message boxes with their captions, a file's name written as （ファイル名）.
[ -n "$(texts "$app_texts" message)" ] || fail "no messages in $app_texts"
while IFS=$'\t' read -r text caption; do
  [ -n "$text" ] || continue
  text=${text//%1/（ファイル名）}
  message_table "${text//%2/?}" "$caption"
done < <(texts "$app_texts" message; texts "$app_texts" naming)

# The texts of the resource script: menu commands (the access key shown as "(M)"), captions, the
# About box.
[ -n "$(texts "$app_texts" resource)" ] || fail "no resource texts in $app_texts"
while IFS=$'\t' read -r text _; do
  [ -n "$text" ] && quoted "${text//&/}" "the program's text"
done < <(texts "$app_texts" resource)

# The file-error report: every text of it, the file's name written as （ファイル名）; the word for
# an unnamed file; the report's caption, the program's name.
[ -n "$(texts "$framework_texts" report)" ] || fail "no report texts in $framework_texts"
while IFS=$'\t' read -r text _; do
  [ -n "$text" ] || continue
  quote="<td class=\"text\">${text//%1/（ファイル名）}</td>"
  grep -qF -- "$quote" "$work/tables" || fail "no message table gives the report \"$text\""
done < <(texts "$framework_texts" report; texts "$framework_texts" notice)
while IFS=$'\t' read -r text _; do
  [ -n "$text" ] || continue
  quoted "「$text」" "the unnamed-file word"
done < <(texts "$framework_texts" word)
quoted "「tessaly」" "the report's caption"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "help file $chm: ${#pages[@]} pages, links, language and the program's messages are all in order"
