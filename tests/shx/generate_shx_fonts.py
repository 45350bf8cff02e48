#!/usr/bin/env python3
"""Writes the SHX test fonts under tests/data/shx/ and, beside each well-formed one, a JSON file
with every segment, arc and circle its glyphs draw.

The fonts follow the published shape-definition codes (0 to 14 and vector bytes) and the three
file layouts (shapes, bigfont, unifont). Each glyph is described here as a list of operations;
the same operations give its bytes and, by plain geometry, the strokes it must draw with the base
point at the origin, the identity matrix and scale 1. Nothing here reads a font back.

Run: python3 tests/shx/generate_shx_fonts.py [output folder]
"""
import json
import math
import os
import struct
import sys

# Vector directions: sixteen steps around the compass, every 22.5 degrees.
DIRECTIONS = [(1, 0), (1, 0.5), (1, 1), (0.5, 1), (0, 1), (-0.5, 1), (-1, 1), (-1, 0.5),
              (-1, 0), (-1, -0.5), (-1, -1), (-0.5, -1), (0, -1), (0.5, -1), (1, -1), (1, -0.5)]


def s8(value):
    return value & 0xFF


def octant_byte(start, count, clockwise):
    value = (start << 4) | count
    return s8(-value) if clockwise else value


# Operations: (name, arguments...). encode() gives the bytes, Pen.run() the strokes.
def encode(ops, unifont=False):
    out = bytearray()
    for op in ops:
        kind = op[0]
        if kind == 'down':
            out.append(1)
        elif kind == 'up':
            out.append(2)
        elif kind == 'div':
            out += bytes([3, op[1]])
        elif kind == 'mul':
            out += bytes([4, op[1]])
        elif kind == 'push':
            out.append(5)
        elif kind == 'pop':
            out.append(6)
        elif kind == 'sub':
            if unifont:
                out += bytes([7, op[1] >> 8, op[1] & 0xFF])
            else:
                out += bytes([7, op[1]])
        elif kind == 'xsub':  # number, x origin, y origin, width, height
            out += bytes([7, 0, op[1] >> 8, op[1] & 0xFF, s8(op[2]), s8(op[3]), op[4], op[5]])
        elif kind == 'move':
            out += bytes([8, s8(op[1]), s8(op[2])])
        elif kind == 'moves':
            out.append(9)
            for dx, dy in op[1]:
                out += bytes([s8(dx), s8(dy)])
            out += bytes([0, 0])
        elif kind == 'octant':  # radius, start octant, count, clockwise
            out += bytes([10, op[1], octant_byte(op[2], op[3], op[4])])
        elif kind == 'frac':  # start offset, end offset, radius, start octant, count, clockwise
            out += bytes([11, op[1], op[2], op[3] >> 8, op[3] & 0xFF, octant_byte(op[4], op[5], op[6])])
        elif kind == 'bulge':
            out += bytes([12, s8(op[1]), s8(op[2]), s8(op[3])])
        elif kind == 'bulges':
            out.append(13)
            for dx, dy, b in op[1]:
                out += bytes([s8(dx), s8(dy), s8(b)])
            out += bytes([0, 0])
        elif kind == 'vertical':
            out.append(14)
            out += encode([op[1]], unifont)
        elif kind == 'vec':  # length, direction
            out.append((op[1] << 4) | op[2])
        elif kind == 'end':
            out.append(0)
        elif kind == 'raw':
            out += bytes(op[1])
        else:
            raise ValueError(kind)
    return bytes(out)


def norm(angle):
    angle = math.fmod(angle, 2 * math.pi)
    return angle + 2 * math.pi if angle < 0 else angle


