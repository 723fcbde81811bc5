#!/usr/bin/env python3
"""Makes the product's zip as make dist does, into a folder of the test's own, and reads it back as
a Japanese Windows user's Explorer would, and as an extractor that reads UTF-8 names would:
 - one folder tessaly-VERSION holding exactly the program, its three masks, its help, the
   readme and the licence, their names stored in code page 932 (no UTF-8 flag), each file the
   one of the 32-bit program's folder;
 - every entry also names itself in UTF-8 in an Info-ZIP Unicode Path extra field (0x7075,
   version 1, the CRC-32 of the stored name), the same name as the stored one;
 - the entries in the order of their names, each with the time make-dist.sh gives them
   (SOURCE_DATE_EPOCH where it is set, else the commit's) and fixed permissions,
   and the zip's SHA-256 beside it in tessaly-VERSION-windows.zip.sha256;
 - the licence is the MIT licence of the tessaly authors, with CRLF line ends;
 - the third-party notices, with CRLF line ends, name every library that the program's link map
   shows linked, and hold each licence that what is linked asks for (a table of its own below,
   from what the licences say, not from the tool that writes the file), and none of code that
   is not linked;
 - the program is the 32-bit build (the product), not its 64-bit sibling;
 - the readme decodes as code page 932, every line ends in CRLF, and it says the version, what a
   user must know before the first run and for the first composite, who holds the copyright and
   under which licence, and it calls each thing by the one name the help uses.
usage: check-dist-zip.py SOURCE_DIR OUT_DIR DIST_DIR VERSION_FILE LINK_MAP
  (DIST_DIR the 32-bit program's folder, VERSION_FILE the version the win32 build wrote,
  LINK_MAP the map of its link)
"""
import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import time
import zipfile
import zlib
from pathlib import Path

NOTICES = "THIRD-PARTY-NOTICES.txt"
FILES = ["tessaly.exe", "m170.dat", "m150.dat", "m130.dat", "テサリー.chm", "LICENSE.txt", NOTICES, "お読みください.txt"]
COPIED = ["tessaly.exe", "m170.dat", "m150.dat", "m130.dat", "テサリー.chm"]  # as they are in DIST_DIR
LICENCE_SAYS = ["MIT License", "Copyright (c) 2026 the tessaly authors", "THE SOFTWARE IS PROVIDED \"AS IS\""]
FILE_MODE, FOLDER_MODE = 0o100644, 0o040755
# What a linked input asks of the notices: (what, the map's line of a linked input, words the
# notices must hold where such a line is in the map, and must not where none is).
MINGW_LIB = r"^(?:LOAD )?/\S*/i686-w64-mingw32/lib/"
NOTICES_NEED = [
    # The Zope Public License 2.1, clause 2: a binary distribution reproduces the notice.
    ("MinGW-w64 run-time code", MINGW_LIB, ["License: ZPL-2.1", "Redistributions in binary form must reproduce"]),
    # David M. Gay's gdtoa under Lucent's notice (the printf of libmingwex formats through it).
    ("gdtoa", r"/libmingwex\.a\(\S*(?:gdtoa|dmisc|gmisc|misc|mingw_pformat)\.o\)$",
     ["Lucent Technologies", "LUCENT DISCLAIMS ALL WARRANTIES"]),
    ("gdtoa's qnan or strtodnrp", r"/libmingwex\.a\(\S*(?:qnan|strtodnrp)\.o\)$", ["2004, 2005 David M. Gay"]),
    ("Keith Marshall's printf", r"/libmingwex\.a\(\S*mingw_[a-z]*printf\.o\)$", ["Copyright: Keith Marshall"]),
    ("Sun's erf", r"/libmingwex\.a\(\S*_erf\.o\)$", ["Sun Microsystems"]),
    ("winpthreads", r"/libwinpthread\.a\(", ["winpthreads"]),
    # libgcc and libstdc++ ask for no notice; the file says so, and names them.
    ("GCC's run-time libraries", r"/libgcc(?:_eh)?\.a\(|/libstdc\+\+\.a\(|crtbegin\.o$",
     ["GCC RUNTIME LIBRARY EXCEPTION", "asks for no notice"]),
]
# What the readme must tell, as the user reads it: the version is added below.
README_SAYS = [
    "630 × 630 ピクセル", "24 ビット", "m170.dat", "テサリー.chm", "tessaly.exe と同じフォルダー",
    "Windows XP SP3", "SSE2", "展開する前に", "ブロックの解除", "SmartScreen", "デジタル署名",
    "フォルダーを丸ごと削除すればアンインストール",
    "初めての合成", "完了のメッセージは出ません", "Enter キーを押すと", "アクセスが拒否されました",
    "THIRD-PARTY-NOTICES.txt",
    "拡張子", "「tessaly」", "そのもののブロックを解除", "スマート アプリ コントロール",
    "フォルダーを削除したときに、その画像も", "7-Zip", "Unicode", "English:",
    "ソフト名", "著作権", "(C) 2026 tessaly の作者", "MIT ライセンス", "LICENSE.txt", "転載・再配布", "最新版",
    "連絡先", "更新履歴", "初版", "Web ページへのナビゲーションは", "テサリー自身は", "同じバージョンです",
]
# Names the help does not use for the things it names (メニュー バー, 「開く」ダイアログ, Alt+F4, 後).
README_NEVER_SAYS = ["メニューバー", "タイトルバー", "Alt＋", "ファイルを開くダイアログ", "保存のダイアログ", "あとで", "したあと",
                     "パソコン", "フリー ソフト", "テサリーの画面", "クリックした直後", "枠だけ"]

