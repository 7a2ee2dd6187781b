"""A private X desktop for one acceptance case: Xvfb on a display it picks itself, openbox as the
window manager, and real X input through xdotool (XTest). Everything a case sees comes from the X
server (window titles, geometry, screenshots); nothing reads the program's internals."""

import os
import re
import shutil
import subprocess
import time

# Seconds a case waits for a window or a file before it fails with what it saw. Generous because
# ctest runs cases in parallel with the other test executables, on as few as two cores.
DEFAULT_TIMEOUT = 30.0
# Seconds between two looks at the X server while waiting for a condition.
POLL_INTERVAL = 0.05
SCREEN = (1280, 1024)


class CaseFailure(AssertionError):
    """A failed expectation; the runner adds the visible windows and a screenshot to its report."""


class Desktop:
    def __init__(self, workdir):
        self.workdir = workdir
        self.display = None
        self._xvfb = None
        self._wm = None
        self.screenshots = []

    # --- life cycle -----------------------------------------------------------------------------

    def start(self):
        # -displayfd makes Xvfb choose a free display and write its number to the pipe: parallel
        # cases and other engineers' servers never race for one.
        read_end, write_end = os.pipe()
        self._xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % SCREEN,
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(self.workdir, "xvfb.log"), "w"))
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise CaseFailure("Xvfb ended before it reported its display (see xvfb.log)")
                number += chunk
        self.display = ":" + number.decode().strip()
        # The first key sent through XTest makes its keyboard the source of the core keyboard, and
        # the server announces a new keyboard map to every client. The window manager then drops
        # its key bindings and takes them again; a key pressed meanwhile (the F4 of an Alt+F4)
        # goes to the focused window instead. One key pressed before any client connects makes
        # that switch while nobody listens: xdotool ends only after the server took the key, and
        # the server handles queued input before the next client's requests.
        self.xdo("key", "shift")
        self._wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env(),
                                    stdout=subprocess.DEVNULL,
                                    stderr=open(os.path.join(self.workdir, "openbox.log"), "w"))
        self.wait_for(self._wm_running, "the window manager to start")

    def stop(self):
        for proc in (self._wm, self._xvfb):
            if proc and proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()

    def env(self, **extra):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env.pop("WAYLAND_DISPLAY", None)
        env.update(extra)
        return env

    def _wm_running(self):
        out = self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
        return "window id" in out

    # --- X queries ------------------------------------------------------------------------------

    def run(self, argv, check=True):
        proc = subprocess.run(argv, env=self.env(), capture_output=True, text=True, timeout=30)
        if check and proc.returncode != 0:
            raise CaseFailure("%s failed: %s" % (" ".join(argv), proc.stderr.strip()))
        return proc.stdout

    def xdo(self, *args, check=True):
        return self.run(["xdotool"] + [str(a) for a in args], check=check)

    def windows(self, pattern="."):
        """Visible top-level windows whose title matches the regular expression: (id, title)."""
        # xdotool's own regular expressions are POSIX ones; Python's are applied below.
        out = self.xdo("search", "--onlyvisible", "--name", ".", check=False)
        found = []
        for wid in out.split():
            title = self.xdo("getwindowname", wid, check=False).rstrip("\n")
            # xdotool's search also matches the window manager's frames and unnamed helpers.
            if title and re.search(pattern, title):
                found.append((int(wid), title))
        return found

    def visible_ids(self):
        """Every visible window, titled or not (menus and other pop-ups have no title)."""
        out = self.xdo("search", "--onlyvisible", "--name", "", check=False)
        return set(int(w) for w in out.split())

    def titles(self):
        return [title for _, title in self.windows()]

    def geometry(self, wid):
        """The window's client area on the screen: (x, y, width, height). Read with xwininfo,
        because xdotool's position counts the window manager's frame twice."""
        out = self.run(["xwininfo", "-id", str(wid)])
        values = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def stacking(self):
        """The managed windows from the bottom to the top, as the window manager stacks them."""
        out = self.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], check=False)
        return [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", out)]

    def active_window_title(self):
        wid = self.xdo("getactivewindow", check=False).strip()
        return self.xdo("getwindowname", wid, check=False).rstrip("\n") if wid else ""

    # --- waiting --------------------------------------------------------------------------------

    def wait_for(self, condition, what, timeout=DEFAULT_TIMEOUT):
        """Polls condition() until it returns a true value, which is returned."""
        deadline = time.monotonic() + timeout
        while True:
            value = condition()
            if value:
                return value
            if time.monotonic() > deadline:
                raise CaseFailure("timed out after %.0f s waiting for %s" % (timeout, what))
            time.sleep(POLL_INTERVAL)

    def wait_window(self, pattern, timeout=DEFAULT_TIMEOUT):
        """Waits until a visible window's title matches the regular expression; returns its id."""
        found = self.wait_for(lambda: self.windows(pattern), "a window titled /%s/" % pattern,
                              timeout)
        return found[0][0]

    def wait_window_gone(self, pattern, timeout=DEFAULT_TIMEOUT):
        self.wait_for(lambda: not self.windows(pattern), "no window titled /%s/" % pattern, timeout)

    def wait_active(self, pattern, timeout=DEFAULT_TIMEOUT):
        """Waits until the window with the input focus has a title matching pattern."""
        return self.wait_for(lambda: re.search(pattern, self.active_window_title()),
                             "the active window to be titled /%s/" % pattern, timeout)

    # --- input (XTest through xdotool) ---------------------------------------------------------

    def pointer(self):
        out = self.xdo("getmouselocation", "--shell")
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"])

    def move(self, x, y):
        # --sync waits for the pointer to move, so a move to where it already is would wait
        # for some other motion.
        if self.pointer() != (x, y):
            self.xdo("mousemove", "--sync", x, y)

    def click(self, x, y, button=1, modifiers=(), repeat=1):
        self.move(x, y)
        for m in modifiers:
            self.xdo("keydown", m)
        self.xdo("click", "--repeat", repeat, button)
        for m in reversed(modifiers):
            self.xdo("keyup", m)

    def drag(self, start, end, modifiers=(), steps=6, button=1):
        """Presses at start, moves in steps to end and releases there, as a hand would."""
        self.move(*start)
        for m in modifiers:
            self.xdo("keydown", m)
        self.xdo("mousedown", button)
        for i in range(1, steps + 1):
            self.move(start[0] + (end[0] - start[0]) * i // steps,
                      start[1] + (end[1] - start[1]) * i // steps)
        self.xdo("mouseup", button)
        for m in reversed(modifiers):
            self.xdo("keyup", m)

    def key(self, *combos):
        for combo in combos:
            self.xdo("key", combo)

    def type(self, text):
        self.xdo("type", "--delay", 5, text)

    # --- evidence -------------------------------------------------------------------------------

    def pixels(self, name="look"):
        """A screenshot as a function (x, y) -> (r, g, b)."""
        path = self.screenshot(name)
        if not path:
            raise CaseFailure("no screenshot could be taken (is scrot installed?)")
        _, _, rows = read_png(path)
        return lambda x, y: tuple(rows[y][3 * x:3 * x + 3])

    def screenshot(self, name):
        path = os.path.join(self.workdir, name + ".png")
        if shutil.which("scrot"):
            self.run(["scrot", "-o", path], check=False)
            if os.path.exists(path):
                self.screenshots.append(path)
                return path
        return None


def read_png(path):
    """Decodes an 8-bit RGB or RGBA PNG (what scrot writes) into (width, height, rows), each row
    a bytes object of RGB triples. Enough to look at pixels without an imaging package."""
    import struct
    import zlib
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise CaseFailure("%s is not a PNG file" % path)
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", chunk[:10])
            if depth != 8 or colour not in (2, 6):
                raise CaseFailure("%s: only 8-bit RGB(A) pictures are read" % path)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += chunk
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        filt = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if filt == 1:
                line[i] = (line[i] + a) & 255
            elif filt == 2:
                line[i] = (line[i] + b) & 255
            elif filt == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif filt == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = line
        if channels == 4:
            line = bytearray(v for j, v in enumerate(line) if j % 4 != 3)
        rows.append(bytes(line))
    return width, height, rows
