"""GUI test of KNVSourceEdit.exe: edits of many rows at once and the row order. Replace through
the Replace dialog (Ctrl+H), upper case through the Edit menu's Change Case, a click on the Count
heading, then a value typed into row 1 and Apply, and check the bytes of DEATHS.DTA.NEW.

Usage: test_bulk.py <KNVSourceEdit.exe> <knv-probe.exe> <output folder for screenshots>
[--wait SECONDS] (run by CTest inside xvfb-run; --wait as in test_app.py)
"""
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, HERE)
import knvgui  # noqa: E402
import test_app  # noqa: E402
from test_app import SAVED, COL_PX, ROW_PX, record, replaced  # noqa: E402

# Sorted at load: "Census 1900" (1), "Fam. Bible" (2), "fam. bible notes" (1),
# "parish register" (1).
FIXTURE = [record("Fam. Bible", 1), record("parish register", 2), record("Fam. Bible", 3),
           record("Census 1900", 4), record("fam. bible notes", 5),
           record("Fam. Bible", 6, deleted=True)]


class BulkTest(test_app.ProgramTest):
    PREFIX = "gui_bulk"
    FOLDER = "knvbulk"
    RECORDS = FIXTURE

    def box_child(self, cls, text=None):
        return next((c for c in self.snap().box_children
                     if c["class"] == cls and (text is None or c["text"] == text)), None)

    def click_heading(self, col):
        left, top = self.snap().find("KnvStringGrid")["rect"][:2]
        self.app.click(left + 2 + sum(COL_PX[:col]) + COL_PX[col] // 2, top + 2 + ROW_PX // 2)

    def test_replace_case_sort(self):
        self.run_scenario()

    def run_steps(self):
        self.open_first("4 Sources Displayed.")

        # Edit/Replace: focus starts in "Find what"; Enter presses Replace All; the dialog stays.
        self.app.key("ctrl+h")
        self.wait_box("Replace")
        knvgui.wait_for(lambda: next((c for c in self.snap().box_children
                                      if c["class"] == "Edit"), {}).get("focused"),
                        "the focus in Find what")
        replace_all = self.box_child("Button", "Replace &All")
        self.assertIsNotNone(replace_all)
        self.assertFalse(replace_all["enabled"])  # nothing to find yet
        self.app.type("fam.")
        self.app.key("Tab")
        self.app.type("Family")
        self.app.key("Return")
        self.wait_status("2 New Values Changed.")
        self.assertTrue(self.snap().boxes)
        self.shot("replace")
        self.app.key("Escape")
        self.refocus()

        # Edit/Change Case/UPPER CASE on every row.
        self.app.key("alt+e", "c", "u")
        self.wait_status("4 New Values Changed.")

        # A click on the Count heading: most records first, so "Fam. Bible" is row 1, which
        # takes the text typed next.
        self.click_heading(2)
        knvgui.wait_for(lambda: self.snap().find("KnvStringGrid")["focused"], "the grid's focus")
        self.app.type("Bible")
        self.app.key("Return")
        self.wait_status("55 characters remaining.")
        self.shot("sorted")

        self.app.key("alt+a")
        self.wait_status(SAVED)
        texts = {"Fam. Bible": "Bible", "parish register": "PARISH REGISTER",
                 "Census 1900": "CENSUS 1900", "fam. bible notes": "FAMILY BIBLE NOTES"}
        expected = [r if i == 5 else replaced(r, texts[t]) for i, (r, t) in enumerate(
            zip(FIXTURE, ["Fam. Bible", "parish register", "Fam. Bible", "Census 1900",
                          "fam. bible notes", "Fam. Bible"]))]
        self.assertEqual(self.read("DEATHS.DTA.NEW"), b"".join(expected))

        self.app.key("alt+f", "x")
        self.assertEqual(self.app.wait_exit(), 0)


if __name__ == "__main__":
    test_app.parse_args()
    unittest.main(argv=sys.argv[:1])
