#!/usr/bin/python3
"""Independent readers open what the export layers write.

    check_formats.py KIND WRITER [EMULATOR]

KIND is jpeg (ImageMagick and exiftool), psd (ImageMagick and psd-tools) or html (html5lib). WRITER is the
format_samples program, run under EMULATOR (wine) when given. Exits 77, with a message, when a reader is
not installed.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile

SKIP = 77
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def need(program):
    path = shutil.which(program, path="/usr/bin:" + os.environ.get("PATH", ""))
    if path is None:
        print(f"skipped: {program} is not installed (scripts/setup.sh installs it)")
        sys.exit(SKIP)
    return path


def need_module(name):
    try:
        return __import__(name)
    except ImportError:
        print(f"skipped: the Python module {name} is not installed (scripts/setup.sh installs it)")
        sys.exit(SKIP)


def write_samples(folder, writer, emulator):
    command = [writer, folder]
    if emulator:
        winepath = subprocess.run(["winepath", "-w", folder], capture_output=True, text=True, check=True)
        command = [emulator, writer, winepath.stdout.strip()]
    result = subprocess.run(command, capture_output=True, text=True)
    sys.stdout.write(result.stdout)
    sys.stdout.write(result.stderr)
    if result.returncode != 0:
        print("FAIL: the sample writer ended with", result.returncode)
        sys.exit(1)


def run(*args):
    return subprocess.run(list(args), capture_output=True, text=True)


# --- JPEG ---------------------------------------------------------------------------------------------

def check_jpeg(folder):
    identify, exiftool = need("identify"), need("exiftool")
    for name, size in (("photo.jpg", "300 200"), ("small.jpg", "16 16")):
        r = run(identify, "-format", "%m %w %h", os.path.join(folder, name))
        check(r.returncode == 0 and r.stdout.strip() == "JPEG " + size, f"identify {name}: {r.stdout}{r.stderr}")
        r = run(identify, "-regard-warnings", os.path.join(folder, name))
        check(r.returncode == 0, f"identify finds {name} damaged: {r.stderr}")
    # The thumbnail block: 1, 128, 128, n, then a stream every reader opens.
    block = open(os.path.join(folder, "thumbnail.block"), "rb").read()
    version, width, height, n = struct.unpack(">iiii", block[:16])
    check((version, width, height, n + 16) == (1, 128, 128, len(block)), f"thumbnail block header {version} {width} {height} {n}")
    stream = os.path.join(folder, "thumbnail.jpg")
    open(stream, "wb").write(block[16:])
    r = run(identify, "-regard-warnings", "-format", "%w %h", stream)
    check(r.returncode == 0 and r.stdout.strip() == "128 128", f"identify thumbnail: {r.stdout}{r.stderr}")
    djpeg = shutil.which("djpeg")
    if djpeg:
        r = subprocess.run([djpeg, "-ppm", stream], capture_output=True)
        check(r.returncode == 0 and r.stdout.startswith(b"P6\n128 128\n255\n"), "djpeg thumbnail")

    # Settings files: the version and the filter's words, then the thumbnail block, whose stream opens.
    for name, words, version in (("edge.qtt", 15, 190), ("emboss.qtt", 15, 190), ("pattern.qtt", 39, 190),
                                 ("colorwave.qtt", 16, 200)):
        data = open(os.path.join(folder, name), "rb").read()
        head = struct.unpack(f">{words}i", data[:4 * words])
        check(head[0] == version, f"{name} version {head[0]}")
        check(5 in head[1:], f"{name} holds the glue word")
        v, w, h, n = struct.unpack(">iiii", data[4 * words:4 * words + 16])
        check((v, w, h, 4 * words + 16 + n) == (1, 128, 128, len(data)), f"{name} block {v} {w} {h} {n} of {len(data)}")
        stream = os.path.join(folder, name + ".jpg")
        open(stream, "wb").write(data[4 * words + 16:])
        r = run(identify, "-regard-warnings", "-format", "%m %w %h", stream)
        check(r.returncode == 0 and r.stdout.strip() == "JPEG 128 128", f"identify the thumbnail of {name}: {r.stdout}{r.stderr}")

    photo = os.path.join(folder, "photo.jpg")
    r = run(exiftool, "-s", "-s", "-s", "-m", "-Software", "-Comment", "-Keywords", "-Source", "-Caption-Abstract",
            "-DateCreated", "-ApplicationRecordVersion", "-sep", "|", photo)
    fields = r.stdout.splitlines()
    print("exiftool:", fields)
    check(len(fields) == 7, f"exiftool read {len(fields)} of 7 fields: {r.stdout}{r.stderr}")
    if len(fields) == 7:
        software, comment, keywords, source, caption, date, version = fields
        check(software == "Testplug", f"EXIF Software {software!r}")
        check(comment == "http://www.quillfen.example", f"comment {comment!r}")
        check(keywords == "Testplug|edges|glue: overlay", f"IPTC keywords {keywords!r}")
        check(source == "http://www.quillfen.example", f"IPTC source {source!r}")
        check(caption == "Made with Testplug", f"IPTC caption {caption!r}")
        check(len(date) == 10 and date[4] == ":" and date[7] == ":", f"IPTC date {date!r}")
        check(version == "2", f"IPTC record version {version!r}")
    profile = open(os.path.join(folder, "profile.icc"), "rb").read()
    r = subprocess.run([exiftool, "-b", "-ICC_Profile", photo], capture_output=True)
    check(r.stdout == profile, f"ICC profile from exiftool: {len(r.stdout)} bytes of {len(profile)}")
    r = run(exiftool, "-validate", "-warning", "-a", "-s", "-s", "-s", photo)
    print("exiftool -validate:", r.stdout.strip())


# --- PSD ----------------------------------------------------------------------------------------------

def expected_layer(folder, raw, depth, width, height):
    """The source pixels as the layer stores them, per channel (r, g, b, a) as integers or floats."""
    data = open(os.path.join(folder, raw), "rb").read()
    pixels = []
    if depth == 8:
        for i in range(width * height):
            word = struct.unpack_from("<I", data, 4 * i)[0]
            pixels.append(((word >> 24) & 255, (word >> 16) & 255, (word >> 8) & 255, word & 255))
    elif depth == 16:
        for i in range(width * height):
            values = struct.unpack_from("<4H", data, 8 * i)
            pixels.append(tuple(65535 if v >= 32768 else 2 * v for v in values))
    else:
        for i in range(width * height):
            pixels.append(struct.unpack_from("<4f", data, 16 * i))
    return pixels


def check_psd(folder):
    identify = need("identify")
    need_module("numpy")
    psd_tools = need_module("psd_tools")
    width, height = 64, 48
    for depth in (8, 16, 32):
        path = os.path.join(folder, f"layer{depth}.psd")
        r = run(identify, "-format", "%m %w %h %z %[channels]\\n", path)
        lines = r.stdout.strip().splitlines()
        print(f"identify layer{depth}.psd:", lines, r.stderr.strip()[:300])
        check(r.returncode == 0 and len(lines) >= 1, f"ImageMagick opens layer{depth}.psd")
        if lines:
            m, w, h, z = lines[0].split()[:4]
            check((m, w, h) == ("PSD", str(width), str(height)), f"ImageMagick size of layer{depth}.psd: {lines[0]}")
            check(z == str(depth), f"ImageMagick depth of layer{depth}.psd: {z}")

        psd = psd_tools.PSDImage.open(path)
        check((psd.width, psd.height, psd.depth) == (width, height, depth), f"psd-tools header {psd.width} {psd.height} {psd.depth}")
        layers = list(psd)
        check(len(layers) == 1 and layers[0].name == "layer 1", f"psd-tools layers {[l.name for l in layers]}")
        check(1028 in psd.image_resources and 1058 in psd.image_resources and 1005 in psd.image_resources,
              f"resources {sorted(psd.image_resources.keys())}")
        # The layer's channels against the source pixels, sample for sample.
        want = expected_layer(folder, f"layer{depth}.raw", depth, width, height)
        section = psd._record.layer_and_mask_information
        record = section.layer_info
        if depth != 8:  # deep documents keep their layers in a tagged block of the section
            from psd_tools.constants import Tag
            record = section.tagged_blocks.get_data(Tag.LAYER_16 if depth == 16 else Tag.LAYER_32)
        channels = record.channel_image_data[0]
        infos = record.layer_records[0].channel_info
        ids = [info.id for info in infos]
        check(ids == [-1, 0, 1, 2], f"channel ids {ids}")
        for info, data in zip(infos, channels):
            index = 3 if info.id == -1 else int(info.id)
            raw = data.get_data(width, height, depth)
            if depth == 8:
                got = list(raw)
            elif depth == 16:
                got = list(struct.unpack(f">{width * height}H", raw))
            else:
                got = list(struct.unpack(f">{width * height}f", raw))
            exp = [p[index] for p in want]
            check(got == exp, f"layer{depth} channel {info.id}: first difference at "
                  f"{next((i for i, (a, b) in enumerate(zip(got, exp)) if a != b), None)}")
        # The metadata resources read back by exiftool.
        exiftool = shutil.which("exiftool")
        if exiftool:
            r = run(exiftool, "-s", "-s", "-s", "-m", "-Software", "-Keywords", "-Source", "-Caption-Abstract",
                    "-XResolution", "-sep", "|", path)
            keywords = "Testplug|edges" + ("|HDR|high dynamic range" if depth == 32 else "")
            wanted = ["Testplug", keywords, "http://www.quillfen.example", "Made with Testplug", "72"]
            check(r.stdout.splitlines() == wanted, f"exiftool on layer{depth}.psd: {r.stdout.splitlines()} {r.stderr}")
        # The composite: opaque pixels keep their colour.
        composite = psd.numpy()
        x, y = 3, 5  # alpha 1 in the first quarter
        scale = {8: 255.0, 16: 65535.0, 32: 1.0}[depth]
        for c in range(3):
            exp = want[y * width + x][c] / scale
            check(abs(float(composite[y, x, c]) - exp) < 1e-3, f"layer{depth} composite ({x},{y}) channel {c}: {composite[y, x, c]} vs {exp}")


# --- HTML ---------------------------------------------------------------------------------------------

def check_page_structure(html5lib, name, data):
    """html5lib finds no structural error in a page, every row is closed and no control byte is raw."""
    parser = html5lib.HTMLParser(strict=False)
    parser.parse(data)
    # The pages are HTML 4.01 Transitional by their doctype, which an HTML5 parser calls unknown and
    # takes as it is; every other report is a structural fault.
    errors = [e for e in parser.errors if e[1] != "unknown-doctype"]
    for position, code, details in errors:
        print(f"{name}: line {position[0]} column {position[1]}: {code} {details}")
    check(not errors, f"{name}: {len(errors)} parse errors")
    text = data.decode("iso-8859-1")
    check(text.count("<tr>") == text.count("</tr>"), f"{name}: rows opened and closed")
    check(all(0x20 <= b or b in (9, 10, 13) for b in data) and not any(0x7F <= b < 0xA0 for b in data),
          f"{name}: raw control bytes")


def check_html(folder):
    html5lib = need_module("html5lib")
    for name in ("presets.html", "dots.html", "empty.html"):
        check_page_structure(html5lib, name, open(os.path.join(folder, name), "rb").read())
    for frame in ("top.gif", "left.gif", "right.gif", "bottom.gif"):
        path = os.path.join(folder, "web_images", frame)
        check(os.path.exists(path), f"frame picture {frame}")
    identify = shutil.which("identify")
    if identify:
        sizes = {"top.gif": "94 2", "left.gif": "3 88", "right.gif": "3 88", "bottom.gif": "94 5"}
        for frame, size in sizes.items():
            r = run(identify, "-regard-warnings", "-format", "%m %w %h", os.path.join(folder, "web_images", frame))
            check(r.returncode == 0 and r.stdout.strip() == "GIF " + size, f"identify {frame}: {r.stdout}{r.stderr}")


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    kind, writer = sys.argv[1], sys.argv[2]
    emulator = sys.argv[3] if len(sys.argv) > 3 and sys.argv[3] else None
    checks = {"jpeg": check_jpeg, "psd": check_psd, "html": check_html}
    with tempfile.TemporaryDirectory(prefix="qf formats ") as folder:
        write_samples(folder, writer, emulator)
        checks[kind](folder)
    print("formats", kind + ":", "failed" if failures else "passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
