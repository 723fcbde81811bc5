#!/usr/bin/env bash
# Runs the systems suite (systems_test.cpp) against one dist folder on a bench of its own, so that
# what it sets there never reaches the shared bench of the other tests:
#   systems-test.sh cp1252   WINE-RUN TEST.exe   the whole suite, Wine's ANSI code page 1252
#   systems-test.sh versions WINE-RUN TEST.exe   start-up, composite and About with Wine reporting
#                                                each Windows version in turn (code page 932)
# (TESSALY_BENCH_DIR set.) The version is set in the bench's own prefix and taken back afterwards.
set -uo pipefail
mode=$1 wine_run=$2 test_exe=$3

case "$mode" in
  cp1252)
    # Wine takes a program's ANSI code page from its locale: en_US.UTF-8 gives 1252.
    export TESSALY_WINE_LANG=en_US.UTF-8 TESSALY_EXPECT_ACP=1252
    "$wine_run" --start || exit 1
    # As a Windows of another language with the Japanese fonts: the dialogs' font, and the
    # system's own (menus, message boxes) linked to one with Japanese characters, so that the
    # screenshots can be read. The texts are compared as text, whatever the fonts.
    fonts='HKLM\Software\Microsoft\Windows NT\CurrentVersion'
    "$wine_run" reg add "$fonts\FontSubstitutes" /v 'ＭＳ Ｐゴシック' /d IPAPGothic /f >/dev/null &&
    "$wine_run" reg add "$fonts\FontLink\SystemLink" /v Tahoma /t REG_MULTI_SZ /d 'ipag.ttf,IPAGothic' /f >/dev/null ||
      { "$wine_run" --stop; exit 1; }
    "$wine_run" "$test_exe"
    status=$?
    "$wine_run" reg delete "$fonts\FontSubstitutes" /v 'ＭＳ Ｐゴシック' /f >/dev/null 2>&1
    "$wine_run" reg delete "$fonts\FontLink\SystemLink" /v Tahoma /f >/dev/null 2>&1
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
  *) echo "usage: $0 cp1252|versions WINE-RUN TEST.exe" >&2; exit 2 ;;
esac
"$wine_run" --stop
exit $status