class Pen:
    """The geometry a glyph draws: points in shape units, placed by a base point and a matrix."""

    def __init__(self, font, vertical):
        self.font = font
        self.vertical = vertical
        self.strokes = []
        self.scale = 1.0

    def place(self, state, x, y):
        m, base = state['m'], state['base']
        return (base[0] + x * m[0] + y * m[2], base[1] + x * m[1] + y * m[3])

    def run(self, ops, state):
        """Runs one shape; answers 0, or 2 when the shape must fail."""
        down = True
        stack = []
        for op in ops:
            kind = op[0]
            if kind == 'vertical':
                if not self.vertical:
                    continue
                op = op[1]
                kind = op[0]
            if kind == 'end':
                return 0
            if kind == 'down':
                down = True
            elif kind == 'up':
                down = False
            elif kind == 'div':
                if op[1] == 0:
                    return 2
                self.scale /= op[1]
            elif kind == 'mul':
                self.scale *= op[1]
            elif kind == 'push':
                if len(stack) == 5:
                    return 2
                stack.append(state['pen'])
            elif kind == 'pop':
                if not stack:
                    return 2
                state['pen'] = stack.pop()
            elif kind in ('vec', 'move', 'moves'):
                if kind == 'vec':
                    steps = [(op[1] * DIRECTIONS[op[2]][0], op[1] * DIRECTIONS[op[2]][1])]
                elif kind == 'move':
                    steps = [(op[1], op[2])]
                else:
                    steps = op[1]
                for dx, dy in steps:
                    x, y = state['pen']
                    nx, ny = x + dx * self.scale, y + dy * self.scale
                    if down:
                        self.strokes.append(['segment', *self.place(state, x, y), *self.place(state, nx, ny)])
                    state['pen'] = (nx, ny)
            elif kind in ('octant', 'frac'):
                if kind == 'octant':
                    radius, start, count, clockwise = op[1] * self.scale, op[2], op[3], op[4]
                    a1 = math.radians(start * 45)
                    sweep = math.radians(count * 45)
                else:
                    radius, start, count, clockwise = op[3] * self.scale, op[4], op[5], op[6]
                    sign = -1 if clockwise else 1
                    a1 = math.radians(start * 45 + sign * op[1] * 45 / 256)
                    a_end = math.radians((start + sign * count) * 45 + sign * op[2] * 45 / 256)
                    sweep = abs(a_end - a1)
                a2 = a1 - sweep if clockwise else a1 + sweep
                x, y = state['pen']
                cx, cy = x - radius * math.cos(a1), y - radius * math.sin(a1)
                end = (cx + radius * math.cos(a2), cy + radius * math.sin(a2))
                if down:
                    centre = self.place(state, cx, cy)
                    if sweep == 0:
                        self.strokes.append(['circle', *centre, radius])
                    else:
                        lo, hi = (a2, a1) if clockwise else (a1, a2)
                        self.strokes.append(['arc', *centre, radius, norm(lo), norm(hi)])
                state['pen'] = end
            elif kind in ('bulge', 'bulges'):
                for dx, dy, b in ([op[1:4]] if kind == 'bulge' else op[1]):
                    x, y = state['pen']
                    nx, ny = x + dx * self.scale, y + dy * self.scale
                    if down:
                        p0, p1 = self.place(state, x, y), self.place(state, nx, ny)
                        if b == 0:
                            self.strokes.append(['segment', *p0, *p1])
                        else:
                            self.strokes.append(['arc', *bulge_arc(p0, p1, b / 127)])
                    state['pen'] = (nx, ny)
            elif kind in ('sub', 'xsub'):
                number = op[1]
                if number not in self.font.glyphs or state['depth'] >= 16:
                    return 2
                inner = dict(state, depth=state['depth'] + 1)
                if kind == 'xsub':
                    ox, oy = state['pen'][0] + op[2] * self.scale, state['pen'][1] + op[3] * self.scale
                    shift = self.place(dict(state, base=(0, 0)), ox, oy)
                    inner['base'] = (state['base'][0] + shift[0], state['base'][1] + shift[1])
                    kx, ky = op[4] / self.font.width, op[5] / self.font.above
                    m = state['m']
                    inner['m'] = (kx * m[0], kx * m[1], ky * m[2], ky * m[3])
                    inner['pen'] = (0.0, 0.0)
                if self.run(self.font.glyphs[number][1], inner) == 2:
                    return 2
                if number < 256:
                    state['pen'] = inner['pen']
            elif kind == 'raw':
                raise ValueError('raw bytes have no geometry')
        return 0


