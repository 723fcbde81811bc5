#!/usr/bin/env bash
# Installs what tessaly's build and tests need on a Debian machine, only where it is missing.
# Safe to run again and again: a machine that has everything is left as it is.
set -euo pipefail

packages=(
  cmake make g++ clang libclang-rt-14-dev          # native build, sanitizers, libFuzzer
  googletest libgtest-dev libbenchmark-dev         # tests (also rebuilt by MinGW) and benchmarks
  libstb-dev hyperfine                             # PNG screenshots of the tests; benchmark timing
  # The 64-bit build uses the posix thread model (GoogleTest's threads), the 32-bit program the
  # win32 one, which imports nothing that Windows XP lacks.
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-win32 binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine64 fonts-wine xvfb xauth x11-utils           # the Windows builds run under Wine on a private display
  locales fonts-ipafont-gothic fonts-ipafont-mincho # ja_JP.UTF-8: code page 932, en_US.UTF-8: 1252, zh_TW.UTF-8: 950; IPA fonts
  imagemagick p7zip-full fp-utils                  # test pictures, reading the help and the zip back, chmcmd
  python3                                          # the zip of make dist, the help's index read back
  unicode-data                                     # the data of the framework's table of characters, and its test
  xchm                                             # make run: the help file shown by a native viewer
  time                                             # peak memory of blend-files (bench/compare-imagemagick.sh)
  strace                                           # a real read error in the static blend-files (fault injection)
  wine32:i386                                      # Wine's i386 loader: the 32-bit program, under qemu-i386
)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

# The kernel runs no 32-bit code: qemu-i386 runs Wine's i386 loader. Bookworm's qemu 7.2 takes
# about a minute to start each 32-bit Wine process; qemu 10 from the backports suite of the same
# archive takes a second or two. The suite is added with the URI of the machine's own Debian
# source, as apt's source files name it.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
backports=/etc/apt/sources.list.d/tessaly-backports.sources
qemu_wanted=1:10
need_backports=0
if ! installed qemu-user || ! dpkg --compare-versions "$(dpkg-query -W -f='${Version}' qemu-user)" ge "$qemu_wanted"; then
  need_backports=1
fi

debian_uri() {
  # deb822 sources: the URIs of a stanza whose Suites hold the release's codename.
  awk -v c="$codename" '
    /^URIs:/ { u = $2 } /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == c) f = 1 }
    /^[[:space:]]*$/ { if (f && u != "") { print u; exit } u = ""; f = 0 }
    END { if (f && u != "") print u }' /etc/apt/sources.list.d/*.sources 2>/dev/null || true
  # One-line sources: "deb URI codename components".
  grep -hsE "^deb[[:space:]]+(\[[^]]*\][[:space:]]+)?[a-z]+://[^[:space:]]+[[:space:]]+$codename[[:space:]]" \
    /etc/apt/sources.list /etc/apt/sources.list.d/*.list |
    sed -E 's/^deb[[:space:]]+(\[[^]]*\][[:space:]]+)?([^[:space:]]+).*/\2/' || true
}

if [ "$need_backports" = 1 ] && [ ! -f "$backports" ]; then
  uri=$(debian_uri | sed -n 1p)
  [ -n "$codename" ] && [ -n "$uri" ] || { echo "bootstrap: no Debian source found for $codename" >&2; exit 1; }
  echo "bootstrap: adding $codename-backports from $uri"
  printf 'Types: deb\nURIs: %s\nSuites: %s-backports\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$uri" "$codename" | $sudo tee "$backports" >/dev/null
fi
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "bootstrap: adding the i386 architecture (Wine's 32-bit loader)"
  $sudo dpkg --add-architecture i386
fi

missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ] || [ "$need_backports" = 1 ]; then
  $sudo apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "bootstrap: installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
if [ "$need_backports" = 1 ]; then
  echo "bootstrap: installing qemu-user from $codename-backports"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    "qemu-user/$codename-backports" >/dev/null
fi

# ja_JP.UTF-8 gives Wine's programs code page 932, the program's own; en_US.UTF-8 gives them 1252
# and zh_TW.UTF-8 gives them 950, the other code pages the tests run the program under.
generate=0
for wanted in ja_JP en_US zh_TW; do
  locale -a 2>/dev/null | grep -qi "^$wanted\.utf8\$" && continue
  echo "bootstrap: generating the $wanted.UTF-8 locale"
  if [ -f /etc/locale.gen ] && grep -q "^# *$wanted.UTF-8" /etc/locale.gen; then
    $sudo sed -i "s/^# *\($wanted.UTF-8 UTF-8\)/\1/" /etc/locale.gen
  elif ! grep -q "^$wanted.UTF-8" /etc/locale.gen 2>/dev/null; then
    echo "$wanted.UTF-8 UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
  fi
  generate=1
done
# locale-gen makes every locale that /etc/locale.gen names: once for both.
[ "$generate" = 0 ] || $sudo locale-gen >/dev/null
