# Sourced by the scripts that run tessaly under Wine (tools/wine-run.sh, tools/run-program.sh):
# the one place that says how Wine is set up for the project.
#
#   wine_setup PREFIX   exports the environment for the Wine prefix PREFIX and sets $wine64 to
#                       the loader to start programs with; $wine32_route is 1 when 32-bit
#                       programs run too (through Wine's i386 loader under qemu-i386), else 0
#   wine_make_prefix    makes the prefix once (both 64-bit and 32-bit system folders), quietly;
#                       with --check it only tells whether the prefix is ready
#   wine_copy_prefix B  makes the prefix anew as a copy of the stopped bench B's
#   wine_server_running P  tells whether a wine server runs for the prefix P
#   wine_server_lock P  prints the lock file that the running server of the prefix P holds
#   wine_lock_held F    tells whether a process holds a lock on the file F
#   wine_prefix_fonts   gives the prefix the fonts that Wine draws its own symbols with
#   wine_native_help    has the shell's "open" of a .chm file show it in a native CHM viewer
#
# Debian's wine64 keeps its loader and server in Wine's library folder, off the PATH. A 64-bit
# Wine process starts a 32-bit program by executing the loader beside its own, named without
# "64". The kernel of these machines runs no 32-bit code, so the project keeps its own loader
# folder, wine-loader/lib/wine in the build folder, in which that loader is a script that runs
# Wine's i386 loader under qemu-i386. Wine finds its libraries and data from its own executable's folder, so
# the folder holds real copies of both loaders and links to the system's library and data folders.

wine_system_dir=/usr/lib/wine
wine_project_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=tessaly.names
. "$wine_project_root/tessaly.names"
wine_loader_root=$wine_project_root/$TESSALY_BUILD_ROOT/wine-loader

# Makes (or brings up to date) the loader folder; fails where the 32-bit route is not installed.
# Every bench's runs share the folder: one caller at a time looks at it or makes it.
wine_make_loader() {
  [ -x "$wine_system_dir/wine" ] && command -v qemu-i386 >/dev/null || return 1
  mkdir -p "$(dirname "$wine_loader_root")" || return 1
  local rc
  {
    flock 8
    wine_make_loader_locked
    rc=$?
  } 8>"$wine_loader_root.lock"
  return $rc
}

wine_make_loader_locked() {
  local dir=$wine_loader_root/lib/wine
  if cmp -s "$wine_system_dir/wine64" "$dir/wine64" && cmp -s "$wine_system_dir/wine" "$dir/wine.i386" &&
     [ -x "$dir/wine" ]; then
    return 0
  fi
  rm -rf "$wine_loader_root"
  mkdir -p "$dir" "$wine_loader_root/share" || return 1
  cp "$wine_system_dir/wine64" "$dir/wine64" && cp "$wine_system_dir/wine" "$dir/wine.i386" || return 1
  local arch
  for arch in x86_64-linux-gnu i386-linux-gnu; do ln -s "/usr/lib/$arch" "$wine_loader_root/lib/$arch"; done
  ln -s /usr/share/wine "$wine_loader_root/share/wine"
  # WINELOADERNOEXEC: the i386 loader must not re-execute itself through its preloader, which
  # qemu cannot run. qemu-i386 -0 gives the program the name Wine expects for itself.
  cat >"$dir/wine" <<'LOADER'
#!/bin/sh
here=$(dirname "$0")
WINELOADERNOEXEC=1 exec qemu-i386 -0 wine "$here/wine.i386" "$@"
LOADER
  chmod +x "$dir/wine"
}

wine_setup() {
  export WINEPREFIX=$1
  export WINESERVER=$wine_system_dir/wineserver64
  # No Wine messages, unless TESSALY_WINEDEBUG asks for some (+loaddll: the DLLs a run loads).
  export WINEDEBUG=${TESSALY_WINEDEBUG:--all}
  export WINEARCH=win64
  # No Mono or Gecko installer dialogs while a prefix is made: these machines have neither. A test
  # adds load orders of its own through TESSALY_WINE_DLL_OVERRIDES: Wine takes them from the Unix
  # environment that a process starts with (its children inherit it), never from the environment
  # that a Windows program sets for the programs it starts.
  export WINEDLLOVERRIDES="mscoree=;mshtml=${TESSALY_WINE_DLL_OVERRIDES:+;$TESSALY_WINE_DLL_OVERRIDES}"
  # Japanese locale: the ANSI code page of the programs is 932. A test of another code page names
  # its locale in TESSALY_WINE_LANG (en_US.UTF-8: 1252).
  export LANG=${TESSALY_WINE_LANG:-ja_JP.UTF-8}
  export LC_ALL=$LANG
  if wine_make_loader; then
    wine64=$wine_loader_root/lib/wine/wine64
    wine32_route=1
  else
    wine64=$wine_system_dir/wine64
    wine32_route=0
  fi
}

