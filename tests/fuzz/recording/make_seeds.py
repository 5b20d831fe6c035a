#!/usr/bin/env python3
"""Writes the seed corpus of the recording fuzzer: a few small recording
images, valid ones of each width and version and damaged ones. Run once from
this folder; the files are kept in corpus/."""

import os
import struct

SIZE = 2740


def header(version, width, channels, frames, numbers=None, rate=100):
    h = bytearray(SIZE)
    struct.pack_into('<HH', h, 0, SIZE, 0x7F00 | version)
    struct.pack_into('<IIHH', h, 8, frames * 1000 // rate, frames, rate, width)
    struct.pack_into('<H', h, 28, channels)
    numbers = numbers or list(range(channels))
    for slot in range(16):
        h[52 + slot] = numbers[slot] if slot < channels else 0xFF
        if slot < channels:
            label = ('C%d' % numbers[slot]).encode()
            h[84 + 10 * slot:84 + 10 * slot + len(label)] = label
    struct.pack_into('<f', h, 593, 1.0)
    return h


def samples(width, values):
    if width == 8:
        return bytes(v & 0xFF for v in values)
    return b''.join(struct.pack('<H', v & 0xFFFF) for v in values)


def image(h, width, values, ring_end=None, header_length=SIZE, padding=b''):
    """The header (its first header_length bytes, then padding) and the samples."""
    data = samples(width, values)
    struct.pack_into('<H', h, 0, header_length)
    struct.pack_into('<I', h, 4, len(data))
    struct.pack_into('<I', h, 24, len(values) if ring_end is None else ring_end)
    return bytes(h[:header_length]) + padding + data


def complemented(text, size):
    field = bytearray(size)
    for i, c in enumerate(text.encode()):
        field[i] = 255 - c
    return field


def jaw(frames, top):
    out = []
    for f in range(frames):
        opening = abs((f % 40) - 20) * top // 40
        out += [top // 4 + opening, top // 2 - opening // 3, top * 45 // 100]
    return out


def seeds():
    out = {}
    h = header(7, 8, 2, 8, [4, 5])
    h[372:381] = b'Ann Berg\0'
    out['valid-8bit-v7'] = image(h, 8, [(i * 37) & 0xFF for i in range(16)])

    h = header(4, 12, 3, 30, [1, 0, 3])
    h[372:398] = complemented('Ann Berg', 26)
    h[597:623] = complemented('Dr Who', 26)
    struct.pack_into('<H', h, 32, 0x10)
    struct.pack_into('<hhh', h, 556, -30, 12, 5)
    out['valid-12bit-v4-jaw'] = image(h, 12, jaw(30, 4096))

    h = header(7, 16, 3, 30, [1, 0, 3], rate=1000)
    struct.pack_into('<H', h, 32, 0x30)
    struct.pack_into('<i', h, 1230, 2)
    struct.pack_into('<ii', h, 1580, 5, 20)
    struct.pack_into('<i', h, 2724, 2)
    struct.pack_into('<II', h, 2728, 3, 9)
    struct.pack_into('<h', h, 1562, 2)
    struct.pack_into('<h', h, 1564, 4)
    h[68] = 32
    out['valid-16bit-v7-markers'] = image(h, 16, jaw(30, 65536))

    h = header(3, 12, 2, 6, [2, 12])
    struct.pack_into('<H', h, 32, 0x20)
    struct.pack_into('<i', h, 1230, 3)
    struct.pack_into('<iii', h, 1234, 1, 2, 3)
    out['old-12bit-v3-pauses'] = image(h, 12, [2000 + 13 * i for i in range(12)])

    out['long-header-16bit'] = image(header(7, 16, 2, 4, [4, 5]), 16, range(8),
                                     header_length=SIZE + 20, padding=b'\x5a' * 20)
    out['short-header-12bit'] = image(header(7, 12, 1, 4, [4]), 12, [1, 2, 3, 4], header_length=600)

    out['damaged-truncated'] = image(header(7, 16, 3, 30, [1, 0, 3]), 16, jaw(30, 65536))[:2000]

    h = header(7, 8, 17, 2)
    out['damaged-17-channels'] = image(h, 8, range(34))

    h = header(7, 12, 2, 8, [4, 5])
    data = image(h, 12, range(16))
    out['damaged-byte-count'] = data[:4] + struct.pack('<I', 0x7FFFFFFF) + data[8:]

    h = header(6, 16, 2, 4, [1, 3])
    struct.pack_into('<II', h, 20, 99, 12345)
    struct.pack_into('<i', h, 1230, 40)
    struct.pack_into('<i', h, 2724, 7)
    struct.pack_into('<h', h, 1562, 30)
    struct.pack_into('<h', h, 1564, -2)
    h[244:372] = b'D' * 128
    out['damaged-counts-and-ring'] = image(h, 16, range(8), ring_end=12345)
    return out


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus')
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds().items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
