#!/usr/bin/env bash
# Installs what tessaly's build and tests need on a Debian machine, only where it is missing.
# Safe to run again and again: a machine that has everything is left as it is.
set -euo pipefail

packages=(
  cmake make g++ clang libclang-rt-14-dev          # native build, sanitizers, libFuzzer
  googletest libgtest-dev libbenchmark-dev         # tests (also rebuilt by MinGW) and benchmarks
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine64 xvfb xauth x11-utils                      # the Windows build runs under Wine on a private display
  locales fonts-ipafont-gothic fonts-ipafont-mincho # ja_JP.UTF-8 gives code page 932; IPA fonts draw it
  imagemagick p7zip-full fp-utils zip              # test pictures, reading the help file back, chmcmd, make dist
  time                                             # peak memory of blend-files (bench/compare-imagemagick.sh)
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

if [ ${#missing[@]} -gt 0 ]; then
  echo "bootstrap: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# wine32 cannot run on these machines (the kernel executes no 32-bit code); never pull it in.

if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf8$'; then
  echo "bootstrap: generating the ja_JP.UTF-8 locale"
  if [ -f /etc/locale.gen ] && grep -q '^# *ja_JP.UTF-8' /etc/locale.gen; then
    $sudo sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  elif ! grep -q '^ja_JP.UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'ja_JP.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  fi
  $sudo locale-gen >/dev/null
fi
