# The code pages that tests run Windows programs under besides the bench's own 932, for the
# scripts that source this file:
#   code_page_env MODE          exports the locale that gives Wine's programs the code page of
#                               MODE (cp1252, cp950, utf8) and the code page the tests expect
#   utf8_copy EXE_OR_DIR DEST   copies a program (an executable, or a dist folder and its
#                               tessaly.exe) into DEST with a manifest beside each executable
#                               that asks for the UTF-8 code page; prints the copied executable
#                               or folder
#   utf8_embed WINE-RUN TOOL DEST   gives DEST/tessaly.exe, a copy of the product made by
#                               utf8_copy, the UTF-8 code page through its own embedded manifest
#                               as well (TOOL is embed_manifest.exe; the bench must be up): Wine
#                               reads no manifest beside a program that has one of its own
support_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

code_page_env() {
  case $1 in
    # Wine takes a program's ANSI code page from its locale, or from the program's manifest.
    cp1252) export TESSALY_WINE_LANG=en_US.UTF-8 TESSALY_EXPECT_ACP=1252 ;;
    cp950) export TESSALY_WINE_LANG=zh_TW.UTF-8 TESSALY_EXPECT_ACP=950 ;;
    utf8) export TESSALY_WINE_LANG=ja_JP.UTF-8 TESSALY_EXPECT_ACP=65001 ;;
    *) echo "code-page.sh: no code page $1" >&2; return 1 ;;
  esac
}

utf8_copy() {
  local from=$1 dest=$2
  rm -rf "$dest" && mkdir -p "$dest" || return 1
  if [ -d "$from" ]; then
    cp "$from"/* "$dest"/ && cp "$support_dir/utf8.manifest" "$dest/tessaly.exe.manifest" || return 1
    echo "$dest"
  else
    cp "$from" "$dest"/ && cp "$support_dir/utf8.manifest" "$dest/$(basename "$from").manifest" || return 1
    echo "$dest/$(basename "$from")"
  fi
}

utf8_embed() {
  local wine_run=$1 tool=$2 dest=$3
  # The tool is a Windows program: it is given the files by their paths on drive Z:, which is the
  # Unix root in every prefix.
  "$wine_run" "$tool" "Z:${dest//\//\\}\\tessaly.exe" "Z:${support_dir//\//\\}\\utf8.manifest"
}