def bulge_arc(p0, p1, b):
    """The arc from p0 to p1 whose sagitta is |b| half chords, to the left for b > 0."""
    chord = math.dist(p0, p1)
    included = 4 * math.atan(abs(b))
    radius = chord / (2 * math.sin(included / 2))
    mx, my = (p0[0] + p1[0]) / 2, (p0[1] + p1[1]) / 2
    ux, uy = (p1[0] - p0[0]) / chord, (p1[1] - p0[1]) / chord
    # The centre lies on the chord's bisector, on the left of p0 -> p1 for a counter-clockwise arc
    # of less than half a turn.
    toward = radius * math.cos(included / 2)
    side = 1 if b > 0 else -1
    cx, cy = mx - side * uy * toward, my + side * ux * toward
    first, last = (p0, p1) if b > 0 else (p1, p0)
    return [cx, cy, radius, norm(math.atan2(first[1] - cy, first[0] - cx)),
            norm(math.atan2(last[1] - cy, last[0] - cx))]


class Font:
    def __init__(self, name, above=10, below=3, modes=0, width=10):
        self.name = name
        self.above, self.below, self.modes, self.width = above, below, modes, width
        self.glyphs = {}  # code -> (name, ops)

    def glyph(self, code, name, ops):
        self.glyphs[code] = (name, ops)

    def definition(self, code, unifont=False):
        name, ops = self.glyphs[code]
        if name is None:  # a definition whose name has no terminator
            return encode(ops, unifont)
        return name.encode('latin-1') + b'\0' + encode(ops, unifont)

    def information(self, extra=b''):
        return self.name.encode() + b'\0' + bytes([self.above, self.below, self.modes]) + extra

    def expectations(self, unifont=False):
        table = {}
        for code, (name, ops) in sorted(self.glyphs.items()):
            if code == 0 or any(op[0] == 'raw' for op in ops):
                continue
            entry = {'name': name}
            for vertical in (False, True):
                pen = Pen(self, vertical)
                state = {'pen': (0.0, 0.0), 'base': (0.0, 0.0), 'm': (1, 0, 0, 1), 'depth': 0}
                answer = pen.run(ops, state)
                entry['vertical' if vertical else 'horizontal'] = {
                    'answer': answer, 'strokes': pen.strokes, 'pen': list(state['pen']), 'scale': pen.scale}
            table[str(code)] = entry
        return {'font': self.name, 'glyphs': table}


SHAPES_HEADER = b'AutoCAD-86 shapes %s\r\n\x1a'
BIGFONT_HEADER = b'AutoCAD-86 bigfont 1.0\r\n\x1a'
UNIFONT_HEADER = b'AutoCAD-86 unifont 1.0\r\n\x1a'


def shapes_file(font, version=b'1.0', with_information=True, signature=None):
    codes = sorted(c for c in font.glyphs if c != 0)
    records = []
    if with_information:
        records.append((0, font.information()))
    records += [(c, font.definition(c)) for c in codes]
    header = signature if signature is not None else SHAPES_HEADER % version
    numbers = struct.pack('<HHH', min(c for c, _ in records), max(c for c, _ in records), len(records))
    index = b''.join(struct.pack('<HH', c, len(d)) for c, d in records)
    return header + numbers + index + b''.join(d for _, d in records)


def bigfont_file(font, ranges, extra_entries=()):
    records = [(0, font.information(bytes([font.width, 0])))]
    records += [(c, font.definition(c)) for c in sorted(font.glyphs) if c != 0]
    entry_count = len(records) + len(extra_entries)
    start = len(BIGFONT_HEADER) + 6 + 4 * len(ranges) + 8 * entry_count
    index, data = b'', b''
    for position, (code, definition) in enumerate(records):
        index += struct.pack('<HHI', code, len(definition), start + len(data))
        data += definition
        if position == 1:
            for entry in extra_entries:  # empty slots among the entries
                index += entry
    numbers = struct.pack('<HHH', entry_count, 0, len(ranges))
    return BIGFONT_HEADER + numbers + b''.join(struct.pack('<HH', a, b) for a, b in ranges) + index + data


