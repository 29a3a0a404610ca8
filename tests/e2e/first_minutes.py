#!/usr/bin/env python3
"""The program's first minutes on a real X server, as a new user meets them.

Run through tests/support/run_under_xvfb.sh (a private 1280 x 1024 display), with the
program as the last argument; `--window-manager PROGRAM` first starts that window manager
(openbox), whose frames (title bar and borders) then count as part of the window. A
private home and temporary folder are made here. Each step waits on a condition with a bound: a window appearing, the window
keeping still, a file appearing, the process ending.

  1. start: the main window appears within 10 s, inside the screen with its frame;
  2. 1 + 2 Return on the PC keyboard;
  3. every key-pad and screen size by the menus' access keys and back to Normal: the
     window inside the screen after each, and no larger after the way back;
  4. File > New, then Save As by keys into the dialog's first folder (the documents
     folder): the key log's window, as the saved file records it, is larger than
     320 x 200 (document windows are no X windows of their own, so the file tells);
  5. File > Exit: the process ends with status 0 within 10 s and leaves no lock file or
     socket; the user settings file exists and holds the screen size last chosen.
"""
import ctypes
import ctypes.util
import os
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import time

SKIP = 77
SCREEN = (1280, 1024)


def skip(reason):
    print("SKIP: " + reason)
    sys.exit(SKIP)


def fail(message):
    raise SystemExit("FAIL: " + message)


def wait_for(condition, seconds, what):
    """Polls the condition until it holds (its value is returned) or the bound passes."""
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            fail("%s: not within %g s" % (what, seconds))
        time.sleep(0.05)


def xdotool(*args, check=True):
    result = subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=10)
    if check and result.returncode != 0:
        fail("xdotool %s: %s" % (" ".join(args), result.stderr.strip()))
    return result.stdout


class Program:
    def __init__(self, path, home):
        self.home = home
        self.tmp = os.path.join(home, "tmp")
        self.runtime = os.path.join(home, "runtime")
        for folder in (self.tmp, self.runtime, os.path.join(home, "config"), os.path.join(home, "data")):
            os.makedirs(folder, mode=0o700)
        env = dict(os.environ)
        env.update(HOME=home, TMPDIR=self.tmp, XDG_RUNTIME_DIR=self.runtime,
                   XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CACHE_HOME=os.path.join(home, "cache"), QT_QPA_PLATFORM="xcb")
        env.pop("XDG_DOCUMENTS_DIR", None)
        self.process = subprocess.Popen([path, "-nTavrin"], env=env, cwd=home)

    def windows(self):
        """The program's visible X windows: (id, name)."""
        out = xdotool("search", "--onlyvisible", "--pid", str(self.process.pid), check=False)
        found = []
        for line in out.split():
            name = xdotool("getwindowname", line, check=False).strip()
            found.append((line, name))
        return found

    def main_window(self):
        # The main window's title names the model and the mode ("Tavrin [Lumbra] - ..."); a
        # splash window or a box may carry the program's name alone.
        for window, name in self.windows():
            if name.startswith("Tavrin ["):
                return window
        return None

    def running(self):
        return self.process.poll() is None

    def describe(self):
        """Prints what shows and how much processor time the program had, for a failed wait."""
        if not self.running():
            print("the program ended with status %d" % self.process.returncode)
            return
        try:
            with open("/proc/%d/stat" % self.process.pid) as file:
                fields = file.read().rsplit(")", 1)[1].split()
            ticks = os.sysconf("SC_CLK_TCK")
            print("processor time: %.1f s user, %.1f s system" % (int(fields[11]) / ticks, int(fields[12]) / ticks))
        except (OSError, IndexError, ValueError):
            pass
        for window, name in self.windows():
            print("window %s %r" % (window, name))


