#!/usr/bin/env python3
"""Draws the Barsmith product icon (colour bars on a rounded dark tile with a
crosshair circle) as PNGs in three sizes, a Windows .ico holding them and a
scalable SVG of the same geometry (for the hicolor icon theme).
Standard library only; run from this folder to regenerate."""
import struct
import zlib

BARS = [(0xC0, 0xC0, 0xC0), (0xC0, 0xC0, 0x00), (0x00, 0xC0, 0xC0), (0x00, 0xC0, 0x00),
        (0xC0, 0x00, 0xC0), (0xC0, 0x00, 0x00), (0x00, 0x00, 0xC0)]
TILE = (0x14, 0x17, 0x1B)
ACCENT = (0x00, 0xE0, 0x8A)


def pixel(x, y, n):
    u, v = (x + 0.5) / n, (y + 0.5) / n
    r = 0.18  # corner radius as a fraction of the size
    cx = min(max(u, r), 1 - r)
    cy = min(max(v, r), 1 - r)
    if (u - cx) ** 2 + (v - cy) ** 2 > r * r:
        return (0, 0, 0, 0)
    d = ((u - 0.5) ** 2 + (v - 0.5) ** 2) ** 0.5
    ring = abs(d - 0.30) < max(0.022, 1.2 / n)
    cross = (abs(u - 0.5) < max(0.012, 0.6 / n) or abs(v - 0.5) < max(0.012, 0.6 / n)) and d < 0.36
    if ring or cross:
        return ACCENT + (255,)
    if 0.14 <= v <= 0.86 and 0.12 <= u <= 0.88:
        i = min(int((u - 0.12) / 0.76 * len(BARS)), len(BARS) - 1)
        return BARS[i] + (255,)
    return TILE + (255,)


def png(n):
    rows = b''.join(b'\0' + b''.join(bytes(pixel(x, y, n)) for x in range(n)) for y in range(n))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', n, n, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b''))


def ico(images):
    header = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, data = b'', b''
    for n, image in images:
        entries += struct.pack('<BBBBHHII', n % 256, n % 256, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    return header + entries + data


def hex_colour(rgb):
    return '#%02x%02x%02x' % rgb


def svg():
    # The same figure as pixel(), in a 128-unit square; every length is the
    # fraction used above times 128. The ring and cross are the accent strokes
    # at their large-size widths (2 * 0.022 and 2 * 0.012).
    n = 128

    def f(value):
        return f'{value * n:g}'

    bar_w = 0.76 / len(BARS)
    bars = ''.join(
        f'  <rect x="{f(0.12 + i * bar_w)}" y="{f(0.14)}" width="{f(bar_w)}" height="{f(0.72)}" fill="{hex_colour(c)}"/>\n'
        for i, c in enumerate(BARS))
    accent = hex_colour(ACCENT)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{n}" height="{n}" viewBox="0 0 {n} {n}">\n'
            f'  <defs><clipPath id="cross"><circle cx="{f(0.5)}" cy="{f(0.5)}" r="{f(0.36)}"/></clipPath></defs>\n'
            f'  <rect width="{n}" height="{n}" rx="{f(0.18)}" fill="{hex_colour(TILE)}"/>\n'
            + bars +
            f'  <circle cx="{f(0.5)}" cy="{f(0.5)}" r="{f(0.30)}" fill="none" stroke="{accent}" stroke-width="{f(0.044)}"/>\n'
            f'  <g clip-path="url(#cross)" fill="{accent}">\n'
            f'    <rect x="{f(0.488)}" y="0" width="{f(0.024)}" height="{n}"/>\n'
            f'    <rect x="0" y="{f(0.488)}" width="{n}" height="{f(0.024)}"/>\n'
            f'  </g>\n'
            f'</svg>\n')


sizes = [32, 128, 256]
images = [(n, png(n)) for n in sizes]
for n, image in images:
    with open(f'barsmith-{n}.png', 'wb') as f:
        f.write(image)
with open('barsmith.ico', 'wb') as f:
    f.write(ico(images))
with open('barsmith.svg', 'w') as f:
    f.write(svg())