def unifont_file(font):
    information = font.information()
    codes = sorted(c for c in font.glyphs if c != 0)
    body = b''.join(struct.pack('<HH', c, len(font.definition(c, True))) + font.definition(c, True) for c in codes)
    count = len(codes) + 1
    return UNIFONT_HEADER + struct.pack('<HHH', count & 0xFFFF, count >> 16, len(information)) + information + body


def letters(font):
    """Glyphs that together use every code 0 to 14 and vector bytes."""
    font.glyph(ord('A'), 'A', [('vec', 8, 3), ('vec', 8, 13), ('up',), ('vec', 4, 5), ('down',), ('vec', 4, 8),
                               ('up',), ('vec', 4, 12), ('vec', 8, 0), ('end',)])
    font.glyph(ord('B'), 'B', [('vec', 10, 4), ('vec', 3, 0), ('octant', 3, 2, 4, True), ('vec', 3, 8), ('up',),
                               ('vec', 4, 0), ('down',), ('octant', 2, 2, 4, True), ('vec', 4, 8), ('up',),
                               ('move', 10, 0), ('end',)])
    font.glyph(ord('O'), 'O', [('up',), ('move', 8, 5), ('down',), ('octant', 4, 0, 0, False), ('up',),
                               ('move', 2, -5), ('end',)])
    font.glyph(ord('0'), '0', [('up',), ('vec', 2, 0), ('down',), ('moves', [(6, 0), (0, 10), (-6, 0), (0, -10)]),
                               ('up',), ('move', 10, 0), ('end',)])
    font.glyph(ord('1'), '1', [('up',), ('move', 4, 8), ('down',), ('vec', 2, 2), ('vec', 10, 12), ('up',),
                               ('move', 4, 0), ('end',)])
    font.glyph(ord('2'), '2', [('up',), ('move', 1, 7), ('down',), ('bulge', 8, 0, -127), ('vec', 8, 11),
                               ('vec', 8, 0), ('up',), ('vec', 1, 0), ('end',)])
    font.glyph(ord('3'), '3', [('up',), ('move', 1, 8), ('down',),
                               ('bulges', [(6, 0, -80), (-3, -4, 0), (4, -4, -127)]), ('up',),
                               ('move', 3, 0), ('end',)])
    font.glyph(ord('4'), '4', [('push',), ('up',), ('move', 6, 0), ('down',), ('vec', 10, 4), ('vec', 6, 10),
                               ('vec', 8, 0), ('pop',), ('up',), ('move', 10, 0), ('end',)])
    font.glyph(ord('5'), '5', [('mul', 2), ('up',), ('move', 4, 0), ('down',), ('div', 4),
                               ('frac', 64, 128, 6, 6, 3, False), ('mul', 2), ('vec', 4, 4), ('end',)])
    font.glyph(ord('6'), '6', [('vertical', ('move', -5, -12)), ('up',), ('move', 2, 0), ('down',),
                               ('vertical', ('octant', 3, 4, 2, False)), ('vec', 6, 4),
                               ('frac', 10, 20, 3, 2, 5, True), ('up',), ('move', 6, -7), ('end',)])
    font.glyph(ord('7'), '7', [('vec', 8, 0), ('sub', ord('1')), ('vec', 2, 12), ('end',)])
    font.glyph(ord('8'), '8', [('push',), ('push',), ('push',), ('push',), ('push',), ('vec', 2, 2), ('pop',),
                               ('pop',), ('pop',), ('pop',), ('pop',), ('vec', 2, 14), ('end',)])
    font.glyph(ord('9'), '9', [('bulge', 10, 0, 127), ('bulge', -10, 0, 0), ('bulge', 0, 8, 40), ('end',)])
    font.glyph(ord('?'), '?', [('up',), ('move', 2, 8), ('down',), ('octant', 3, 4, 4, True), ('vec', 2, 12),
                               ('up',), ('vec', 1, 12), ('down',), ('vec', 1, 12), ('up',), ('move', 5, 0),
                               ('end',)])