class X11:
    """The few Xlib calls the checks need: a window's frame extents, whether a window
    manager runs. Through ctypes, as no Python binding is installed."""

    def __init__(self):
        self.lib = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
        self.lib.XOpenDisplay.restype = ctypes.c_void_p
        self.lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.lib.XDefaultRootWindow.restype = ctypes.c_ulong
        self.lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.lib.XInternAtom.restype = ctypes.c_ulong
        self.lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.lib.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
            ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        self.lib.XFree.argtypes = [ctypes.c_void_p]
        self.lib.XGetGeometry.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint),
            ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint)]
        self.lib.XTranslateCoordinates.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]
        self.display = self.lib.XOpenDisplay(None)
        if not self.display:
            fail("cannot open the X display")

    def cardinals(self, window, name):
        """The 32-bit values of a window property, [] when it is not set."""
        atom = self.lib.XInternAtom(self.display, name.encode(), 0)
        kind, form, count, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        status = self.lib.XGetWindowProperty(self.display, window, atom, 0, 16, 0, 0, ctypes.byref(kind),
                                             ctypes.byref(form), ctypes.byref(count), ctypes.byref(after),
                                             ctypes.byref(data))
        if status != 0 or not data.value:
            return []
        values = []
        if form.value == 32:
            values = list(ctypes.cast(data, ctypes.POINTER(ctypes.c_long))[:count.value])
        self.lib.XFree(data)
        return values

    def client_rect(self, window):
        """x, y on the screen, width, height of the window's client area. (xdotool counts a
        reparenting window manager's frame offset twice.)"""
        root, child = ctypes.c_ulong(), ctypes.c_ulong()
        x, y, width, height, border, depth = (ctypes.c_int(), ctypes.c_int(), ctypes.c_uint(), ctypes.c_uint(),
                                              ctypes.c_uint(), ctypes.c_uint())
        if not self.lib.XGetGeometry(self.display, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                                     ctypes.byref(width), ctypes.byref(height), ctypes.byref(border),
                                     ctypes.byref(depth)):
            fail("no geometry for window %d" % window)
        self.lib.XTranslateCoordinates(self.display, window, root.value, 0, 0, ctypes.byref(x), ctypes.byref(y),
                                       ctypes.byref(child))
        return x.value, y.value, width.value, height.value

    def frame_extents(self, window):
        """left, right, top, bottom of the window manager's frame; zeros without one."""
        extents = self.cardinals(int(window), "_NET_FRAME_EXTENTS")
        return tuple(extents) if len(extents) == 4 else (0, 0, 0, 0)

    def window_manager_runs(self):
        return bool(self.cardinals(self.lib.XDefaultRootWindow(self.display), "_NET_SUPPORTING_WM_CHECK"))


X = None


def geometry(window):
    """The window's rectangle on the screen with the window manager's frame."""
    x, y, width, height = X.client_rect(int(window))
    left, right, top, bottom = X.frame_extents(window)
    return x - left, y - top, width + left + right, height + top + bottom


def start_window_manager(program):
    """Starts the window manager and waits until it manages the screen."""
    if not shutil.which(program):
        skip("%s is not installed (scripts/setup installs openbox)" % program)
    manager = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for(X.window_manager_runs, 10, "the window manager runs")
    return manager


def inside_screen(rect):
    x, y, w, h = rect
    return x >= 0 and y >= 0 and x + w <= SCREEN[0] and y + h <= SCREEN[1]


def settled(program, window):
    """Waits until only the main window shows (menus and dialogs closed) and its geometry
    stays the same over several looks; returns that geometry."""
    last = [None, 0]

    def still():
        if not program.running():
            fail("the program ended")
        if [w for w, _ in program.windows() if w != window]:
            last[1] = 0
            return None
        now = geometry(window)
        last[1] = last[1] + 1 if now == last[0] else 0
        last[0] = now
        return now if last[1] >= 4 else None

    try:
        return wait_for(still, 20, "the main window keeps still")
    except SystemExit:
        program.describe()
        raise


def keys(window, *sequence):
    xdotool("windowfocus", window)
    wait_for(lambda: xdotool("getwindowfocus", check=False).strip() == window, 5, "the main window has the focus")
    for key in sequence:
        xdotool("key", "--clearmodifiers", key)


