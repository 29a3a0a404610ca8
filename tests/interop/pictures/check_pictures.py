#!/usr/bin/python3
"""Our picture files as other programs see them.

Usage: check_pictures.py PICTURE_SAMPLES_PROGRAM

Writes the samples into a temporary folder, then: ImageMagick's identify names each
file's format and size without a word on stderr; PIL opens each with the expected mode,
the capture's border and ring where they belong, JPEG files as baseline JFIF with the
expected first luminance quantiser; cjpeg, given the zoom-5 capture's pixels, writes a
file of the same size and tables as ours that decodes to within 1 on average.
Exit 0 passed, 1 failed, 77 skipped (a program missing, named on stdout)."""
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

SKIP = 77


def skip(reason):
    print(f"SKIPPED: {reason}")
    sys.exit(SKIP)


try:
    from PIL import Image
except ImportError:
    skip("python3-pil is not installed")
for tool, package in (("identify", "imagemagick"), ("cjpeg", "libjpeg-turbo-progs")):
    if shutil.which(tool) is None:
        skip(f"{tool} is not installed ({package})")

# name: (identify's format, width, height, PIL mode, zoom of an outline capture or 0)
SAMPLES = {
    "outline_x1.bmp": ("BMP3", 132, 68, "1", 1),
    "outline_x3.bmp": ("BMP3", 396, 204, "1", 3),
    "plain_x1.bmp": ("BMP3", 128, 64, "1", 0),
    "colour4.bmp": ("BMP3", 64, 32, "P", 0),
    "colour8.bmp": ("BMP3", 64, 32, "P", 0),
    "colour24.bmp": ("BMP3", 64, 32, "RGB", 0),
    "outline_x3.jpg": ("JPEG", 396, 204, "RGB", 3),
    "outline_x3.jpeg": ("JPEG", 396, 204, "RGB", 3),
    "outline_x3_q50.jpg": ("JPEG", 396, 204, "RGB", 3),
    "outline_x5.jpg": ("JPEG", 660, 340, "RGB", 5),
}
QUANTISER = {"outline_x3.jpg": 6, "outline_x3.jpeg": 6, "outline_x3_q50.jpg": 16, "outline_x5.jpg": 6}

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def dark(pixel):
    return (pixel if isinstance(pixel, int) else sum(pixel) / 3) < 64


def main():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        made = subprocess.run([program, folder], capture_output=True, text=True)
        if made.returncode != 0:
            print(made.stderr)
            print("FAILED: the samples were not written")
            return 1
        for name, (magick, width, height, mode, zoom) in SAMPLES.items():
            path = Path(folder, name)
            seen = subprocess.run(["identify", "-format", "%m %w %h\n", str(path)], capture_output=True, text=True)
            check(seen.returncode == 0, f"{name}: identify exit {seen.returncode}")
            check(seen.stderr == "", f"{name}: identify said {seen.stderr.strip()!r}")
            check(seen.stdout == f"{magick} {width} {height}\n", f"{name}: identify gave {seen.stdout.strip()!r}")
            with Image.open(path) as image:
                image.load()
                check(image.size == (width, height), f"{name}: PIL size {image.size}")
                check(image.mode == mode, f"{name}: PIL mode {image.mode}")
                if zoom:
                    # The middle of the border and of the white ring, each zoom pixels wide.
                    border, ring = zoom // 2, zoom + zoom // 2
                    check(dark(image.getpixel((border, border))), f"{name}: the corner is not black")
                    check(not dark(image.getpixel((ring, ring))), f"{name}: the ring is not white")
                    check(dark(image.getpixel((width - 1, height - 1))), f"{name}: the far corner is not black")
                if magick == "JPEG":
                    check("jfif" in image.info, f"{name}: no JFIF marker")
                    check(not image.info.get("progressive") and not image.info.get("progression"),
                          f"{name}: progressive")
                    check(image.quantization[0][0] == QUANTISER[name],
                          f"{name}: first luminance quantiser {image.quantization[0][0]}")

        ours = Path(folder, "outline_x5.jpg")
        theirs = Path(folder, "cjpeg.jpg")
        made = subprocess.run(["cjpeg", "-quality", "81", "-outfile", str(theirs), str(Path(folder, "outline_x5.ppm"))],
                              capture_output=True, text=True)
        check(made.returncode == 0, f"cjpeg exit {made.returncode}: {made.stderr.strip()}")
        if made.returncode == 0:
            with Image.open(ours) as a, Image.open(theirs) as b:
                check(a.size == b.size, f"cjpeg size {b.size}, ours {a.size}")
                check(a.quantization == b.quantization, "cjpeg's quantisation tables differ from ours")
                pa, pb = list(a.convert("RGB").getdata()), list(b.convert("RGB").getdata())
                total = sum(abs(x - y) for p, q in zip(pa, pb) for x, y in zip(p, q))
                mean = total / (3 * len(pa))
                check(mean <= 1, f"mean pixel difference to cjpeg's {mean:.3f}")
                print(f"cjpeg: {theirs.stat().st_size} bytes, ours {ours.stat().st_size}; mean difference {mean:.3f}")
    for failure in failures:
        print("FAILED:", failure)
    if not failures:
        print(f"passed: {len(SAMPLES)} files")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
