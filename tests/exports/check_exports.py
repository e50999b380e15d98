#!/usr/bin/python3
"""Independent readers open what Sarnwick's export commands write.

    check_exports.py WRITER [SCREENSHOTS]

WRITER is the export_samples program. ImageMagick and psd-tools open the PSD files at 8, 16 and 32 bits
and their layer is compared, sample for sample, with the image the run rendered; exiftool reads the
metadata of the PSD files and of the JPEG picture; html5lib parses the pages and headless Chromium loads
them with every picture, leaving a screenshot of each in SCREENSHOTS when given. Exits 77, with a
message, when a reader is not installed.
"""

import os
import re
import struct
import subprocess
import sys
import tempfile
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "formats"))
from check_formats import check, check_page_structure, failures, need, need_module, run  # noqa: E402  the shared reader helpers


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


def check_layer_with_imagemagick(path, depth, width, height, pixels):
    """ImageMagick's reading of the layer (frame 1) against the rendered samples. Sixteen-bit files hold twice
    the document's 0..32768 (full scale as 65535); float layers come out at ImageMagick's 16-bit quantum."""
    bits = 8 if depth == 8 else 16
    r = subprocess.run([need("convert"), f"{path}[1]", "-endian", "MSB", "-depth", str(bits), "rgb:-"],
                       capture_output=True)
    count = width * height * 3
    read = r.returncode == 0 and len(r.stdout) == count * bits // 8
    check(read, f"ImageMagick's layer of {path}: {len(r.stdout)} bytes, {r.stderr.decode(errors='replace')[:300]}")
    if not read:
        return
    values = r.stdout if bits == 8 else struct.unpack(f">{count}H", r.stdout)
    if depth == 8:
        differing = sum(1 for i in range(count) if values[i] != pixels[i // 3][i % 3])
    elif depth == 16:
        differing = sum(1 for i in range(count)
                        if (32768 if values[i] == 65535 else values[i] // 2) != pixels[i // 3][i % 3])
    else:
        differing = sum(1 for i in range(count)
                        if abs(values[i] / 65535.0 - min(max(pixels[i // 3][i % 3], 0.0), 1.0)) > 1.0 / 65535)
    check(differing == 0, f"ImageMagick's layer of {path}: {differing} samples differ from the rendered image")


def check_psd(folder):
    identify, exiftool = need("identify"), need("exiftool")
    need_module("numpy")
    psd_tools = need_module("psd_tools")
    for depth in (8, 16, 32):
        path = os.path.join(folder, f"sarnwick{depth}.psd")
        width, height, rdepth, pixels = rendered(path)
        # ImageMagick: the composite, then the one layer with its name; the layer's samples as the run
        # rendered them.
        r = run(identify, "-format", "%s %m %w %h %z [%l]\\n", path)
        lines = r.stdout.strip().splitlines()
        check(r.returncode == 0 and lines == [f"0 PSD {width} {height} {depth} []",
                                              f"1 PSD {width} {height} {depth} [layer 1]"],
              f"ImageMagick on {path}: {lines} {r.stderr.strip()[:300]}")
        check_layer_with_imagemagick(path, depth, width, height, pixels)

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


CHROMIUM_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync"]

# Counts, once the page has loaded, the pictures that did not load.
PROBE = ("<script>window.addEventListener('load', function () {"
         " var all = document.images, broken = 0;"
         " for (var i = 0; i < all.length; ++i) if (!all[i].complete || all[i].naturalWidth == 0) ++broken;"
         " var p = document.createElement('p'); p.id = 'qf-probe';"
         " p.textContent = 'pictures ' + all.length + ' broken ' + broken; document.body.appendChild(p); });"
         "</script>")


def chromium(chrome, *args):
    with tempfile.TemporaryDirectory(prefix="qf chromium ") as profile:
        return subprocess.run([chrome, *CHROMIUM_FLAGS, f"--user-data-dir={profile}", *args],
                              capture_output=True, text=True, timeout=120)


def check_page(path, pictures, html5lib, chrome, screenshots):
    data = open(path, "rb").read()
    name = os.path.basename(path)
    check_page_structure(html5lib, name, data)
    text = data.decode("iso-8859-1")
    sources = re.findall(r'<img src="([^"]*)"', text)
    check(sum(1 for s in sources if s.endswith(".jpg")) == pictures, f"{name}: {sources}")

    # Chromium loads a copy beside the page that reports the pictures it could not load.
    probe = os.path.join(os.path.dirname(path), "qf-probe.html")
    open(probe, "wb").write(data.replace(b"</body>", PROBE.encode() + b"</body>"))
    url = "file://" + urllib.parse.quote(os.path.abspath(probe))
    r = chromium(chrome, "--virtual-time-budget=5000", "--dump-dom", url)
    os.remove(probe)
    found = re.search(r"pictures (\d+) broken (\d+)", r.stdout)
    check(found is not None, f"Chromium could not load {name}: {r.stderr[-500:]}")
    if found:
        print(f"Chromium {name}: {found.group(0)}")
        check(int(found.group(1)) == len(sources) and found.group(2) == "0", f"{name}: {found.group(0)}")
    if screenshots:
        os.makedirs(screenshots, exist_ok=True)
        shot = os.path.join(screenshots, os.path.splitext(name)[0].replace(" ", "_") + ".png")
        page_url = "file://" + urllib.parse.quote(os.path.abspath(path))
        r = chromium(chrome, "--window-size=1280,720", f"--screenshot={shot}", page_url)
        check(os.path.exists(shot), f"Chromium's screenshot of {name}: {r.stderr[-500:]}")
        print("screenshot:", shot)


def check_pages(folder, screenshots):
    html5lib = need_module("html5lib")
    chrome = need("chromium")
    # Five presets, one of them without a thumbnail; three memory dots.
    check_page(os.path.join(folder, "presets", "Sarnwick presets.html"), 5, html5lib, chrome, screenshots)
    check_page(os.path.join(folder, "dots.html"), 3, html5lib, chrome, screenshots)
    identify = need("identify")
    r = run(identify, "-format", "%w %h\\n", os.path.join(folder, "web_images", "dot 1.jpg"))
    check(r.stdout.strip() == "300 200", f"a memory dot's picture: {r.stdout}{r.stderr}")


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
        check_pages(folder, sys.argv[2] if len(sys.argv) > 2 else None)
    print("exports:", "failed" if failures else "passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