def main():
    args = sys.argv[1:]
    manager_program = None
    if len(args) == 3 and args[0] == "--window-manager":
        manager_program = args[1]
        args = args[2:]
    if len(args) != 1:
        fail("usage: first_minutes.py [--window-manager PROGRAM] <program>")
    if not os.environ.get("DISPLAY"):
        skip("no X display: run it through run_under_xvfb.sh")
    if not shutil.which("xdotool"):
        skip("xdotool is not installed (scripts/setup installs it)")
    global X
    X = X11()
    home = tempfile.mkdtemp(prefix="tavrin-e2e-")
    manager = None
    if manager_program:
        manager = start_window_manager(manager_program)
    started = time.monotonic()
    program = Program(args[0], home)
    try:
        # 1. The main window appears inside the screen.
        try:
            window = wait_for(program.main_window, 10, "the main window appears")
        except SystemExit:
            program.describe()
            raise
        first = settled(program, window)
        print("main window: %d x %d at %d, %d" % (first[2], first[3], first[0], first[1]))
        if not inside_screen(first):
            fail("the main window lies outside the screen: %r" % (first,))

        # 2. A sum on the PC keyboard.
        keys(window, "1", "plus", "2", "Return")
        settled(program, window)

        # 3. Every size through the View menu's access keys, then back to Normal.
        for popup in ("k", "s"):  # Calc Key, Calc Screen
            for size in ("s", "n", "1", "2", "3"):
                keys(window, "alt+v", popup, size)
                rect = settled(program, window)
                print("size %s/%s: %d x %d at %d, %d" % (popup, size, rect[2], rect[3], rect[0], rect[1]))
                if not inside_screen(rect):
                    fail("after size %s/%s the main window lies outside the screen: %r" % (popup, size, rect))
        keys(window, "alt+v", "k", "n")
        settled(program, window)
        keys(window, "alt+v", "s", "n")
        back = settled(program, window)
        if back[2] > first[2] or back[3] > first[3]:
            fail("back at Normal the main window is %d x %d, larger than %d x %d" % (back[2], back[3], first[2], first[3]))

        # 4. A new key log, saved by keys into the dialog's first folder.
        keys(window, "ctrl+n")
        settled(program, window)
        keys(window, "alt+f", "a")
        dialog = wait_for(lambda: next((w for w, n in program.windows() if w != window), None), 10,
                          "the Save As dialog appears")
        xdotool("windowfocus", dialog)
        wait_for(lambda: xdotool("getwindowfocus", check=False).strip() == dialog, 5, "the dialog has the focus")
        xdotool("key", "ctrl+a")
        xdotool("type", "--delay", "20", "e2e.v1k")
        xdotool("key", "Return")
        saved = os.path.join(home, "Documents", "e2e.v1k")
        wait_for(lambda: os.path.isfile(saved) and os.path.getsize(saved) >= 340, 10,
                 "the key log is saved in the documents folder")
        settled(program, window)
        with open(saved, "rb") as file:
            header = file.read(340)
        left, top, right, bottom = struct.unpack_from("<4i", header, 324)
        print("key-log window: %d x %d at %d, %d" % (right - left, bottom - top, left, top))
        if right - left <= 320 or bottom - top <= 200:
            fail("the new key-log window is only %d x %d" % (right - left, bottom - top))

        # 5. File > Exit, with the screen at Large 2 so the settings show the menus worked.
        keys(window, "alt+v", "s", "2")
        settled(program, window)
        keys(window, "alt+f", "x")
        status = wait_for(lambda: program.process.poll() is not None and (program.process.returncode,), 10,
                          "the program ends")[0]
        if status != 0:
            fail("the program ended with status %d" % status)
        left_behind = []
        for folder in (program.tmp, program.runtime):
            for name in os.listdir(folder):
                mode = os.lstat(os.path.join(folder, name)).st_mode
                if stat.S_ISSOCK(mode) or "lock" in name.lower():
                    left_behind.append(os.path.join(folder, name))
        if left_behind:
            fail("left behind: %s" % ", ".join(left_behind))
        settings = os.path.join(home, "config", "QELVO")
        files = [os.path.join(settings, n) for n in os.listdir(settings) if n.endswith(".ini")] \
            if os.path.isdir(settings) else []
        if not files:
            fail("no user settings file in %s" % settings)
        texts = "".join(open(f, encoding="utf-8", errors="replace").read() for f in files)
        if "LCDSkinSize=3" not in texts:
            fail("the screen size chosen by the menu is not in the settings: %s" % ", ".join(files))
        print("e2e steps done in %.1f s" % (time.monotonic() - started))
    finally:
        if program.running():
            program.process.kill()
            program.process.wait(timeout=10)
        if manager:
            manager.terminate()
            manager.wait(timeout=10)
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
