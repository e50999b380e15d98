#!/usr/bin/python3
"""Independent readers open what Sarnwick's export commands write.

    check_exports.py WRITER

WRITER is the export_samples program. ImageMagick and psd-tools open the PSD files at 8, 16 and 32 bits
and their layer is compared, sample for sample, with the image the run rendered; exiftool reads the
metadata of the PSD files and of the JPEG picture. Exits 77, with a message, when a reader is not
installed.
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


def run(*args):
    return subprocess.run(list(args), capture_output=True, text=True)


def rendered(path):
    """The image the run rendered: width, height, depth and per pixel (r, g, b) as the document holds them."""
    width, height, depth = (int(v) for v in open(path + ".size").read().split())
    data = open(path + ".raw", "rb").read()
    form = {8: "B", 16: "H", 32: "f"}[depth]
    values = struct.unpack(f"<{width * height * 3}{form}", data)
    return width, height, depth, [values[3 * i:3 * i + 3] for i in range(width * height)]


def layer_values(psd_tools, psd, depth, width, height):
    """The layer's channels by id (-1 alpha, 0 red, 1 green, 2 blue) on the document's scale."""
    section = psd._record.layer_and_mask_information
    record = section.layer_info
    if depth != 8:
        from psd_tools.constants import Tag
        record = section.tagged_blocks.get_data(Tag.LAYER_16 if depth == 16 else Tag.LAYER_32)
    channels = {}
    for info, data in zip(record.layer_records[0].channel_info, record.channel_image_data[0]):
        raw = data.get_data(width, height, depth)
        if depth == 8:
            values = list(raw)
        elif depth == 16:
            values = [32768 if v == 65535 else v // 2 for v in struct.unpack(f">{width * height}H", raw)]
        else:
            values = list(struct.unpack(f">{width * height}f", raw))
        channels[int(info.id)] = values
    return channels


def check_psd(folder):
    identify, exiftool = need("identify"), need("exiftool")
    need_module("numpy")
    psd_tools = need_module("psd_tools")
    for depth in (8, 16, 32):
        path = os.path.join(folder, f"sarnwick{depth}.psd")
        width, height, rdepth, pixels = rendered(path)
        r = run(identify, "-format", "%m %w %h %z\\n", path)
        lines = r.stdout.strip().splitlines()
        check(r.returncode == 0 and lines and lines[0] == f"PSD {width} {height} {depth}",
              f"ImageMagick on {path}: {lines} {r.stderr.strip()[:300]}")

        psd = psd_tools.PSDImage.open(path)
        check((psd.width, psd.height, psd.depth) == (width, height, depth), f"psd-tools header of {path}")
        names = [layer.name for layer in psd]
        check(names == ["layer 1"], f"psd-tools layers of {path}: {names}")
        channels = layer_values(psd_tools, psd, depth, width, height)
        check(sorted(channels) == [-1, 0, 1, 2], f"channel ids of {path}: {sorted(channels)}")
        full = {8: 255, 16: 32768, 32: 1.0}[depth]
        check(all(a == full for a in channels.get(-1, [])), f"{path}: the layer is opaque")
        for c in range(3):
            got = channels.get(c, [])
            differing = sum(1 for i, p in enumerate(pixels) if i >= len(got) or got[i] != p[c])
            check(differing == 0, f"{path} channel {c}: {differing} samples differ from the rendered image")
        # The composite of an opaque layer is the layer.
        composite = psd.numpy()
        scale = float(full)
        worst = max(abs(float(composite[y, x, c]) - pixels[y * width + x][c] / scale)
                    for y in range(0, height, 7) for x in range(0, width, 5) for c in range(3))
        check(worst < 1e-3, f"{path}: composite differs from the layer by {worst}")

        r = run(exiftool, "-s", "-s", "-s", "-m", "-Software", "-Keywords", "-XResolution", "-sep", "|", path)
        fields = r.stdout.splitlines()
        print(f"exiftool {os.path.basename(path)}:", fields)
        check(len(fields) == 3 and fields[0] == "Sarnwick" and fields[2] == "72",
              f"exiftool on {path}: {fields} {r.stderr}")
        if len(fields) == 3:
            # The product, what a float image is, then the filter's words: the default edge style.
            wanted = ["Sarnwick"] + (["HDR", "high dynamic range"] if depth == 32 else []) + ["thin/soft"]
            check(fields[1].split("|") == wanted, f"keywords of {path}: {fields[1]}")


def check_jpeg(folder):
    identify, exiftool = need("identify"), need("exiftool")
    path = os.path.join(folder, "sarnwick.jpg")
    width, height, _, _ = rendered(path)
    r = run(identify, "-regard-warnings", "-format", "%m %w %h", path)
    check(r.returncode == 0 and r.stdout.strip() == f"JPEG {width} {height}", f"identify {path}: {r.stdout}{r.stderr}")
    r = run(exiftool, "-s", "-s", "-s", "-m", "-Software", "-Comment", "-Source", "-Caption-Abstract", path)
    fields = r.stdout.splitlines()
    print("exiftool sarnwick.jpg:", fields)
    check(fields == ["Sarnwick", "http://www.quillfen.example", "http://www.quillfen.example", "Made with Sarnwick"],
          f"exiftool on {path}: {fields} {r.stderr}")


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    writer = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="qf exports ") as folder:
        result = subprocess.run([writer, folder], capture_output=True, text=True)
        sys.stdout.write(result.stdout + result.stderr)
        if result.returncode != 0:
            print("FAIL: the sample writer ended with", result.returncode)
            return 1
        check_psd(folder)
        check_jpeg(folder)
    print("exports:", "failed" if failures else "passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