failures = []


def fail(what):
    failures.append(what)
    print("FAIL:", what)


def pe_machine(data):
    at = struct.unpack_from("<I", data, 0x3C)[0]
    return struct.unpack_from("<H", data, at + 4)[0] if data[at:at + 4] == b"PE\0\0" else None


def unicode_path(extra):
    """(version, CRC-32, UTF-8 name) of the Info-ZIP Unicode Path field in extra, or None."""
    at = 0
    while at + 4 <= len(extra):
        tag, size = struct.unpack_from("<HH", extra, at)
        if tag == 0x7075 and size >= 5:
            version, crc = struct.unpack_from("<BI", extra, at + 4)
            return version, crc, extra[at + 9:at + 4 + size]
        at += 4 + size
    return None


def check_crlf(what, data):
    lines = data.split(b"\n")
    if lines[-1] != b"":
        fail(f"the {what}'s last line has no line end")
    bare = [i + 1 for i, line in enumerate(lines[:-1]) if not line.endswith(b"\r")]
    if bare:
        fail(f"the {what}'s lines {bare[:5]} end in LF alone, not CRLF")


def check_notices(text, link_map):
    linked = link_map.split("\nDiscarded input sections", 1)[0].splitlines() + \
        [line for line in link_map.splitlines() if line.startswith("LOAD ") and line.endswith(".o")]
    for what, line, words in NOTICES_NEED:
        is_linked = any(re.search(line, l) for l in linked)
        for w in words:
            if is_linked and w not in text:
                fail(f"the notices lack {w!r}, which {what} asks for: the link map shows it linked")
            elif not is_linked and w in text:
                fail(f"the notices say {w!r} of {what}, which the link map does not show linked")
    # Every library and object of the system that the link took code from is named.
    for path in sorted({m.group(1) for l in linked for m in [re.match(r"^(/\S+?\.a)\(", l)] if m} |
                       {l[5:] for l in linked if l.startswith("LOAD /")}):
        if os.path.basename(path) not in text:
            fail(f"the notices do not name {os.path.basename(path)}, which the link map shows linked")