def specials(font, codes):
    """Degree, plus-minus and diameter signs under the codes the font's version uses."""
    degree, plusminus, diameter = codes
    font.glyph(degree, 'DEGREE', [('up',), ('move', 3, 9), ('down',), ('octant', 2, 0, 0, False), ('up',),
                                  ('move', 7, -9), ('end',)])
    font.glyph(plusminus, 'PLUSMINUS', [('up',), ('move', 1, 6), ('down',), ('vec', 8, 0), ('up',),
                                        ('move', -4, -4), ('down',), ('vec', 8, 4), ('up',), ('move', -4, -4),
                                        ('down',), ('vec', 8, 0), ('up',), ('move', 1, -2), ('end',)])
    font.glyph(diameter, 'DIAMETER', [('up',), ('move', 5, 5), ('down',), ('octant', 4, 0, 0, False),
                                      ('up',), ('move', -4, -4), ('down',), ('vec', 8, 2), ('up',),
                                      ('move', 1, -9), ('end',)])


def write(folder, name, data, font=None, unifont=False):
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)
    if font is not None:
        with open(os.path.join(folder, os.path.splitext(name)[0] + '.json'), 'w') as f:
            json.dump(font.expectations(unifont), f, indent=1, sort_keys=True)
            f.write('\n')


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'data', 'shx')
    os.makedirs(folder, exist_ok=True)

    old = Font('OLDSTYLE')
    letters(old)
    specials(old, (127, 128, 129))
    write(folder, 'shapes10.shx', shapes_file(old, b'1.0'), old)

    new = Font('NEWSTYLE', above=8, below=2)
    letters(new)
    specials(new, (256, 257, 258))
    write(folder, 'shapes11.shx', shapes_file(new, b'1.1'), new)

    # A version the reader does not know: the special codes take their Unicode values.
    odd = Font('ODDVERSION')
    letters(odd)
    specials(odd, (176, 177, 8709))
    write(folder, 'version20.shx', shapes_file(odd, b'2.0'), odd)

    simplex = Font('SIMPLEX', above=9, below=3)
    letters(simplex)
    write(folder, 'simplex.shx', shapes_file(simplex), simplex)

    outline = Font('OUTLINE', above=9, below=3)
    letters(outline)
    write(folder, 'outline.shx', shapes_file(outline), outline)
    write(folder, 'outline.pfb', b'')

    # Shapes for SHAPE entities and line types: no font information.
    shapes = Font('SHAPES')
    shapes.glyph(1, 'BOX', [('vec', 4, 0), ('vec', 4, 4), ('vec', 4, 8), ('vec', 4, 12), ('end',)])
    shapes.glyph(2, 'TRACK', [('vec', 2, 0), ('up',), ('vec', 1, 0), ('down',), ('octant', 1, 4, 0, False),
                              ('up',), ('vec', 1, 0), ('down',), ('vec', 2, 0), ('end',)])
    shapes.glyph(3, 'ZIGZAG', [('vec', 2, 2), ('vec', 2, 14), ('vec', 2, 2), ('vec', 2, 14), ('end',)])
    write(folder, 'shapes.shx', shapes_file(shapes, with_information=False), shapes)

    # A bigfont: two escape ranges, an empty index slot, an extended subshape, below 0 in shape 0.
    big = Font('BIGTEST', above=12, below=0, width=12)
    big.glyph(0x8141, 'K1', [('vec', 12, 0), ('vec', 12, 4), ('vec', 12, 8), ('end',)])
    big.glyph(0x8142, 'K2', [('octant', 6, 0, 0, False), ('vec', 6, 14), ('end',)])
    big.glyph(0xE040, 'K3', [('xsub', 0x8141, 0, 0, 6, 12), ('xsub', 0x8142, 6, 0, 6, 12), ('end',)])
    big.glyph(0xE041, 'K4', [('bulge', 12, 0, 127), ('up',), ('move', 0, 12), ('down',),
                             ('frac', 0, 0, 6, 0, 4, True), ('end',)])
    # Its subshape is the empty slot: the glyph fails after its first stroke.
    big.glyph(0xE042, 'K5', [('vec', 4, 0), ('xsub', 0x8150, 0, 0, 6, 12), ('vec', 4, 0), ('end',)])
    write(folder, 'bigfont.shx', bigfont_file(big, [(0x81, 0x9F), (0xE0, 0xFC)],
                                              [struct.pack('<HHI', 0x8150, 0, 0)]), big)

    # A unifont: two-byte subshape numbers and codes above 255.
    uni = Font('UNITEST', above=10, below=2)
    letters(uni)
    specials(uni, (176, 177, 8709))
    uni.glyph(0x4E00, 'ONE', [('vec', 12, 0), ('end',)])
    uni.glyph(0x4E8C, 'TWO', [('up',), ('vec', 8, 4), ('down',), ('sub', 0x4E00), ('up',), ('vec', 8, 12),
                              ('down',), ('sub', 0x4E00), ('end',)])
    uni.glyph(0x263A, 'SMILE', [('sub', ord('O')), ('sub', ord('1')), ('end',)])
    write(folder, 'unifont.shx', unifont_file(uni), uni, unifont=True)

    # Damaged files.
    write(folder, 'bad_signature.shx', shapes_file(simplex, signature=b'AutoCAD-86 glyphs 1.0\r\n\x1a'))
    write(folder, 'short_header.shx', (SHAPES_HEADER % b'1.0')[:20])
    write(folder, 'short_numbers.shx', (SHAPES_HEADER % b'1.0') + b'\x01\x00\x41')
    write(folder, 'no_shape0.shx', shapes_file(simplex, with_information=False), simplex)
    long_lengths = bytearray(shapes_file(simplex))
    struct.pack_into('<H', long_lengths, 24 + 6 + 4 * 1 + 2, 0x8000)
    write(folder, 'long_lengths.shx', bytes(long_lengths))
    long_lengths_ff = bytearray(shapes_file(simplex))
    struct.pack_into('<H', long_lengths_ff, 24 + 6 + 4 * 2 + 2, 0xFFFF)
    write(folder, 'long_lengths_ffff.shx', bytes(long_lengths_ff))

    broken = Font('BROKEN')
    broken.glyph(ord('?'), '?', [('vec', 4, 0), ('end',)])
    broken.glyph(ord('N'), None, [('raw', b'UNTERMINATED')])  # the name's terminator never comes
    broken.glyph(ord('E'), 'E', [('vec', 4, 0), ('vec', 4, 4)])  # no end code
    broken.glyph(ord('S'), 'S', [('vec', 1, 0), ('sub', ord('S')), ('end',)])
    broken.glyph(ord('Z'), 'Z', [('vec', 3, 0), ('div', 0), ('vec', 3, 4), ('end',)])
    broken.glyph(ord('P'), 'P', [('push',)] * 6 + [('end',)])
    broken.glyph(ord('Q'), 'Q', [('vec', 2, 0), ('pop',), ('end',)])
    data = bytearray(shapes_file(broken))
    write(folder, 'broken.shx', bytes(data))
    # Every glyph but the unterminated one has its expectations.
    del broken.glyphs[ord('N')]
    with open(os.path.join(folder, 'broken.json'), 'w') as f:
        json.dump(broken.expectations(), f, indent=1, sort_keys=True)
        f.write('\n')
    # The definition of 'N' really lacks its terminator.
    assert b'UNTERMINATED' in data and b'UNTERMINATED\0' not in data

    huge = Font('HUGE', above=10, below=2, width=10)
    huge.glyph(0x8141, 'H' + 'x' * (32753 - 4), [('vec', 1, 0), ('end',)])
    assert len(huge.definition(0x8141)) == 32753
    write(folder, 'bigfont_32753.shx', bigfont_file(huge, [(0x81, 0x9F)]), huge)


if __name__ == '__main__':
    main()
