#!/usr/bin/env bash
# Shows a compiled HTML help file in xchm, a native viewer: Wine's winebrowser starts this with
# the file as a file: URL (percent-encoded UTF-8), which xchm does not take; a plain path it does.
#   tools/chm-viewer.sh file:///path/to/%E3%83%86....chm   or   tools/chm-viewer.sh /path/to/help.chm
set -uo pipefail
target=${1:?usage: $0 FILE-URL-OR-PATH}
case "$target" in
  file://*)
    target=${target#file://}
    target=$(printf '%b' "${target//%/\\x}")  # %XX -> the byte XX
    ;;
esac
exec xchm "$target"
