#!/usr/bin/env python3
"""Writes THIRD-PARTY-NOTICES.txt for the zip: the notices of the code that the executable links
statically besides its own, taken from the copyright files of the Debian packages that provide
that code, never retyped.

What is linked is read from the link map that the executable's link writes (app/CMakeLists.txt):
every object file the link loaded and every archive member it took. An input given by a path
relative to the build folder is the project's own; every other one must belong to an installed
package, which dpkg names.
 - The MinGW-w64 run time (a package with a machine-readable copyright file): its stanzas that
   cover what is linked, that is the package's default stanza ("Files: *", the Zope Public
   License 2.1, whose clause 2 asks a binary distribution to reproduce the notice) and each
   stanza that names the source file of a linked member (mingw_pformat.c brings in David M.
   Gay's gdtoa, under Lucent's notice). A member's source is known by its name only, not its
   folder; stanzas of public-domain files ask for nothing and are left out.
 - GCC's run-time libraries (libgcc, libstdc++: a copyright file in prose): the paragraph that
   puts them under the GPL with the GCC Runtime Library Exception, and the exception's text,
   which asks for no notice in a program compiled with GCC; they are named so that a reader knows.
Lines end in CRLF, as Notepad on every Windows reads them.
usage: make-notices.py LINK_MAP OUT
"""
import fnmatch
import os
import re
import subprocess
import sys
from collections import defaultdict

DOC = "/usr/share/doc/{}/copyright"
# The GCC copyright file's paragraph that names the run-time libraries under the exception, and
# the exception itself, each up to the blank lines that end it.
GCC_LIBRARIES_FROM = "The following runtime libraries are licensed under the terms of the"
GCC_EXCEPTION_FROM = "GCC RUNTIME LIBRARY EXCEPTION"
GCC_EXCEPTION_TO = "requirements of the license of GCC."
RULE = "=" * 78
INTRO = """Third-party notices of tessaly.exe

tessaly.exe is linked with parts of the run time of the compiler that built
it. Below, for each Debian package that provided linked code: the files that
the link took code from, and the notices of that code as the package's
copyright file states them."""
GCC_NOTE = """These libraries are under the GNU General Public License with the GCC
Runtime Library Exception, which lets a program compiled with GCC be
distributed on its own terms and asks for no notice; they are named here so
that a reader knows what the program holds. The copyright file says:"""


def linked_inputs(link_map):
    """{absolute file: set of member names ("" for an object loaded whole)} of the link."""
    text = open(link_map, encoding="utf-8", errors="replace").read()
    inputs = defaultdict(set)
    # Archive members taken, each at the start of a line of the map's first section.
    head = text.split("\nDiscarded input sections", 1)[0]
    for archive, member in re.findall(r"^(\S+\.a)\(([^)]+)\)$", head, re.M):
        inputs[archive].add(member)
    # Object files loaded whole.
    for obj in re.findall(r"^LOAD (\S+\.o(?:bj)?)$", text, re.M):
        inputs[obj].add("")
    return {os.path.realpath(path): members for path, members in inputs.items() if os.path.isabs(path)}


def package_of(path):
    found = subprocess.run(["dpkg", "-S", path], capture_output=True, text=True)
    if found.returncode != 0:
        sys.exit(f"make-notices: no installed package holds {path}, which the link map names")
    return found.stdout.split(":", 1)[0]


def version_of(package):
    return subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], capture_output=True, text=True,
                          check=True).stdout


def source_name(member):
    """The source file name of an archive member: lib32_libmingwex_a-mingw_pformat.o gives mingw_pformat."""
    return re.sub(r"^lib(?:32|64)_lib\w+?_a-", "", os.path.splitext(member)[0])


def dep5_stanzas(text):
    """The paragraphs of a machine-readable copyright file, each as (fields, text)."""
    stanzas = []
    for block in re.split(r"\n\s*\n", text.strip("\n")):
        fields, key = {}, None
        for line in block.split("\n"):
            if line[:1] in (" ", "\t") and key:
                fields[key] += "\n" + line.strip()
            elif ":" in line:
                key, value = line.split(":", 1)
                fields[key] = value.strip()
        stanzas.append((fields, block))
    return stanzas


def mingw_notices(text, members):
    sources = {source_name(m) for m in members if m}
    chosen = []
    for fields, block in dep5_stanzas(text):
        files = fields.get("Files", "").split()
        if not files or fields.get("License", "").startswith("public-domain"):
            continue
        named = [f for f in files if not f.endswith("/*") and f != "*"]
        if "*" in files or any(fnmatch.fnmatch(s, os.path.splitext(os.path.basename(f))[0]) for f in named
                               for s in sources):
            chosen.append(block)
    return chosen


def gcc_notices(text):
    start = text.index(GCC_LIBRARIES_FROM)
    listed = text.index("):\n\n", start) + 4
    libraries = text[start:text.index("\n\n", listed)]
    start = text.index(GCC_EXCEPTION_FROM)
    exception = text[start:text.index(GCC_EXCEPTION_TO, start) + len(GCC_EXCEPTION_TO)]
    return [libraries, exception]


def main():
    link_map, out = sys.argv[1], sys.argv[2]
    by_package = defaultdict(lambda: defaultdict(set))
    for path, members in linked_inputs(link_map).items():
        by_package[package_of(path)][os.path.basename(path)] |= members
    # Packages built from one source share one copyright file (GCC's C and C++ packages): one
    # section for them all.
    by_copyright = defaultdict(list)
    for package in sorted(by_package):
        by_copyright[open(DOC.format(package), encoding="utf-8").read()].append(package)

    parts = [INTRO]
    for text, packages in sorted(by_copyright.items(), key=lambda item: item[1]):
        files = defaultdict(set)
        for package in packages:
            for name, members in by_package[package].items():
                files[name] |= members
        if text.startswith("Format:"):
            notices = mingw_notices(text, set().union(*files.values()))
        elif GCC_EXCEPTION_FROM in text:
            notices = [GCC_NOTE] + gcc_notices(text)
        else:
            sys.exit(f"make-notices: {DOC.format(packages[0])} is neither machine-readable nor GCC's")
        named = "\n".join(f"{package} {version_of(package)}" for package in packages)
        parts.append(f"{RULE}\n{named}\nlinked: {', '.join(sorted(files))}\n{RULE}")
        parts += notices
    with open(out, "wb") as f:
        f.write(("\n\n".join(parts) + "\n").replace("\n", "\r\n").encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
