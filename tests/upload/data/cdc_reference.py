#!/usr/bin/env python3
"""Reference cut points of the block chunker, written from the chunking rules alone.

Builds a few files from byte recipes, cuts each the plain way (one byte at a time,
hash reduced modulo 2^53 at every step) and writes, for every block, its offset, length
and SHA-256 to cdc_reference.json next to this script. The C++ test rebuilds the same
files from the same recipes and compares its blocks with this table.

Run: python3 cdc_reference.py   (pure Python; takes a minute or two)
"""
import hashlib
import json
import os

MASK64 = (1 << 64) - 1
MOD53 = 1 << 53
MIN_SIZE = 1 << 20
AVG_SIZE = 1 << 22
MAX_SIZE = 1 << 23
STRICT = (1 << 23) - 1
LOOSE = (1 << 21) - 1


def gear_table():
    a = 0x47D0B53 * (1 << 26) + 0x957F2D
    c = 0x15EDFBD * (1 << 26) + 0x367814F
    s = 0x1A2B3C4D5E6F
    table = []
    for _ in range(256):
        s = (a * s + c) % MOD53
        table.append(s)
    return table


GEAR = gear_table()


def next_cut(buf, start, n):
    """Length of the next block of buf[start:start + n]."""
    if n <= MIN_SIZE:
        return n
    m = min(n, MAX_SIZE)
    b = AVG_SIZE if m >= AVG_SIZE else m
    i = MIN_SIZE
    h = 0
    while i < b:
        h = (h * 2 + GEAR[buf[start + i]]) % MOD53
        i += 1
        if h & STRICT == 0:
            return i
    while i < m:
        h = (h * 2 + GEAR[buf[start + i]]) % MOD53
        i += 1
        if h & LOOSE == 0:
            return i
    return m


def split(buf):
    """Cuts with at least 8 MiB in view, or the whole rest of the file."""
    blocks = []
    offset = 0
    total = len(buf)
    while offset < total:
        n = min(total - offset, MAX_SIZE) if total - offset >= MAX_SIZE else total - offset
        # A cut never looks past 8 MiB, so handing it exactly the next 8 MiB (or the
        # rest) is the same as handing it a longer buffer.
        length = next_cut(buf, offset, n)
        blocks.append([offset, length, hashlib.sha256(buf[offset:offset + length]).hexdigest()])
        offset += length
    return blocks


def splitmix64_bytes(seed, length):
    out = bytearray()
    state = seed & MASK64
    while len(out) < length:
        state = (state + 0x9E3779B97F4A7C15) & MASK64
        z = state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK64
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK64
        z = z ^ (z >> 31)
        out += z.to_bytes(8, "little")
    return bytes(out[:length])


def build(recipe):
    parts = []
    for segment in recipe:
        if segment["kind"] == "random":
            parts.append(splitmix64_bytes(segment["seed"], segment["length"]))
        else:
            parts.append(bytes([segment["byte"]]) * segment["length"])
    return b"".join(parts)


MIB = 1 << 20
CASES = [
    {"name": "random 40 MiB", "recipe": [{"kind": "random", "seed": 1, "length": 40 * MIB}]},
    {"name": "zeros 20 MiB", "recipe": [{"kind": "fill", "byte": 0, "length": 20 * MIB}]},
    {"name": "random, zeros, random",
     "recipe": [{"kind": "random", "seed": 7, "length": 12 * MIB + 12345},
                {"kind": "fill", "byte": 0x5A, "length": 10 * MIB},
                {"kind": "random", "seed": 8, "length": 6 * MIB + 1}]},
    {"name": "random 1 MiB + 1", "recipe": [{"kind": "random", "seed": 3, "length": MIB + 1}]},
]


def main():
    table = {
        "gear": {"0": GEAR[0], "1": GEAR[1], "255": GEAR[255]},
        "cases": [],
    }
    for case in CASES:
        data = build(case["recipe"])
        table["cases"].append({"name": case["name"], "recipe": case["recipe"], "size": len(data),
                               "blocks": split(data)})
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cdc_reference.json")
    with open(path, "w") as out:
        json.dump(table, out, indent=1)
        out.write("\n")


if __name__ == "__main__":
    main()
