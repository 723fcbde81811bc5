#!/usr/bin/env bash
# Runs the framework tests whose texts, device names or file names depend on the system's code page under
# another one than the bench's 932, on a bench of its own (TESSALY_BENCH_DIR and TESSALY_WORK_DIR set):
#   code-page-test.sh utf8  WINE-RUN framework_tests.exe   a copy with a manifest beside it that
#                                                          asks for the UTF-8 code page (65001)
#   code-page-test.sh cp950 WINE-RUN framework_tests.exe   code page 950 (zh_TW.UTF-8)
set -uo pipefail
mode=$1 wine_run=$2 test_exe=$3
# shellcheck source=tests/win/support/code-page.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/code-page.sh"

code_page_env "$mode" || exit 1
if [ "$mode" = utf8 ]; then test_exe=$(utf8_copy "$test_exe" "$TESSALY_WORK_DIR/utf8") || exit 1; fi
"$wine_run" --start || exit 1
"$wine_run" "$test_exe" --gtest_filter='WideText.*:FileDialog.*:FileErrorReport.LongName*:FileDevices.DeviceNames*:FileLayer.*'
status=$?
"$wine_run" --stop
exit $status
