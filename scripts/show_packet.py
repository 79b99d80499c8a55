#!/usr/bin/env python3
"""Lists the messages of a type 2+ packet in a readable form."""
import struct
import sys


def read_cstring(data, pos):
    end = data.index(b"\0", pos)
    return data[pos:end], end + 1


def show(path):
    data = open(path, "rb").read()
    (orig_node, dest_node, year, month, day, hour, minute, second, _baud, ptype,
     orig_net, dest_net) = struct.unpack_from("<12H", data, 0)
    orig_zone, dest_zone, orig_point, dest_point = struct.unpack_from("<4H", data, 46)
    print(f"{path}: type {ptype}, {orig_zone}:{orig_net}/{orig_node}.{orig_point} -> "
          f"{dest_zone}:{dest_net}/{dest_node}.{dest_point}, "
          f"{year:04}-{month + 1:02}-{day:02} {hour:02}:{minute:02}:{second:02}")
    pos, count = 58, 0
    while pos + 2 <= len(data):
        (mtype,) = struct.unpack_from("<H", data, pos)
        if mtype == 0:
            break
        attr = struct.unpack_from("<H", data, pos + 10)[0]
        pos += 14
        date, pos = read_cstring(data, pos)
        to, pos = read_cstring(data, pos)
        frm, pos = read_cstring(data, pos)
        subj, pos = read_cstring(data, pos)
        text, pos = read_cstring(data, pos)
        count += 1
        # A message that names UTF-8 in its CHRS line is shown as UTF-8, any other as code page 437.
        charset = "utf-8" if b"\x01CHRS: UTF-8" in text else "cp437"
        dec = lambda b: b.decode(charset, errors="replace")
        print(f"\n--- message {count}: {dec(date)}  from {dec(frm)!r} to {dec(to)!r}, "
              f"subject {dec(subj)!r}, attributes {attr:#06x}")
        for line in text.split(b"\r")[:-1]:
            shown = dec(line).replace("\x01", "^A").replace("\x10", ">").replace("\x11", "<")
            print("  " + shown)
    print(f"\n{count} message(s), {len(data)} bytes")


if __name__ == "__main__":
    for p in sys.argv[1:]:
        show(p)
