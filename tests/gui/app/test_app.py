"""GUI test of KNVSourceEdit.exe: open a folder through the shell's picker, type new values in the
grid, search and clear, apply with Alt+A, answer the unsaved-edits question on File/Close, and
check the bytes of DEATHS.DTA.NEW and the texts the window shows.

Usage: test_app.py <KNVSourceEdit.exe> <knv-probe.exe> <output folder> [--wait SECONDS]
                   [--too-big]
(run by CTest inside xvfb-run). The output folder receives the screenshots. --wait is the default
wait for each condition (the 32-bit program under emulation needs minutes where the x86_64 one
needs seconds). --too-big first opens a file larger than the 32-bit program can hold (the release
exe's run).
"""
import argparse
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import knvgui  # noqa: E402

TITLE = "KNV Source Editor"
ROW_PX = 18                     # 17-pixel rows and their grid line, at 96 dpi
COL_PX = [41, 401, 51, 401]     # the four column widths and their grid lines
SAVED = "Changes Applied and Saved.  No further changes permitted."
TILE_RGB = (0x1D, 0x5B, 0x8C)   # the program icon's background (tools/draw-icon)
ARGS = None  # the command line, parsed in __main__
# The README's pictures that are a scenario's shot, by scenario prefix and shot name. With
# --pictures the scenario compares each with its shot and fails when they differ, so a picture
# cannot fall behind the window; KNV_UPDATE_PICTURES=1 writes the shot over the picture instead.
README_PICTURES = {("gui_app", "editing"): "KNVSourceEdit-screenshot.png"}


def record(text, seed, deleted=False):
    """One 70-byte record; bytes outside the marks and the source field follow a pattern."""
    b = bytearray(((seed * 31 + i * 7 + 1) & 0xFF) for i in range(70))
    b[0:2] = b"\xff\xff" if deleted else b"\x05\x00"
    b[4:6] = b"\x07\x00"
    return replaced(bytes(b), text)


def replaced(rec, text):
    """The record as a replacement leaves it: new length and characters, the rest unchanged."""
    b = bytearray(rec)
    data = text.encode("cp1252")[:60]
    b[8] = len(data)
    b[9:9 + len(data)] = data
    return bytes(b)


FIXTURE = [record("Parish register", 1), record("Bible, family", 2),
           record("Bible, family", 3, deleted=True), record("Census 1900", 4),
           record("Bible, family", 5)]


# Row 1 shows a text with blanks at both ends.
FIXTURE_EDGES = [record("Parish register", 6), record(" Baptism roll ", 7),
                 record("Census 1900", 8), record(" Baptism roll ", 9)]


def wine_prefix():
    return os.environ.get("WINEPREFIX") or os.path.join(knvgui.ROOT, "build", "wineprefix")


