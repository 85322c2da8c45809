"""Drives a Windows program under Wine on the X display with real keyboard and mouse input.

The program is started through tools/wine-run; keys and clicks go through xdotool; what the
program shows is read from outside by knv-probe (run beside it, cheap while the program's Wine
is up). Tests wait on conditions, never on fixed sleeps.
"""
import json
import os
import subprocess
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
WINE_RUN = os.path.join(ROOT, "tools", "wine-run")


def windows_path(path):
    """The Unix path as the program under Wine sees it (drive Z: is the root)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


# The default wait for a condition, in seconds. A slow run (the 32-bit program under user-mode
# emulation) raises it for the whole test instead of every step naming its own.
WAIT = 30.0


def wait_for(condition, what, timeout=None, interval=0.1):
    """Polls `condition` until it returns something true and returns that; fails on timeout
    (`WAIT` seconds unless given)."""
    end = time.monotonic() + (WAIT if timeout is None else timeout)
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(interval)


class Snapshot:
    """One probe of the program: its window, child windows and message boxes."""

    def __init__(self, records):
        self.records = records
        self.window = next((r for r in records if r["kind"] == "window"), None)
        self.children = [r for r in records if r["kind"] == "child"]
        self.boxes = [r for r in records if r["kind"] == "box"]
        self.box_children = [r for r in records if r["kind"] == "boxchild"]
        self.thread = next((r for r in records if r["kind"] == "thread"), None)

    def find(self, cls=None, text=None, parent_class=None):
        """The first child window with this class, text and parent window class."""
        classes = {r["hwnd"]: r["class"] for r in self.records if "hwnd" in r}
        for r in self.children:
            if ((cls is None or r["class"] == cls) and (text is None or r["text"] == text) and
                    (parent_class is None or classes.get(r["parent"]) == parent_class)):
                return r
        return None

    def focused(self):
        return next((r for r in self.children if r["focused"]), None)


class WineApp:
    def __init__(self, exe, probe, title, args=()):
        self.exe, self.probe_exe, self.title, self.args = exe, probe, title, list(args)
        self.proc = None
        self.xid = None

    def start(self):
        self.proc = subprocess.Popen([WINE_RUN, self.exe] + self.args,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: self.snapshot().window, "the window '%s'" % self.title,
                 timeout=2 * WAIT)
        self.xid = wait_for(self._find_x_window, "the X window of '%s'" % self.title)
        self.focus()

    def _find_x_window(self):
        r = subprocess.run(["xdotool", "search", "--name", "^%s$" % self.title],
                           capture_output=True, text=True)
        ids = r.stdout.split()
        return ids[0] if ids else None

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def wait_exit(self, timeout=None):
        return self.proc.wait(timeout=WAIT if timeout is None else timeout)

    def cpu_seconds(self):
        """The processor time used so far by the program's Unix process: the Wine loader that
        runs it (its first argument is then the exe) or the emulator that runs that loader (the
        exe's Windows path is then one of its arguments). The harness's processes, which name the
        exe too, are neither."""
        unix, windows = os.path.abspath(self.exe).encode(), windows_path(self.exe).encode()
        total = 0
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    args = f.read().split(b"\0")
                if args[0] != unix and windows not in args:
                    continue
                with open("/proc/%s/stat" % pid) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                total += int(fields[11]) + int(fields[12])  # utime, stime
            except (OSError, IndexError, ValueError):
                pass  # a process that ended meanwhile
        return total / os.sysconf("SC_CLK_TCK")

    def wait_idle(self, quiet=1.0, timeout=None):
        """Waits until the program has used (almost) no processor time for `quiet` seconds: a
        shell dialog goes on with work of its own after it shows, and under emulation that takes
        seconds; Wine's 32-bit shell can deadlock when the dialog is closed in the middle of it."""
        end = time.monotonic() + (WAIT if timeout is None else timeout)
        last, since = self.cpu_seconds(), time.monotonic()
        while time.monotonic() - since < quiet:
            if time.monotonic() > end:
                raise AssertionError("timed out waiting for the program to be idle")
            time.sleep(0.1)
            now = self.cpu_seconds()
            if now - last > 0.02:
                last, since = now, time.monotonic()

    def kill(self):
        if self.running():
            self.proc.kill()
            self.proc.wait()

    def snapshot(self):
        # The output goes to a file, not a pipe: the first Wine process of a session also starts
        # Wine's desktop process, which inherits the pipe and would hold it open for good.
        with tempfile.TemporaryFile(mode="w+", encoding="latin-1") as out:
            subprocess.run([WINE_RUN, self.probe_exe, self.title], stdout=out,
                           stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, timeout=60)
            out.seek(0)
            lines = out.read().splitlines()
        records = [json.loads(line) for line in lines if line.startswith("{")]
        return Snapshot([x for x in records if x["kind"] != "none"])

    # --- Input ---
    def focus(self):
        subprocess.run(["xdotool", "windowfocus", "--sync", self.xid], check=True)

    def key(self, *keys):
        """xdotool key names: 'Return', 'ctrl+o', 'alt+t', 'shift+Tab', 'F1', ..."""
        subprocess.run(["xdotool", "key", "--delay", "30"] + list(keys), check=True)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "30", text], check=True)

    def click(self, x, y):
        """A left click at screen coordinates (the X screen is Wine's screen)."""
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"],
                       check=True)

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], check=True)
        return path


class EventLog:
    """The lines a program writes to its log file, read from a mark on."""

    def __init__(self, path):
        self.path = path
        self.mark = 0

    def lines(self):
        try:
            with open(self.path, encoding="latin-1") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def set_mark(self):
        self.mark = len(self.lines())

    def since_mark(self):
        return self.lines()[self.mark:]

    def wait_for_line(self, line, timeout=None):
        return wait_for(lambda: line in self.since_mark(), "log line '%s'" % line, timeout)
