#!/usr/bin/env python3
"""Checks the application manifest embedded in a tessaly.exe, read from its resources as Windows
reads it (type 24, RT_MANIFEST; id 1, the one a process takes as it starts):
 - exactly one manifest, resource 1, and it is well-formed XML;
 - it asks to run as the invoker, without access to other programs' windows
   (requestedExecutionLevel level="asInvoker" uiAccess="false"): then Windows Vista and later
   neither virtualise the program's writes nor read a manifest file laid beside it;
 - trustInfo is in the urn:schemas-microsoft-com:asm.v2 namespace, the one Windows XP's loader
   accepts, declared once;
 - no dependency on any assembly (the common controls version 6 would give the dialogs visual
   styles), and no DPI awareness (dpiAware, dpiAwareness: the system still scales the window).
usage: check-manifest.py tessaly.exe
"""
import struct
import sys
import xml.etree.ElementTree as ET

RT_MANIFEST = 24
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V2 = "{urn:schemas-microsoft-com:asm.v2}"

failures = []


def fail(what):
    failures.append(what)
    print("FAIL:", what)


def resources(data):
    """{(type, id): [bytes of each language's data]} of a PE file's resource directory."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    sections, optional_size = struct.unpack_from("<HxxxxxxxxxxxxH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    rsrc_rva, rsrc_size = struct.unpack_from("<II", data, directories + 2 * 8)
    table = optional + optional_size

    def offset(rva):
        for i in range(sections):
            size, address, raw_size, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
            if address <= rva < address + max(size, raw_size):
                return raw + rva - address
        raise ValueError(f"RVA {rva:#x} lies in no section")

    if rsrc_size == 0:
        return {}
    base = offset(rsrc_rva)

    def entries(at):
        named, numbered = struct.unpack_from("<HH", data, base + at + 12)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", data, base + at + 16 + 8 * i)
            yield (None if name & 0x80000000 else name), target

    found = {}
    for kind, kind_at in entries(0):
        for ident, ident_at in entries(kind_at & 0x7FFFFFFF):
            for _, leaf in entries(ident_at & 0x7FFFFFFF):
                rva, size = struct.unpack_from("<II", data, base + leaf)
                found.setdefault((kind, ident), []).append(data[offset(rva):offset(rva) + size])
    return found


def main():
    exe = sys.argv[1]
    data = open(exe, "rb").read()
    manifests = {key: value for key, value in resources(data).items() if key[0] == RT_MANIFEST}
    if list(manifests) != [(RT_MANIFEST, 1)] or len(manifests[(RT_MANIFEST, 1)]) != 1:
        fail(f"manifest resources {sorted(manifests)}, not the one manifest of id 1 in one language")
        return 1
    text = manifests[(RT_MANIFEST, 1)][0]
    try:
        root = ET.fromstring(text)
    except ET.ParseError as e:
        fail(f"the manifest is not well-formed XML: {e}")
        return 1
    if root.tag != ASM_V1 + "assembly":
        fail(f"the manifest's root is {root.tag}, not asm.v1's assembly")

    levels = root.findall(f"{ASM_V2}trustInfo/{ASM_V2}security/{ASM_V2}requestedPrivileges/{ASM_V2}requestedExecutionLevel")
    if [dict(level.attrib) for level in levels] != [{"level": "asInvoker", "uiAccess": "false"}]:
        anywhere = [(e.tag, dict(e.attrib)) for e in root.iter() if e.tag.endswith("requestedExecutionLevel")]
        fail(f"no one asm.v2 trustInfo asking level=asInvoker uiAccess=false; execution levels: {anywhere}")
    if b"xmlns:" in text or text.count(b"urn:schemas-microsoft-com:asm.v2") != 1:
        fail("a namespace is declared twice or by a prefix, which Windows XP SP2 without KB921337 fails on")

    for element in root.iter():
        name = element.tag.split("}")[-1]
        if name in ("dependency", "dependentAssembly"):
            fail(f"the manifest depends on an assembly: {ET.tostring(element, encoding='unicode').strip()}")
        if name in ("dpiAware", "dpiAwareness"):
            fail(f"the manifest claims DPI awareness: <{name}>{element.text}</{name}>")
    for words in (b"Common-Controls", b"dpiAware"):
        if words in text and not failures:
            fail(f"the manifest names {words.decode()}")

    if failures:
        print(f"{exe}: {len(failures)} check(s) failed")
        return 1
    print(f"{exe}: one manifest, asInvoker, uiAccess false, asm.v2 trustInfo, no dependency, no DPI awareness")
    return 0


if __name__ == "__main__":
    sys.exit(main())