def main():
    source, out, dist, version_file, link_map = (Path(a) for a in sys.argv[1:6])
    shutil.rmtree(out, ignore_errors=True)
    made = subprocess.run([str(source / "tools" / "make-dist.sh"), str(out)], capture_output=True, text=True)
    if made.returncode != 0:
        print(made.stdout, made.stderr)
        fail("make-dist.sh failed")
        return 1
    version = version_file.read_text().strip()
    zips = sorted(out.glob("*.zip"))
    if [z.name for z in zips] != [f"tessaly-{version}-windows.zip"]:
        fail(f"make dist made {[z.name for z in zips]}, not the one zip tessaly-{version}-windows.zip")
        if not zips:
            return 1
    folder = f"tessaly-{version}"

    # The time make-dist.sh gives every entry: SOURCE_DATE_EPOCH where that is set, else the
    # commit's; no earlier than 1980, which a zip cannot hold, and in steps of two seconds.
    epoch = os.environ.get("SOURCE_DATE_EPOCH") or subprocess.run(
        ["git", "-C", str(source), "log", "-1", "--format=%ct"], capture_output=True, text=True, check=True).stdout
    epoch = max(int(epoch), 315532800)
    want_time = time.gmtime(epoch - epoch % 2)[:6]

    with zipfile.ZipFile(zips[0]) as z:
        entries = {}
        stored = []
        for info in z.infolist():
            if info.flag_bits & 0x800:
                fail(f"{info.filename} is stored with the UTF-8 flag, which Windows XP's Explorer does not read")
                continue
            raw = info.filename.encode("cp437")  # the stored bytes, as zipfile decoded them
            stored.append(raw)
            try:
                name = raw.decode("cp932")
            except UnicodeDecodeError:
                fail(f"the name {raw!r} in the zip is not code page 932")
                continue
            entries[name] = info
            field = unicode_path(info.extra)
            if field is None:
                fail(f"{name} has no Unicode Path field (0x7075)")
            elif field[0] != 1 or field[1] != zlib.crc32(raw):
                fail(f"{name}: the Unicode Path field is version {field[0]} with CRC {field[1]:08x}, "
                     f"not version 1 with the stored name's CRC {zlib.crc32(raw):08x}")
            elif field[2] != name.encode("utf-8"):
                fail(f"{name}: the Unicode Path field names {field[2].decode('utf-8', 'replace')}")
            if info.date_time != want_time:
                fail(f"{name} has the time {info.date_time}, not {want_time}")
            mode = FOLDER_MODE if name.endswith("/") else FILE_MODE
            if info.create_system != 3 or info.external_attr >> 16 != mode:
                fail(f"{name} has the permissions {info.external_attr >> 16:o} (system {info.create_system}), "
                     f"not {mode:o}")
        if stored != sorted(stored):
            fail(f"the entries are not in the order of their names: {[n.decode('cp932', 'replace') for n in stored]}")
        want = {f"{folder}/"} | {f"{folder}/{f}" for f in FILES}
        for name in sorted(want - set(entries)):
            fail(f"the zip lacks {name}")
        for name in sorted(set(entries) - want):
            fail(f"the zip holds {name}, which it should not")

        for f in COPIED:
            info = entries.get(f"{folder}/{f}")
            if info and z.read(info) != (dist / f).read_bytes():
                fail(f"{f} in the zip is not the one of dist/win32")
        exe = entries.get(f"{folder}/tessaly.exe")
        if exe and pe_machine(z.read(exe)) != 0x14C:
            fail("tessaly.exe in the zip is not the 32-bit (i386) program")

        info = entries.get(f"{folder}/お読みください.txt")
        if info:
            data = z.read(info)
            try:
                text = data.decode("cp932")
            except UnicodeDecodeError as e:
                fail(f"the readme is not code page 932: {e}")
                text = ""
            check_crlf("readme", data)
            for words in README_SAYS + [version]:
                if words not in text:
                    fail(f"the readme does not say {words!r}")
            for words in README_NEVER_SAYS:
                if words in text:
                    fail(f"the readme says {words!r}, a name the help does not use")
            for left in re.findall(r"@[A-Z_]+@", text):
                fail(f"the readme still holds {left}, which make dist fills in")
            # A reader whose Windows shows the readme in another code page still reads ASCII.
            english = text[text.find("English:"):].split("\r\n\r\n")[0]
            if not english.isascii():
                fail(f"the readme's English note is not all ASCII: {english!r}")

        info = entries.get(f"{folder}/LICENSE.txt")
        if info:
            data = z.read(info)
            check_crlf("licence", data)
            for words in LICENCE_SAYS:
                if words.encode("ascii") not in data:
                    fail(f"the licence does not say {words!r}")

        info = entries.get(f"{folder}/{NOTICES}")
        if info:
            data = z.read(info)
            check_crlf("notices", data)
            check_notices(data.decode("utf-8", "replace"), link_map.read_text(errors="replace"))

    sums = out / f"{zips[0].name}.sha256"
    want_sum = f"{hashlib.sha256(zips[0].read_bytes()).hexdigest()}  {zips[0].name}\n"
    if not sums.is_file():
        fail(f"make dist wrote no {sums.name} beside the zip")
    elif sums.read_text() != want_sum:
        fail(f"{sums.name} says {sums.read_text()!r}, not {want_sum!r}")
    if failures:
        return 1
    print(f"{zips[0].name}: {len(FILES)} files in {folder}/, CP932 and UTF-8 names, in order, their time, "
          f"the readme CP932 with CRLF, the licence, SHA-256 {want_sum.split()[0]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
