#!/usr/bin/env python3
"""Writes the product's zip from a staged folder, the same bytes from the same files wherever and
whenever it runs:
 - one entry for the folder, then one for each file in it, in the order of their stored names;
 - every entry has the time given (the commit's, in UTC: a zip keeps no time zone) and fixed
   permissions (rw-r--r-- for files, rwxr-xr-x for the folder, with the MS-DOS folder bit), and
   nothing of the machine it was made on (no owner, no extra time fields);
 - each name is stored in code page 932, without the UTF-8 flag, as Japanese Windows (XP's
   Explorer included) reads it, and carries the Info-ZIP Unicode Path extra field (0x7075:
   version 1, the CRC-32 of the stored name, the name in UTF-8), from which extractors that read
   it (7-Zip and Info-ZIP's unzip among them) give the right names on a system of any code page;
 - files are deflated at level 9; the folder is stored.
The zip is written here, field by field, as the format lays it out: Python's zipfile stores a name
that is not ASCII only in UTF-8, with the UTF-8 flag.
usage: make-zip.py ZIP EPOCH STAGE FOLDER   (STAGE/FOLDER is the folder the zip holds)
"""
import os
import struct
import sys
import time
import zlib

FILE_MODE = 0o100644
FOLDER_MODE = 0o040755
MSDOS_FOLDER = 0x10
MADE_BY_UNIX = 3  # the high half of an entry's external attributes holds its Unix permissions
VERSION = 20  # 2.0: folders and deflate
STORED, DEFLATED = 0, 8


def unicode_path_field(stored, name):
    utf8 = name.encode("utf-8")
    return struct.pack("<HHBI", 0x7075, 1 + 4 + len(utf8), 1, zlib.crc32(stored)) + utf8


def dos_time(date_time):
    year, month, day, hour, minute, second = date_time
    return (hour << 11 | minute << 5 | second // 2), ((year - 1980) << 9 | month << 5 | day)


def deflate(data):
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)  # a raw deflate stream, as a zip holds it
    return packer.compress(data) + packer.flush()


def write_zip(path, date_time, entries):
    """entries: (name, mode, data) in the order to store them; a folder's name ends in "/"."""
    zip_time, zip_date = dos_time(date_time)
    body, directory = bytearray(), bytearray()
    for name, mode, data in entries:
        stored = name.encode("cp932")
        extra = unicode_path_field(stored, name)
        method = STORED if name.endswith("/") else DEFLATED
        packed = data if method == STORED else deflate(data)
        crc = zlib.crc32(data)
        attributes = mode << 16 | (MSDOS_FOLDER if name.endswith("/") else 0)
        offset = len(body)
        body += struct.pack("<IHHHHHIIIHH", 0x04034B50, VERSION, 0, method, zip_time, zip_date, crc,
                            len(packed), len(data), len(stored), len(extra)) + stored + extra + packed
        directory += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, MADE_BY_UNIX << 8 | VERSION, VERSION, 0,
                                 method, zip_time, zip_date, crc, len(packed), len(data), len(stored),
                                 len(extra), 0, 0, 0, attributes, offset) + stored + extra
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(directory), len(body), 0)
    with open(path, "wb") as f:
        f.write(body + directory + end)


def main():
    zip_path, epoch, stage, folder = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    date_time = time.gmtime(max(epoch, 315532800))[:6]  # a zip holds no time before 1980
    names = sorted(os.listdir(os.path.join(stage, folder)), key=lambda n: n.encode("cp932"))
    entries = [(folder + "/", FOLDER_MODE, b"")]
    for name in names:
        with open(os.path.join(stage, folder, name), "rb") as f:
            entries.append((f"{folder}/{name}", FILE_MODE, f.read()))
    write_zip(zip_path, date_time, entries)
    return 0


if __name__ == "__main__":
    sys.exit(main())
