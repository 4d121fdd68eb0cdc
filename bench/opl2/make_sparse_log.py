#!/usr/bin/env python3
"""Writes logs/sparse_three_channels.log: a 30-second register log in which three channels play
and six are keyed off, the case where a chip that skips silent channels gains most.

0-0.5 s a nine-note chord; then channels 3-8 are keyed off and release to silence (their
F-numbers, feedback and waveforms stay, so their phases keep moving) while channels 0-2 play on:
70 Hz ticks, a note every 7 ticks on a rotating channel among them, a volume change on one and
a slide on another every tick, vibrato and tremolo on some slots. Writes 2 samples apart within a
tick, as the other logs. Deterministic: run it again to get the same file."""
import random

RATE = 49716
TICK = RATE // 70
OFFSETS = [(0, 3), (1, 4), (2, 5), (8, 11), (9, 12), (10, 13), (16, 19), (17, 20), (18, 21)]

rng = random.Random(1994)
writes = []
t = 0


def write(reg, val):
    global t
    writes.append((t, reg, val))
    t += 2


write(0x01, 0x20)
write(0xBD, 0xC0)
for ch, (mod, car) in enumerate(OFFSETS):
    write(0x20 + mod, 0x01 | (0x40 if ch % 3 == 0 else 0) | rng.choice([0x00, 0x20]))
    write(0x40 + mod, 0x10 + rng.randrange(16))
    write(0x60 + mod, 0xF2)
    write(0x80 + mod, 0x58)
    write(0xE0 + mod, rng.randrange(4))
    write(0x20 + car, 0x21 | (0x80 if ch % 4 == 1 else 0) | (0x40 if ch % 3 == 2 else 0))
    write(0x40 + car, 0x04)
    write(0x60 + car, 0xF3)
    write(0x80 + car, 0x38)
    write(0xE0 + car, rng.randrange(4))
    write(0xC0 + ch, (rng.randrange(8) << 1) | (1 if ch == 5 else 0))
fnums = [0x157, 0x181, 0x1B0, 0x202, 0x241, 0x287, 0x2AE, 0x305, 0x360]
for ch in range(9):
    write(0xA0 + ch, fnums[ch] & 0xFF)
    write(0xB0 + ch, 0x20 | (4 << 2) | (fnums[ch] >> 8))

end = 30 * RATE
tick = 0
next_tick = RATE // 2
keyed = [True] * 9
while True:
    t = max(t, next_tick)
    if t >= end - 64:
        break
    if tick == 0:
        for ch in range(3, 9):  # the six that stay off from here on
            write(0xB0 + ch, (4 << 2) | (fnums[ch] >> 8))
    if tick % 7 == 0:
        ch = (tick // 7) % 3
        f = rng.choice([0x157, 0x16B, 0x181, 0x198, 0x1B0, 0x1CA, 0x1E5, 0x202])
        block = rng.choice([3, 4, 5])
        fnums[ch] = f
        write(0xB0 + ch, (block << 2) | (f >> 8))
        write(0xA0 + ch, f & 0xFF)
        write(0xB0 + ch, 0x20 | (block << 2) | (f >> 8))
    write(0x43, 0x04 + (tick % 16))  # channel 0's carrier: a volume swell
    slide = fnums[1] + (tick % 14) - 7  # channel 1: vibrato by hand
    write(0xA1, slide & 0xFF)
    tick += 1
    next_tick += TICK

with open("logs/sparse_three_channels.log", "w") as f:
    f.write("# sparse_three_channels\n")
    f.write("# 30 s: three channels play (0-2) and six are keyed off (3-8) after a half-second chord;\n")
    f.write("# made by bench/opl2/make_sparse_log.py.\n")
    f.write("# format: <sample_index> <reg_hex> <val_hex>; last line <sample_count> end; 49716 Hz\n")
    for when, reg, val in writes:
        f.write(f"{when} {reg:02x} {val:02x}\n")
    f.write(f"{end} end\n")
