"""GUI test of KNVSourceEdit.exe: nothing is lost between the grid and the files. Text left open in
the cell editor is counted by Close; a value that only rewrites other spellings of its row raises
the unsaved-edits question; Apply asks before it replaces a DEATHS.DTA.NEW not yet in place and
before it writes from a DEATHS.DTA that changed since the load (Yes loads it again, keeping the
values); File / Replace DEATHS.DTA puts DEATHS.DTA.NEW in place and keeps the old file.

Usage: test_files.py <KNVSourceEdit.exe> <knv-probe.exe> <output folder for screenshots>
[--wait SECONDS] (run by CTest inside xvfb-run; --wait as in test_app.py)
"""
import os
import re
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, HERE)
import knvgui  # noqa: E402
import test_app  # noqa: E402
import test_changes  # noqa: E402
from test_app import SAVED, record, replaced  # noqa: E402

# Sorted at load: "Bible" (row 1), "Census 1900" (row 2, counting "CENSUS 1900"), "Will".
FIXTURE = [record("Census 1900", 1), record("Bible", 2), record("CENSUS 1900", 3),
           record("Will", 4)]
UNSAVED = "There are unsaved edits to the Sources.  Do you want to save the changes?"
UNPLACED = re.compile(r"DEATHS\.DTA\.NEW holds changes written on .+ that are not in DEATHS\.DTA "
                      r"yet\.  Do you want to replace it\?")
CHANGED = ("DEATHS.DTA has changed since it was opened.  Do you want to open it again and keep "
           "your new values?")
REPLACE = re.compile(r"DEATHS\.DTA\.NEW will take the place of DEATHS\.DTA, which is kept as "
                     r"(DEATHS\.DTA\.\d{4}-\d\d-\d\d-\d{6}\.bak)\.  Close every program that uses "
                     r"DEATHS\.DTA first\.  Do you want to go on\?")
REPLACED = re.compile(r"DEATHS\.DTA Replaced\.  The old file is kept as "
                      r"(DEATHS\.DTA\.\d{4}-\d\d-\d\d-\d{6}\.bak)\.")


class FilesTest(test_changes.ChangeHelpers, test_app.ProgramTest):
    PREFIX = "gui_files"
    FOLDER = "knvfiles"
    RECORDS = FIXTURE

    def question(self):
        """The text of the question box that shows now."""
        box = self.wait_box("KNVUtil")

        def text():
            texts = [c["text"] for c in self.snap().box_children
                     if c["parent"] == box["hwnd"] and c["class"] == "Static" and c["text"]]
            return texts and texts[-1]
        return knvgui.wait_for(text, "the question's text")

    def set_time(self, name, seconds_from_now):
        t = time.time() + seconds_from_now
        os.utime(self.path(name), (t, t))

    def test_nothing_lost(self):
        self.run_scenario()

    def run_steps(self):
        self.open_fixture_rows(first=True)

        # Typed into row 1 and left open in the cell editor, the text counts: Close asks, and
        # Yes writes it.
        self.click_row_number(1)
        self.app.type("Holy Bible")
        self.wait_status("50 characters remaining.")
        self.app.key("ctrl+w")
        self.assertEqual(self.question(), UNSAVED)
        self.app.key("Return")
        self.wait_status("0 Sources Displayed.")
        bible = list(FIXTURE)
        bible[1] = replaced(FIXTURE[1], "Holy Bible")
        self.assertEqual(self.read("DEATHS.DTA.NEW"), b"".join(bible))

        # The row's own text typed over its other spelling is an unsaved edit.
        self.open_fixture_rows(first=False)
        self.click_row_number(1)
        self.app.key("Down")
        self.app.type("Census 1900")
        self.app.key("Return")
        self.wait_status("49 characters remaining.")
        self.app.key("ctrl+w")
        self.assertEqual(self.question(), UNSAVED)
        self.shot("question")
        self.app.key("Escape")
        self.refocus()
        self.wait_status("49 characters remaining.")

        # DEATHS.DTA.NEW is newer than DEATHS.DTA: Apply asks, and No (the default) writes nothing.
        self.set_time("DEATHS.DTA.NEW", 60)
        self.app.key("alt+a")
        self.assertRegex(self.question(), UNPLACED)
        self.app.key("Return")
        self.wait_status("Nothing Written.")
        self.assertEqual(self.read("DEATHS.DTA.NEW"), b"".join(bible))
        self.refocus()

        # The genealogy program adds a death: Apply asks, and Yes (the default) loads the file
        # again with the value typed.
        grown = FIXTURE + [record("Obituary", 5)]
        with open(self.path("DEATHS.DTA"), "wb") as f:
            f.write(b"".join(grown))
        self.set_time("DEATHS.DTA", 120)
        self.app.key("alt+a")
        self.assertEqual(self.question(), CHANGED)
        self.shot("changed")
        self.app.key("Return")
        self.wait_status("1 New Values Kept.")
        self.assertEqual(self.read("DEATHS.DTA.NEW"), b"".join(bible))
        self.refocus()
        self.app.key("alt+a")
        self.wait_status(SAVED)
        census = list(grown)
        census[2] = replaced(grown[2], "Census 1900")
        self.assertEqual(self.read("DEATHS.DTA.NEW"), b"".join(census))

        # File / Replace DEATHS.DTA: No is the default; Yes puts the new file in place.
        self.app.key("alt+f", "r")
        match = REPLACE.fullmatch(self.question())
        self.assertIsNotNone(match)
        self.shot("replace")
        self.app.key("y")
        knvgui.wait_for(lambda: REPLACED.fullmatch(self.status() or ""),
                        "the status of the replace")
        backup = REPLACED.fullmatch(self.status()).group(1)
        self.assertEqual(backup, match.group(1))
        self.assertEqual(self.read("DEATHS.DTA"), b"".join(census))
        self.assertEqual(self.read(backup), b"".join(grown))
        self.assertFalse(os.path.exists(self.path("DEATHS.DTA.NEW")))
        self.shot("replaced")

        self.app.key("alt+f", "x")
        self.assertEqual(self.app.wait_exit(), 0)

    def open_fixture_rows(self, first):
        self.pick_folder(first)
        self.wait_status("3 Sources Displayed.")


if __name__ == "__main__":
    test_app.parse_args()
    unittest.main(argv=sys.argv[:1])
