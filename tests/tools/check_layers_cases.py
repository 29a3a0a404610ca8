#!/usr/bin/env python3
"""Checks that the layer check sees an include of another folder's header in every form
that compiles, and lets the allowed ones pass.

    check_layers_cases.py <check_layers.py>

A small tree of three folders (base; keylog, which uses base; mainframe, which uses both)
gets one include line at a time in a file of keylog/, and the check must fail naming the
file's line and mainframe/, or pass.
"""
import subprocess
import sys
import tempfile
from pathlib import Path

LAYERS = "rz608_layer(base)\nrz608_layer(keylog USES base)\nrz608_layer(mainframe USES base keylog)\n"
HEADERS = {
    "base/Base.h": "// base/: the bottom. It includes only its own headers of RZ608/ (RZ608/Layers.cmake)\n\n",
    "keylog/KeyLog.h": "// keylog/: key logs. It includes its own headers and those of base/ "
                       "(RZ608/Layers.cmake)\n\n",
    "mainframe/MainFrame.h": "// mainframe/: the window. It includes its own headers and those of base/ "
                             "keylog/ (RZ608/Layers.cmake)\n\n",
    # A subfolder of keylog/ that bears another folder's name: a quoted name finds it first.
    "keylog/mainframe/Local.h": "",
}

BREACH, MACRO, PASS = "includes mainframe/", "through a macro", None
# (file in RZ608/, text after its two opening lines, verdict)
CASES = [
    ("keylog/Probe.cpp", '#include "mainframe/MainFrame.h"', BREACH),
    ("keylog/Probe.cpp", "#include <mainframe/MainFrame.h>", BREACH),
    ("keylog/Probe.cpp", '#include "../mainframe/MainFrame.h"', BREACH),
    ("keylog/Probe.cpp", "#include <../mainframe/MainFrame.h>", BREACH),
    ("keylog/Probe.cpp", '#include "./../mainframe/MainFrame.h"', BREACH),
    ("keylog/Probe.cpp", '#include "keylog/../mainframe/MainFrame.h"', BREACH),
    ("keylog/Probe.cpp", '#include "mainframe//./MainFrame.h"', BREACH),
    ("keylog/Probe.cpp", '#include "RZ608/mainframe/MainFrame.h"', BREACH),
    ("keylog/Probe.cpp", '#include "../RZ608/mainframe/MainFrame.h"', BREACH),
    ("keylog/Probe.cpp", '#include "../../RZ608/mainframe/MainFrame.h"', BREACH),
    ("keylog/Probe.cpp", "#include <../../../RZ608/mainframe/MainFrame.h>", BREACH),
    ("keylog/Probe.cpp", '#include"mainframe/MainFrame.h"', BREACH),
    ("keylog/Probe.cpp", "  #  include\t<mainframe/MainFrame.h>", BREACH),
    ("keylog/Probe.cpp", "#include /* why */ <mainframe/MainFrame.h> // and more", BREACH),
    ("keylog/Probe.cpp", "#include \\\n    <mainframe/MainFrame.h>", BREACH),
    ("keylog/Probe.cpp", "%:include <mainframe/MainFrame.h>", BREACH),
    ("keylog/Probe.cpp", "#include_next <mainframe/MainFrame.h>", BREACH),
    ("keylog/Probe.cpp", '#import "mainframe/MainFrame.h"', BREACH),
    ("keylog/Probe.h", "#include <mainframe/MainFrame.h>", BREACH),
    ("keylog/mainframe/Deep.cpp", '#include "../../mainframe/MainFrame.h"', BREACH),
    ("keylog/Probe.cpp", "#include <mainframe/Local.h>", BREACH),
    ("keylog/Probe.cpp", "#include WINDOW_HEADER // defined as <mainframe/MainFrame.h> elsewhere", MACRO),
    ("keylog/Probe.cpp", '#include "mainframe/Local.h"', PASS),
    ("keylog/Probe.cpp", '#include "base/Base.h"', PASS),
    ("keylog/Probe.cpp", "#include <base/Base.h>", PASS),
    ("keylog/Probe.cpp", '#include "../base/Base.h"', PASS),
    ("keylog/Probe.cpp", '#include "../RZ608/base/Base.h"', PASS),
    ("keylog/Probe.cpp", '#include "KeyLog.h"', PASS),
    ("keylog/Probe.cpp", '#include "./KeyLog.h"', PASS),
    ("keylog/Probe.cpp", '#include "keylog/KeyLog.h"', PASS),
    ("keylog/Probe.cpp", '#include "../keylog/KeyLog.h"', PASS),
    ("keylog/Probe.cpp", "#include <QString>\n#include <QtCore/qglobal.h>", PASS),
    ("keylog/Probe.cpp", '#include "JornAppIF.h"', PASS),
    ("mainframe/Probe.cpp", "#include <keylog/KeyLog.h>\n#include \"../base/Base.h\"", PASS),
]


def main(argv):
    check = argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as root:
        program = Path(root) / "RZ608"
        program.mkdir()
        (program / "Layers.cmake").write_text(LAYERS)
        for name, text in HEADERS.items():
            (program / name).parent.mkdir(parents=True, exist_ok=True)
            (program / name).write_text(text)
        for file, text, verdict in CASES:
            probe = program / file
            probe.write_text("// probe\n\n" + text + "\n")
            result = subprocess.run([sys.executable, check, "--root", root], capture_output=True, text=True)
            probe.unlink()
            expected = f"RZ608/{file}:3: " if verdict == MACRO else f"RZ608/{file}:3: {file.split('/')[0]}/ "
            if verdict is PASS:
                good = result.returncode == 0 and not result.stderr
            else:
                good = result.returncode == 1 and any(
                    line.startswith(expected) and verdict in line for line in result.stderr.splitlines())
            if not good:
                failures += 1
                print(f"FAIL {file}: {text!r}: expected {'a pass' if verdict is PASS else verdict!r}, "
                      f"got exit {result.returncode}: {result.stderr.strip() or result.stdout.strip()}")
    print(f"{len(CASES) - failures} of {len(CASES)} include lines judged as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
