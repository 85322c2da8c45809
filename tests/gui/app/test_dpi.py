"""GUI test of KNVSourceEdit.exe at 150 % scaling (144 dots per inch, which the Wine prefix's
LogPixels gives every program started while it is set): on the 1280-pixel screen the scaled
columns are wider than the grid, and after Open the grid shows Source Text from its left edge
with New Value beside it instead of scrolling the texts away. Typing opens the cell editor on New
Value; its place tells where the columns are. The screenshot is the help document's picture.

Usage: test_dpi.py <KNVSourceEdit.exe> <knv-probe.exe> <output folder> [--wait SECONDS]
(run by CTest inside xvfb-run).
"""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import knvgui  # noqa: E402
import test_app  # noqa: E402
from test_app import record  # noqa: E402

DPI = 144
DESKTOP = r"HKCU\Control Panel\Desktop"


def scaled(v):
    """A size at 96 dpi in pixels at DPI, rounded as the program rounds."""
    return (v * DPI + 48) // 96


def reg(*args):
    return subprocess.run([knvgui.WINE_RUN, "reg"] + list(args), capture_output=True, text=True,
                          timeout=180)


class DpiTest(test_app.ProgramTest):
    PREFIX = "gui_dpi"
    FOLDER = "knvdpi"
    RECORDS = [record("Parish register of St. Mary's, Oldtown, baptisms and burials", 1),
               record("Bible, family", 2), record("Census 1900, Oldtown district", 3)]

    @classmethod
    def setUpClass(cls):
        # The prefix's scaling is set for this scenario's program only and always set back.
        query = reg("query", DESKTOP, "/v", "LogPixels")
        cls.logpixels = None
        for line in query.stdout.splitlines():
            parts = line.split()
            if query.returncode == 0 and parts[:1] == ["LogPixels"]:
                cls.logpixels = int(parts[-1], 0)
        reg("add", DESKTOP, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(DPI), "/f")
        try:
            super().setUpClass()
        except BaseException:
            cls.restore_scaling()
            raise

    @classmethod
    def tearDownClass(cls):
        try:
            super().tearDownClass()
        finally:
            cls.restore_scaling()

    @classmethod
    def restore_scaling(cls):
        if cls.logpixels is None:
            reg("delete", DESKTOP, "/v", "LogPixels", "/f")
        else:
            reg("add", DESKTOP, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(cls.logpixels),
                "/f")

    def test_source_text_stays_in_view(self):
        self.run_scenario()

    def run_steps(self):
        self.open_first("3 Sources Displayed.")
        grid = self.snap().find("KnvStringGrid")
        left, top, right, bottom = grid["rect"]
        # Rows 17 pixels high at 96 dpi: the window's sizes are scaled.
        self.assertGreater(bottom - top, scaled(17) * 4)
        # The columns at 150 % (60, 600, 75 and 600 pixels) are wider than the grid here.
        self.assertLess(right - left, scaled(40) + scaled(400) + scaled(50) + scaled(400) + 4)

        # A click on row 1's number focuses the grid; typing opens the editor on the current
        # cell, New Value of row 1.
        pitch = scaled(17) + 1
        self.app.click(left + 2 + scaled(40) // 2, top + 2 + pitch + pitch // 2)
        knvgui.wait_for(lambda: self.snap().find("KnvStringGrid")["focused"], "the grid's focus")
        self.app.type("Family Bible")
        editor = knvgui.wait_for(
            lambda: (lambda e: e if e and e["visible"] else None)(
                self.snap().find("Edit", parent_class="KnvStringGrid")),
            "the cell editor")
        e_left, e_top, e_right, _ = editor["rect"]
        # Source Text in view between the row numbers and Count, at least its least width.
        least = scaled(40) + 1 + scaled(80) + 1 + scaled(50) + 1
        self.assertGreaterEqual(e_left - left, least, "Source Text is out of view")
        self.assertLessEqual(e_right, right, "New Value is not whole in view")
        self.assertLess(e_top - top, 2 * (scaled(17) + 1) + 4, "not row 1")
        self.app.key("Return")
        self.wait_status("48 characters remaining.")
        self.shot("editing")


if __name__ == "__main__":
    test_app.parse_args()
    unittest.main(argv=sys.argv[:1])
