#!/usr/bin/python3
"""Checks that the character-table generator refuses damaged table text.

    check_char_tables.py <gen_char_tables.py> <lumbra_chars.txt>

Each case damages one thing in a copy of the text and expects the generator to fail with
a message that names the table (and, for a list, both counts), writing no output.
"""

import os
import subprocess
import sys
import tempfile


def run(generator, text, folder):
    source = os.path.join(folder, "chars.txt")
    output = os.path.join(folder, "tables.cpp")
    if os.path.exists(output):
        os.remove(output)
    with open(source, "w", encoding="utf-8") as f:
        f.write(text)
    result = subprocess.run([sys.executable, generator, source, output], capture_output=True, text=True)
    return result.returncode, result.stderr, os.path.exists(output)


def replace_once(text, old, new):
    if text.count(old) < 1:
        raise SystemExit(f"check_char_tables: {old!r} not found in the table text")
    return text.replace(old, new, 1)


def main(argv):
    generator, source = argv[1], argv[2]
    with open(source, encoding="utf-8") as f:
        original = f.read()
    grid_row = next(l for l in original.splitlines() if l.startswith("| 8 | Pol( |"))
    cases = [
        ("code-to-Unicode entry deleted", replace_once(original, "01 U+0066; ", ""),
         ["code-to-Unicode table", "504", "503"]),
        ("Unicode-to-code entry deleted", replace_once(original, "U+00A1 E590; ", ""),
         ["Unicode-to-code table", "488", "487"]),
        ("Symbol-font entry deleted", replace_once(original, "22 E6D0; ", ""),
         ["Symbol-font table", "92", "91"]),
        ("grid cell deleted", replace_once(original, grid_row, grid_row.replace(" Pol( |", "", 1)),
         ["display table 00", "16 columns", "15"]),
        ("ranges of different lengths", replace_once(original, "; E501-E517 U+00C0-U+00D6;", "; E501-E517 U+00C0-U+00D5;"),
         ["code-to-Unicode table", "23", "22"]),
        ("text too long", replace_once(original, "| Pol( |", "| " + "x" * 32 + " |"),
         ["display table 00", "32 bytes"]),
        ("page outside the named ones", replace_once(original, "): 01 U+0066;", "): F701 U+0066;"),
         ["code-to-Unicode table", "pages"]),
    ]
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        code, err, written = run(generator, original, folder)
        if code != 0 or not written:
            print(f"FAIL: the table text as it stands: exit {code}: {err}")
            failures += 1
        for name, text, needles in cases:
            code, err, written = run(generator, text, folder)
            missing = [n for n in needles if n not in err]
            if code == 0 or written or missing:
                print(f"FAIL: {name}: exit {code}, output written {written}, message {err.strip()!r}, "
                      f"missing {missing}")
                failures += 1
            else:
                print(f"ok: {name}: {err.strip()}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