wine_make_prefix() {
  local syswow=$WINEPREFIX/drive_c/windows/syswow64
  # A prefix made before the 32-bit route was installed lacks the 32-bit system: made anew.
  if [ -f "$WINEPREFIX/system.reg" ] && { [ "$wine32_route" = 0 ] || [ -f "$syswow/kernel32.dll" ]; }; then
    return 0
  fi
  [ "${1:-}" = --check ] && return 1
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  if [ "$wine32_route" = 1 ]; then
    # wineboot fills the 32-bit system folder only when it finds rundll32.exe there already.
    mkdir -p "$syswow"
    cp /usr/lib/i386-linux-gnu/wine/i386-windows/rundll32.exe "$syswow/"
  fi
  "$wine64" wineboot --init </dev/null >"$WINEPREFIX/../wineboot.log" 2>&1 9>&-
}

# Tells whether a wine server runs for the prefix $1. The server holds a write lock (fcntl) on the
# lock file of its folder, server-DEV-INODE (the prefix folder's device and inode numbers in
# hexadecimal), for as long as it runs; a folder left by a server that has gone holds the file
# unlocked. Upstream Wine keeps the folder in /tmp/.wine-UID; Debian's, in a directory of its own
# made with a random name, /tmp/wine-XXXXXX.
wine_server_running() {
  wine_server_lock "$1" >/dev/null
}

# Prints the lock file that the running server of the prefix $1 holds; fails where none runs.
wine_server_lock() {
  local ids lock
  ids=$(stat -c '%d %i' "$1" 2>/dev/null) || return 1
  # shellcheck disable=SC2086
  ids=server-$(printf '%x-%x' $ids)
  for lock in "/tmp/.wine-$(id -u)/$ids/lock" /tmp/wine-*/"$ids"/lock; do
    if wine_lock_held "$lock"; then echo "$lock"; return 0; fi
  done
  return 1
}

# Tells whether a process holds a write lock on the file $1.
wine_lock_held() {
  [ -f "$1" ] || return 1
  ! python3 -c '
import fcntl, sys
with open(sys.argv[1], "a") as f:
    try:
        fcntl.lockf(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError:
        sys.exit(1)
' "$1"
}

# Makes the prefix anew as a copy of the prefix of the bench $1 (a template made already), which
# takes a second or two where wineboot takes a minute. The copy is taken only while no server
# runs for the template: a running server keeps registry changes in memory and writes them out
# when it likes, so a copy taken then may hold half of one. The template's bench is locked for the
# copy (shared with the other copies, against a change of the template). The system folders
# (1.2 GB of DLLs, which Wine writes only as wineboot makes or updates a prefix) are hard links to
# the template's; everything else, the registry among it, is a copy of its own. Fails, leaving no
# prefix, where the template is not ready or its server runs.
wine_copy_prefix() {
  local template=$1/prefix rc=1
  rm -rf "$WINEPREFIX"
  {
    flock -s 8
    if ! WINEPREFIX=$template wine_make_prefix --check; then
      echo "wine-env: the template prefix $template is not made" >&2
    elif wine_server_running "$template"; then
      echo "wine-env: a wine server runs for the template prefix $template: not copied" >&2
    else
      local system=./drive_c/windows/system32 wow=./drive_c/windows/syswow64
      mkdir -p "$WINEPREFIX" &&
        tar -C "$template" --exclude="$system" --exclude="$wow" -cf - . | tar -C "$WINEPREFIX" -xpf - &&
        cp -a --link "$template/$system" "$template/$wow" "$WINEPREFIX/drive_c/windows/" && rc=0
    fi
  } 8>"$1/lock"
  [ "$rc" = 0 ] || rm -rf "$WINEPREFIX"
  return $rc
}

# Wine draws the caption buttons, the system menu's marks and the check marks with its Marlett
# font (fonts-wine). This Wine does not load it from its data folder; from the prefix's Fonts
# folder it does.
wine_prefix_fonts() {
  local fonts=$WINEPREFIX/drive_c/windows/Fonts
  [ -f /usr/share/wine/fonts/marlett.ttf ] || return 0
  [ -f "$fonts/marlett.ttf" ] && return 0
  mkdir -p "$fonts" && cp /usr/share/wine/fonts/marlett.ttf "$fonts/"
}

# Wine's own help viewer draws no page without an HTML engine, which Debian does not ship for
# Wine. In a prefix for people (make run) the .chm association goes to winebrowser, which hands
# the file, as a file: URL, to tools/chm-viewer.sh, which opens it in xchm, a native viewer. The
# program itself still only asks the shell to "open" its help file.
wine_native_help() {
  local viewer
  viewer=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/chm-viewer.sh
  [ -f "$WINEPREFIX/.tessaly-native-help" ] && [ "$(cat "$WINEPREFIX/.tessaly-native-help")" = "$viewer" ] &&
    return 0
  "$wine64" reg add 'HKCR\chm.file\shell\open\command' /ve \
    /d '"C:\windows\system32\winebrowser.exe" "%1"' /f </dev/null >/dev/null 2>&1 9>&- &&
  "$wine64" reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d "$viewer" /f \
    </dev/null >/dev/null 2>&1 9>&- &&
  printf '%s' "$viewer" >"$WINEPREFIX/.tessaly-native-help"
}
