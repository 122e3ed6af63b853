"""Reads the PNG files the host writes with the standard library's zlib.

read_png(path) checks the signature, every chunk CRC (zlib.crc32), the IHDR
fields of an 8-bit RGB image, inflates the IDAT stream with zlib and checks
that every row uses filter 0; it returns (width, height, rgb bytes, info)
where info holds the zlib stream and its stored-block count.

Run as a script: png_check.py FILE WIDTH HEIGHT [BLOCKS] exits 0 when FILE is
such a PNG of that size (and that many stored deflate blocks).
"""
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def chunks(data):
    if data[:8] != SIGNATURE:
        raise ValueError("bad signature")
    pos = 8
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) != crc:
            raise ValueError("bad CRC in %r" % kind)
        yield kind, body
        pos += 12 + length


def stored_blocks(stream):
    """Number of stored deflate blocks in a zlib stream made only of them."""
    if stream[:2] != b"\x78\x01":
        raise ValueError("unexpected zlib header %r" % stream[:2])
    pos, count = 2, 0
    while True:
        header = stream[pos]
        if header & 0x06:
            raise ValueError("not a stored block")
        length, nlength = struct.unpack("<HH", stream[pos + 1:pos + 5])
        if length ^ nlength != 0xFFFF:
            raise ValueError("LEN/NLEN mismatch")
        pos += 5 + length
        count += 1
        if header & 1:
            break
    if pos + 4 != len(stream):
        raise ValueError("trailing bytes after the last block")
    return count


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    found = list(chunks(data))
    kinds = [k for k, _ in found]
    if kinds != [b"IHDR", b"IDAT", b"IEND"]:
        raise ValueError("chunks %r" % kinds)
    width, height, depth, colour, comp, filt, lace = struct.unpack(">IIBBBBB", found[0][1])
    if (depth, colour, comp, filt, lace) != (8, 2, 0, 0, 0):
        raise ValueError("not 8-bit RGB")
    stream = found[1][1]
    raw = zlib.decompress(stream)
    row = 3 * width + 1
    if len(raw) != row * height:
        raise ValueError("raw size %d" % len(raw))
    rgb = bytearray()
    for y in range(height):
        if raw[y * row] != 0:
            raise ValueError("filter byte %d in row %d" % (raw[y * row], y))
        rgb += raw[y * row + 1:(y + 1) * row]
    return width, height, bytes(rgb), {"stream": stream, "blocks": stored_blocks(stream)}


def main(argv):
    width, height, _, info = read_png(argv[1])
    ok = (width, height) == (int(argv[2]), int(argv[3]))
    if len(argv) > 4:
        ok = ok and info["blocks"] == int(argv[4])
    if not ok:
        print("size %dx%d, %d blocks" % (width, height, info["blocks"]))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
