#!/usr/bin/env bash
# Runs the systems suite (systems_test.cpp) against one dist folder on a bench of its own, so that
# what it sets there never reaches the shared bench of the other tests:
#   systems-test.sh cp1252   WINE-RUN TEST.exe   the suite but help from the program's folder,
#                                                Wine's ANSI code page 1252
#   systems-test.sh utf8     WINE-RUN TEST.exe   the whole suite, the UTF-8 code page (65001): a
#                                                copy of the dist folder in a folder of a Japanese
#                                                name, with the UTF-8 manifest beside the program
#                                                and merged into its own
#   systems-test.sh cp950    WINE-RUN TEST.exe   the main dialog and the long names, code page 950,
#                                                the dist folder copied into a folder named 許功
#   systems-test.sh versions WINE-RUN TEST.exe   start-up, composite and About with Wine reporting
#                                                each Windows version in turn (code page 932)
# (TESSALY_BENCH_DIR, TESSALY_DIST_DIR and TESSALY_WORK_DIR set.) The version is set in the
# bench's own prefix and taken back afterwards, as are the fonts.
set -uo pipefail
mode=$1 wine_run=$2 test_exe=$3
# shellcheck source=tests/win/support/code-page.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/code-page.sh"

# As a Windows of another language with the Japanese fonts: the dialogs' font, and the system's
# own (menus, message boxes) linked to one with Japanese characters, so that the screenshots can
# be read. The texts are compared as text, whatever the fonts.
fonts='HKLM\Software\Microsoft\Windows NT\CurrentVersion'
add_japanese_fonts() {
  "$wine_run" reg add "$fonts\FontSubstitutes" /v 'ＭＳ Ｐゴシック' /d IPAPGothic /f >/dev/null &&
  "$wine_run" reg add "$fonts\FontLink\SystemLink" /v Tahoma /t REG_MULTI_SZ /d 'ipag.ttf,IPAGothic' /f >/dev/null
}
remove_japanese_fonts() {
  "$wine_run" reg delete "$fonts\FontSubstitutes" /v 'ＭＳ Ｐゴシック' /f >/dev/null 2>&1
  "$wine_run" reg delete "$fonts\FontLink\SystemLink" /v Tahoma /f >/dev/null 2>&1
}

case "$mode" in
  cp1252 | cp950 | utf8)
    code_page_env "$mode" || exit 1
    filter='*'
    case $mode in
      # Wine's help viewer opens no file whose path the code page lacks, as テサリー.chm's is in
      # 1252 (where the shell hands over the short name, from the longest folder, it opens).
      cp1252) filter='-Systems.HelpOpensFromTheProgramsFolder' ;;
      utf8) TESSALY_DIST_DIR=$(utf8_copy "$TESSALY_DIST_DIR" "$TESSALY_WORK_DIR/program/テサリー") || exit 1 ;;
      cp950)
        rm -rf "$TESSALY_WORK_DIR/program" && mkdir -p "$TESSALY_WORK_DIR/program/許功" &&
          cp "$TESSALY_DIST_DIR"/* "$TESSALY_WORK_DIR/program/許功/" || exit 1
        TESSALY_DIST_DIR=$TESSALY_WORK_DIR/program/許功
        filter='Systems.MainDialog*:Systems.LongNames*'
        ;;
    esac
    export TESSALY_DIST_DIR
    "$wine_run" --start || exit 1
    if [ "$mode" = utf8 ]; then
      utf8_embed "$wine_run" "$(dirname "$test_exe")/embed_manifest.exe" "$TESSALY_DIST_DIR" ||
        { "$wine_run" --stop; exit 1; }
    fi
    if [ "$mode" != utf8 ]; then add_japanese_fonts || { "$wine_run" --stop; exit 1; }; fi
    "$wine_run" "$test_exe" --gtest_filter="$filter"
    status=$?
    [ "$mode" = utf8 ] || remove_japanese_fonts
    ;;
  versions)
    "$wine_run" --start || exit 1
    status=0
    # Each version with the number that programs are then told (major.minor.build). Wine 8.0 has
    # no win11: it takes the setting without a word and reports its default, 6.1.7601.
    for entry in winxp64=5.2.3790 win7=6.1.7601 win10=10.0.18362; do
      version=${entry%=*}
      echo "systems-test: Wine reports $version"
      export TESSALY_EXPECT_WINDOWS=${entry#*=} TESSALY_EXPECT_ACP=932
      "$wine_run" reg add 'HKCU\Software\Wine' /v Version /d "$version" /f >/dev/null || { status=1; break; }
      "$wine_run" "$test_exe" --gtest_filter='Systems.MainDialog*:Systems.Composite*:Systems.About*' || status=1
    done
    "$wine_run" reg delete 'HKCU\Software\Wine' /v Version /f >/dev/null 2>&1
    ;;
  *) echo "usage: $0 cp1252|utf8|cp950|versions WINE-RUN TEST.exe" >&2; exit 2 ;;
esac
"$wine_run" --stop
exit $status
