#!/usr/bin/env python3
"""Copies a range of a sheet in LibreOffice Calc as the user's Copy does, and writes what
the copy offers other programs: the text (UTF-8), the SYLK data and the link naming the
range, into OUTDIR as text, sylk and link.

    calc_copy.py SOFFICE PROFILE DOCUMENT RANGE OUTDIR [--show-formula]

Calc runs headless on the user profile PROFILE (whose settings the caller has written),
so a running Calc of the user is left alone. --show-formula turns on View > Show Formula
before the copy. Needs LibreOffice's UNO bridge for Python (Debian: python3-uno).
Exit 0 on success, 1 with the reason on standard error.
"""
import os
import subprocess
import sys
import time

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.connection import NoConnectException

START_SECONDS = 120
END_SECONDS = 60
FLAVORS = {
    "text": "text/plain;charset=utf-16",
    "sylk": 'application/x-openoffice-sylk;windows_formatname="Sylk"',
    "link": 'application/x-openoffice-link;windows_formatname="Link"',
}


def connect(office, pipe):
    """The office's component context once it listens on pipe; None if it ended first or
    did not listen in time."""
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    deadline = time.monotonic() + START_SECONDS
    while time.monotonic() < deadline and office.poll() is None:
        try:
            return resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        except NoConnectException:
            time.sleep(0.25)
    return None


def copy_range(context, document, cell_range, show_formula):
    """The flavors of the copy, by the names of FLAVORS."""
    hidden = PropertyValue()
    hidden.Name, hidden.Value = "Hidden", True
    desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
    url = uno.systemPathToFileUrl(os.path.abspath(document))
    # An office on a new profile may answer before it can load: it then gives nothing.
    deadline = time.monotonic() + START_SECONDS
    sheet_document = desktop.loadComponentFromURL(url, "_blank", 0, (hidden,))
    while sheet_document is None and time.monotonic() < deadline:
        time.sleep(0.25)
        sheet_document = desktop.loadComponentFromURL(url, "_blank", 0, (hidden,))
    if sheet_document is None:
        raise RuntimeError("the office did not load " + document)
    try:
        controller = sheet_document.CurrentController
        if show_formula:
            dispatcher = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.DispatchHelper",
                                                                         context)
            dispatcher.executeDispatch(controller.Frame, ".uno:ToggleFormula", "", 0, ())
        controller.select(sheet_document.Sheets.getByIndex(0).getCellRangeByName(cell_range))
        transferable = controller.getTransferable()
        offered = {flavor.MimeType: flavor for flavor in transferable.getTransferDataFlavors()}
        copied = {}
        for name, mime_type in FLAVORS.items():
            if mime_type not in offered:
                raise RuntimeError("the copy offers no " + mime_type)
            data = transferable.getTransferData(offered[mime_type])
            copied[name] = data.encode("utf-8") if isinstance(data, str) else bytes(data.value)
        return copied
    finally:
        sheet_document.close(True)
        try:
            desktop.terminate()
        except Exception:  # the office may end before it answers
            pass


def main(argv):
    if len(argv) not in (6, 7) or (len(argv) == 7 and argv[6] != "--show-formula"):
        print(__doc__, file=sys.stderr)
        return 1
    soffice, profile, document, cell_range, outdir = argv[1:6]
    pipe = "tavrin_calc_copy_%d" % os.getpid()
    office = subprocess.Popen([soffice, "-env:UserInstallation=" + uno.systemPathToFileUrl(profile),
                               "--headless", "--invisible", "--norestore", "--nologo",
                               "--accept=pipe,name=%s;urp;" % pipe],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        context = connect(office, pipe)
        if context is None:
            print("soffice did not start listening", file=sys.stderr)
            office.kill()
            return 1
        for name, data in copy_range(context, document, cell_range, len(argv) == 7).items():
            with open(os.path.join(outdir, name), "wb") as out:
                out.write(data)
        return 0
    except Exception as error:  # report whatever the office said, and end it
        print("the copy failed: %s" % error, file=sys.stderr)
        office.kill()
        return 1
    finally:
        try:
            office.wait(END_SECONDS)
        except subprocess.TimeoutExpired:
            office.kill()
            office.wait()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