class ProgramTest(unittest.TestCase):
    """The program started on a fixture of its own in a folder on the prefix's C: drive, and the
    helpers that read and wait on what it shows. A scenario names its screenshot prefix, its
    folder's name and its records."""
    PREFIX = "gui_app"
    FOLDER = "knvgui"
    RECORDS = []

    @classmethod
    def setUpClass(cls):
        exe, probe, cls.out = ARGS.exe, ARGS.probe, ARGS.out
        for name in os.listdir(cls.out):
            if name.startswith(cls.PREFIX + "_") and name.endswith(".png"):
                os.remove(os.path.join(cls.out, name))
        # A Wine process that lives for the whole test, and one probe run without a pipe: the
        # desktop process that the first window starts then does not inherit (and hold open) the
        # pipe of a probe whose output the harness reads.
        cls.keepalive = subprocess.Popen([knvgui.WINE_RUN, "cmd", "/k"], stdin=subprocess.PIPE,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run([knvgui.WINE_RUN, probe, TITLE], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=180)
        cls.folder_name = "%s-%d" % (cls.FOLDER, os.getpid())
        cls.folder = os.path.join(wine_prefix(), "drive_c", cls.folder_name)
        shutil.rmtree(cls.folder, ignore_errors=True)
        os.makedirs(cls.folder)
        with open(os.path.join(cls.folder, "DEATHS.DTA"), "wb") as f:
            f.write(b"".join(cls.RECORDS))
        # The program runs in a folder without the help document.
        cls.cwd = os.path.join(cls.out, cls.PREFIX + "_cwd")
        os.makedirs(cls.cwd, exist_ok=True)
        os.chdir(cls.cwd)
        cls.app = knvgui.WineApp(exe, probe, TITLE)
        cls.app.start()

    @classmethod
    def tearDownClass(cls):
        try:
            cls.app.kill()
        finally:
            cls.keepalive.kill()
            cls.keepalive.wait()
            shutil.rmtree(cls.folder, ignore_errors=True)

    # --- helpers ---
    def snap(self):
        return self.app.snapshot()

    def status(self, snap=None):
        """The status line's text; None from a probe that did not reach the status bar (the
        probe runs while the program works), so that a wait probes again."""
        bar = (snap or self.snap()).find("msctls_statusbar32")
        return bar and bar["text"]

    def wait_status(self, text):
        knvgui.wait_for(lambda: self.status() == text, "the status '%s'" % text)

    def wait_box(self, title):
        return knvgui.wait_for(
            lambda: next((b for b in self.snap().boxes if b["text"] == title), None),
            "the box '%s'" % title)

    def report_state(self):
        """After a failed step: what the program's window and thread showed, for the log."""
        try:
            s = self.snap()
            print("window enabled: %s; thread: %s; boxes: %s; program processor time: %.1f s" % (
                s.window and s.window["enabled"], s.thread, [b["text"] for b in s.boxes],
                self.app.cpu_seconds()), file=sys.stderr)
            focus = s.focused()
            print("focus: %s; grid: %s; cell editor: %s" % (
                focus and (focus["class"], focus["hwnd"]), s.find("KnvStringGrid"),
                s.find("Edit", parent_class="KnvStringGrid")), file=sys.stderr)
        except Exception as e:  # the report must not hide the failure itself
            print("no state to report: %s" % e, file=sys.stderr)

    def shot(self, name):
        path = self.app.screenshot(os.path.join(self.out, "%s_%s.png" % (self.PREFIX, name)))
        picture = README_PICTURES.get((self.PREFIX, name))
        if picture and ARGS.pictures:
            self.check_picture(path, os.path.join(ARGS.pictures, picture))

    def check_picture(self, shot, picture):
        """The README's picture is this shot, but for the data folder's name (it holds the
        process number, so its length differs too): the line it stands on, from its start to the
        window's right edge, is painted over in both before they are compared pixel by pixel."""
        if os.environ.get("KNV_UPDATE_PICTURES") == "1":
            shutil.copyfile(shot, picture)
            return
        label = self.snap().find("Static", "C:\\%s\\" % self.folder_name)
        self.assertIsNotNone(label, "the data folder's name on the window")
        left, top, _, bottom = label["rect"]
        right = self.snap().window["rect"][2]
        masked = []
        for name, source in (("shot", shot), ("picture", picture)):
            out = os.path.join(self.out, "%s_readme_%s.png" % (self.PREFIX, name))
            subprocess.run(["convert", source, "-fill", "black", "-draw",
                            "rectangle %d,%d %d,%d" % (left, top, right, bottom), out], check=True)
            masked.append(out)
        diff = os.path.join(self.out, "%s_readme_diff.png" % self.PREFIX)
        result = subprocess.run(["compare", "-metric", "AE"] + masked + [diff],
                                capture_output=True, text=True)
        self.assertEqual(result.stderr.strip(), "0",
                         "%s is not the window the scenario shows now (%s; differences in %s): "
                         "when the change of the window is meant, run the scenario with "
                         "KNV_UPDATE_PICTURES=1" % (picture, shot, diff))

    def wait_no_box(self):
        knvgui.wait_for(lambda: not self.snap().boxes, "the dialog to close")

    def refocus(self):
        """Keys go to the X window that has the focus: after a dialog that is the main window
        again only once Wine has moved it back, which the emulated 32-bit program can take a
        while to do."""
        self.wait_no_box()
        self.app.focus()

    def click_row_number(self, row):
        """A click on the fixed row-number column: focuses the grid, moves no cell. (The data
        columns scroll sideways when the window is narrower than the grid.)"""
        left, top = self.snap().find("KnvStringGrid")["rect"][:2]
        self.app.click(left + 2 + COL_PX[0] // 2, top + 2 + ROW_PX * row + ROW_PX // 2)
        knvgui.wait_for(lambda: self.snap().find("KnvStringGrid")["focused"], "the grid's focus")

    def open_first(self, status):
        """File/Open the first time: the picker starts at C:\\ selected; into the tree, open C:,
        type the folder's name, OK; then the status that the load shows."""
        self.app.key("ctrl+o")
        self.wait_box("Browse for Folder")
        self.app.key("shift+Tab", "Right")
        self.app.type(self.folder_name)
        self.app.key("Return")
        self.wait_status(status)

    def path(self, name):
        """A file in the data folder."""
        return os.path.join(self.folder, name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def run_scenario(self):
        """Runs the scenario's steps; when one fails, what the screen and the program showed then
        goes to the output folder and the log before the failure itself."""
        try:
            self.run_steps()
        except BaseException:
            self.shot("failure")
            self.report_state()
            raise


def parse_args():
    """The command line of a scenario: the exe, the probe, the output folder and --wait."""
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("exe")
    parser.add_argument("probe")
    parser.add_argument("out")
    parser.add_argument("--wait", type=float, default=knvgui.WAIT)
    parser.add_argument("--too-big", action="store_true",
                        help="open a DEATHS.DTA of 4,200,000,000 bytes first, which the 32-bit "
                        "program cannot hold")
    parser.add_argument("--pictures", metavar="FOLDER",
                        help="the folder of the README's pictures, each compared with the "
                        "scenario's shot of it (README_PICTURES)")
    parser.add_argument("--restart", action="store_true",
                        help="change lists: exit and start the program again between export and "
                        "import, instead of File/Close and File/Open in one run")
    ARGS = parser.parse_args()
    knvgui.WAIT = ARGS.wait
    return ARGS


class AppTest(ProgramTest):
    PREFIX = "gui_app"
    FOLDER = "knvgui"
    RECORDS = FIXTURE

    def button(self, caption, snap=None):
        return (snap or self.snap()).find("Button", caption)

    def grid_editor(self):
        """The grid's in-place EDIT; the grid creates it when it first opens."""
        return self.snap().find("Edit", parent_class="KnvStringGrid") or {"visible": False}

    def assert_caption_icon(self, shot):
        """The caption that Wine draws (there is no window manager) shows the program icon: its
        blue tile, a colour that neither the default icon nor the caption has."""
        left, top = (max(0, v) for v in self.snap().window["rect"][:2])
        rgb = subprocess.run(["convert", shot, "-crop", "20x20+%d+%d" % (left, top), "+repage",
                              "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
        # The 16-pixel icon shows about 50 such pixels; the default icon and caption none.
        tile = sum(1 for i in range(0, len(rgb), 3)
                   if all(abs(rgb[i + k] - TILE_RGB[k]) <= 8 for k in range(3)))
        self.assertGreaterEqual(tile, 30, "program icon not seen in the caption")

    def open_fixture(self, first):
        self.app.key("ctrl+o")
        self.wait_box("Browse for Folder")
        if first:
            # The picker starts at C:\ selected: into the tree, open C:, type the folder's name.
            self.app.key("shift+Tab", "Right")
            self.app.type(self.folder_name)
        # Later it starts at the folder used last, already selected.
        self.app.key("Return")
        self.wait_status("3 Sources Displayed.")

    def open_too_big(self):
        """A DEATHS.DTA of 4,200,000,000 bytes (sparse: no disk used) is more than the 32-bit
        program can hold: the read error with the system's number and text for not enough memory,
        "Open Failed." and the no-data condition. The folder then opens normally once the file is
        small again (the picker starts at it from then on)."""
        path = os.path.join(self.folder, "DEATHS.DTA")
        with open(path, "wb"):
            pass
        os.truncate(path, 4200000000)
        self.app.key("ctrl+o")
        self.wait_box("Browse for Folder")
        self.app.key("shift+Tab", "Right")
        self.app.type(self.folder_name)
        self.app.key("Return")
        box = self.wait_box("KNVUtil")
        texts = [c["text"] for c in self.snap().box_children if c["parent"] == box["hwnd"]]
        message = next((t for t in texts if t.startswith("Cannot read file: ")), None)
        self.assertIsNotNone(message, texts)
        self.assertRegex(message, r"^Cannot read file: 8:[^\r\n]+\r?\nDEATHS\.DTA$")
        self.shot("too_big")
        self.app.key("Return")
        self.wait_status("Open Failed.")
        s = self.snap()
        self.assertEqual(s.boxes, [])
        self.assertFalse(self.button("Search", s)["enabled"])
        self.assertFalse(self.button("Clear Results", s)["enabled"])
        self.assertFalse(self.button("&Apply Changes", s)["enabled"])
        self.assertFalse(s.find("KnvStringGrid")["enabled"])
        with open(path, "wb") as f:
            f.write(b"".join(self.RECORDS))

    def new_file(self):
        return self.read("DEATHS.DTA.NEW")

    # --- the run ---
    def test_a_typical_run(self):
        self.run_scenario()

    def run_steps(self):
        s = self.snap()
        self.assertEqual(self.status(s), "Open a KNV Data Folder.")
        self.assertFalse(self.button("&Apply Changes", s)["enabled"])
        self.assertFalse(self.button("Search", s)["enabled"])
        self.assertFalse(s.find("KnvStringGrid")["enabled"])
        self.shot("no_data")
        self.assert_caption_icon(os.path.join(self.out, "gui_app_no_data.png"))

        # Help without the document in the current folder: the launcher's text in the status
        # line (Wine answers "no known application" before it looks for the file).
        self.app.key("F1")
        knvgui.wait_for(lambda: self.status().startswith("Help: "), "the Help status")
        self.assertTrue(self.status().endswith("KNVUtil_help.html"), self.status())
        self.assertEqual(self.snap().boxes, [])

        if ARGS.too_big:
            self.open_too_big()
        self.open_fixture(first=not ARGS.too_big)
        s = self.snap()
        self.assertEqual(s.find("Static", "C:\\%s\\" % self.folder_name)["text"],
                         "C:\\%s\\" % self.folder_name)
        self.assertTrue(self.button("&Apply Changes", s)["enabled"])

        # Rows: "Bible, family" (2), "Census 1900" (1), "Parish register" (1).
        self.click_row_number(1)
        self.app.type("Family Bible")  # typing opens the editor on the current cell, row 1
        self.app.key("Return")
        self.app.key("Down")
        self.app.type("US Census 1900")
        self.app.key("Return")
        knvgui.wait_for(lambda: self.status() == "46 characters remaining.", "the edit")
        self.shot("editing")

        # Search with Enter, clear with Esc.
        self.app.key("alt+s")
        self.app.type("census")
        self.app.key("Return")
        self.wait_status("1 Sources Displayed.")
        self.shot("filtered")
        self.app.key("Escape")
        self.wait_status("3 Sources Displayed.")

        self.app.key("alt+a")
        self.wait_status(SAVED)
        s = self.snap()
        self.assertFalse(s.find("KnvStringGrid")["enabled"])
        self.assertFalse(self.button("&Apply Changes", s)["enabled"])
        self.shot("saved")
        expected = list(FIXTURE)
        expected[1] = replaced(FIXTURE[1], "Family Bible")
        expected[4] = replaced(FIXTURE[4], "Family Bible")
        expected[3] = replaced(FIXTURE[3], "US Census 1900")
        self.assertEqual(self.new_file(), b"".join(expected))

        # Open again (no question in the saved condition), edit, and answer Yes on File/Close.
        self.open_fixture(first=False)
        self.click_row_number(2)
        self.app.key("Down", "Down")
        self.app.type("Parish book")
        self.app.key("Return")
        knvgui.wait_for(lambda: self.status() == "49 characters remaining.", "the edit")
        self.app.key("alt+f", "c")
        box = self.wait_box("KNVUtil")
        texts = [c["text"] for c in self.snap().box_children if c["parent"] == box["hwnd"]]
        self.assertIn("There are unsaved edits to the Sources.  Do you want to save the changes?",
                      texts)
        self.app.key("Return")  # Yes is the default
        # The DEATHS.DTA.NEW written above was never put in place: Apply asks before it replaces
        # it (No is the default).
        knvgui.wait_for(lambda: any(
            c["text"].startswith("DEATHS.DTA.NEW holds changes written on ")
            for c in self.snap().box_children), "the question about the unplaced DEATHS.DTA.NEW")
        self.app.key("y")
        self.wait_status("0 Sources Displayed.")
        expected = list(FIXTURE)
        expected[0] = replaced(FIXTURE[0], "Parish book")
        self.assertEqual(self.new_file(), b"".join(expected))
        with open(os.path.join(self.folder, "DEATHS.DTA"), "rb") as f:
            self.assertEqual(f.read(), b"".join(FIXTURE))  # the file read is never written

        # An editor open when the data is closed counts: Ctrl+W with row 1 being edited asks,
        # and No drops it with the data. Open again, move on, Apply: row 1's text has blanks at
        # its ends, so a stale editor that committed its trimmed text would change those records.
        with open(os.path.join(self.folder, "DEATHS.DTA"), "wb") as f:
            f.write(b"".join(FIXTURE_EDGES))
        self.open_fixture(first=False)
        self.click_row_number(1)
        self.app.type("Stale")
        knvgui.wait_for(lambda: self.status() == "55 characters remaining.", "the edit")
        knvgui.wait_for(lambda: self.grid_editor()["visible"], "the cell editor in view")
        self.app.key("ctrl+w")
        box = self.wait_box("KNVUtil")
        texts = [c["text"] for c in self.snap().box_children if c["parent"] == box["hwnd"]]
        self.assertIn("There are unsaved edits to the Sources.  Do you want to save the changes?",
                      texts)
        self.app.key("n")
        self.wait_status("0 Sources Displayed.")
        self.refocus()
        self.assertEqual(self.snap().boxes, [])
        self.open_fixture(first=False)
        self.assertFalse(self.grid_editor()["visible"])
        self.click_row_number(1)
        self.app.key("Down")  # commits row 1's cell as it now stands
        self.app.key("alt+a")
        self.wait_status(SAVED)
        self.assertEqual(self.snap().boxes, [])
        self.assertEqual(self.new_file(), b"".join(FIXTURE_EDGES))

        # File/Exit ends the program.
        self.app.key("alt+f", "x")
        self.assertEqual(self.app.wait_exit(), 0)


if __name__ == "__main__":
    parse_args()
    unittest.main(argv=sys.argv[:1])
