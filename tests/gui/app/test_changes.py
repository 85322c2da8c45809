"""GUI test of KNVSourceEdit.exe: similar sources and change lists. Merge the similar source
texts in the Similar Sources dialog, export the changes, close without saving, open again, import
them, undo and redo the import, import a list separated by ';', preview the changes, apply them
from the preview, and check that DEATHS.DTA.NEW holds the bytes the edits give.

Usage: test_changes.py <KNVSourceEdit.exe> <knv-probe.exe> <output folder for screenshots>
[--wait SECONDS] [--restart] (run by CTest inside xvfb-run; --wait as in test_app.py, minutes for
the 32-bit program under emulation; --restart exits and starts the program between export and
import instead of closing and opening the folder)
"""
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, HERE)
import knvgui  # noqa: E402
import test_app  # noqa: E402
from test_app import SAVED, record, replaced  # noqa: E402

# Sorted at load: "1900 Census" (1), "Bible - Family" (1), "Census 1900" (2), "Family Bible"
# (2), "Parish register" (1).
FIXTURE = [record("Census 1900", 1), record("Family Bible", 2), record("1900 Census", 3),
           record("Bible - Family", 4), record("Census 1900", 5), record("Parish register", 6),
           record("Family Bible", 7), record("1900 Census", 8, deleted=True)]
CHANGES = (b"Source Text,New Value\r\n"
           b"1900 Census,Census 1900\r\n"
           b"Bible - Family,Family Bible\r\n"
           b"Census 1900,US Census 1900\r\n")
SEMICOLON_CHANGES = (b"\"Source Text\";\"New Value\"\r\n"
                     b"Parish register;Parish Register\r\n"
                     b"Bible - Family;\"Bible, Family\"\r\n")


class ChangeHelpers:
    """Steps that scenarios on this fixture share: dialogs, rows, the folder's files."""

    def shell_dialog(self, keys, title):
        """Opens a shell dialog (folder picker, Save, Open) with `keys` and waits until it shows.
        The program is left to finish its work before and after: under emulation a dialog's own
        start-up work takes seconds, and Wine's 32-bit shell can deadlock when the dialog is closed
        in the middle of it (it deadlocks at other times too: see CMakeLists.txt)."""
        self.app.wait_idle()
        self.app.key(*keys)
        self.wait_box(title)
        self.app.wait_idle()

    def pick_folder(self, first):
        """File/Open: the folder picker answered with the fixture's folder (the first time typed
        into the tree, later already selected)."""
        self.refocus()
        self.shell_dialog(["ctrl+o"], "Browse for Folder")
        if first:
            self.app.key("shift+Tab", "Right")
            self.app.type(self.folder_name)
        self.app.key("Return")

    def open_fixture(self, first):
        self.pick_folder(first)
        self.wait_status("5 Sources Displayed.")

    def merge_similar(self):
        """Tools/Similar Sources: the census texts, then the bible texts; both merged to the
        most used text of their group."""
        self.app.key("alt+t", "s")
        self.wait_box("Similar Sources")
        knvgui.wait_for(lambda: any(c["text"] == "2 Groups, 4 Sources."
                                    for c in self.snap().box_children), "the groups")
        self.shot("similar")
        self.app.key("alt+a", "alt+r")
        self.wait_status("2 New Values Filled.")
        self.app.key("Escape")
        self.refocus()

    def type_census(self):
        """A value typed over an empty row: "Census 1900" (row 3)."""
        self.click_row_number(1)
        self.app.key("Down", "Down")
        self.app.type("US Census 1900")
        self.app.key("Return")
        self.wait_status("46 characters remaining.")



class ChangesTest(ChangeHelpers, test_app.ProgramTest):
    PREFIX = "gui_changes"
    FOLDER = "knvchanges"
    RECORDS = FIXTURE

    def preview(self):
        """Opens File/Preview Changes and checks its line and its rows: "1900 Census" (its record
        through "Census 1900"), "Bible - Family", "Census 1900" (2 records) and "Parish register"
        (letter case only)."""
        self.app.key("alt+f", "v")
        self.wait_box("Preview Changes")
        knvgui.wait_for(lambda: any(c["text"] == "5 Records in 4 Sources Will Change."
                                    for c in self.snap().box_children), "the preview's line")
        rows = [c["rows"] for c in self.snap().box_children if c["class"] == "SysListView32"]
        self.assertEqual(rows, [4])
        self.shot("preview")

    # --- the run ---
    def test_merge_export_import_apply(self):
        self.run_scenario()

    def run_steps(self):
        self.open_fixture(first=True)

        self.merge_similar()
        self.shot("fill")
        self.type_census()
        self.shot("filled")

        # File/Export Changes: the Save dialog starts in the data folder with the default name,
        # and asks before it replaces the file that is there already.
        with open(self.path("DEATHS-changes.csv"), "wb") as f:
            f.write(b"an older list")
        self.shell_dialog(["alt+f", "e"], "Export Changes")
        self.app.key("Return")
        knvgui.wait_for(lambda: any("already exists" in c["text"]
                                    for c in self.snap().box_children), "the question to replace")
        self.app.key("y")
        self.wait_status("3 Changes Exported.")
        self.assertEqual(self.read("DEATHS-changes.csv"), CHANGES)
        self.assertFalse(os.path.exists(self.path("DEATHS.DTA.NEW")))

        if test_app.ARGS.restart:
            # Exit without saving (the question, answered No) and start again: the list carries
            # the edits from one run of the program to the next.
            self.refocus()
            self.app.key("alt+f", "x")
            self.wait_box("KNVUtil")
            self.app.key("n")
            self.assertEqual(self.app.wait_exit(), 0)
            self.assertFalse(os.path.exists(self.path("DEATHS.DTA.NEW")))
            self.app.start()
            self.open_fixture(first=True)
        else:
            # Close without saving: the question, answered No.
            self.refocus()
            self.app.key("ctrl+w")
            self.wait_box("KNVUtil")
            self.app.key("n")
            self.wait_status("0 Sources Displayed.")
            self.assertFalse(os.path.exists(self.path("DEATHS.DTA.NEW")))
            # Open again.
            self.open_fixture(first=False)

        # Import the change list through the Open dialog.
        self.shell_dialog(["alt+f", "i"], "Import Changes")
        self.app.type("DEATHS-changes.csv")
        self.app.key("Return")
        self.wait_status("3 Changes Imported, 0 Not Found.")
        self.assertEqual(self.snap().boxes, [])
        self.shot("imported")

        # Edit/Undo takes the whole import back, Edit/Redo brings it again.
        self.refocus()
        self.app.key("alt+e", "u")
        self.wait_status("3 Changes Undone.")
        self.app.key("alt+e", "r")
        self.wait_status("3 Changes Redone.")

        # A list with ';' between its fields, as Excel writes it in some locales; it replaces
        # one value the first import set.
        with open(self.path("semicolons.csv"), "wb") as f:
            f.write(SEMICOLON_CHANGES)
        self.shell_dialog(["alt+f", "i"], "Import Changes")
        self.app.type("semicolons.csv")
        self.app.key("Return")
        self.wait_status("2 Changes Imported, 0 Not Found, 1 Replaced Typed Values.")

        # File/Preview Changes: each source text whose records Apply would change. Esc closes it
        # and nothing is written; its Apply Changes applies as the window's button does.
        self.refocus()
        self.preview()
        self.app.key("Escape")
        self.refocus()
        self.assertFalse(os.path.exists(self.path("DEATHS.DTA.NEW")))
        self.preview()
        self.app.key("alt+a")
        self.wait_status(SAVED)
        self.wait_no_box()
        # "1900 Census" comes first in the list, so its records reach "Census 1900" and are then
        # rewritten with that entry's value; the deleted record keeps its text.
        expected = list(FIXTURE)
        for i in (0, 2, 4):
            expected[i] = replaced(FIXTURE[i], "US Census 1900")
        expected[3] = replaced(FIXTURE[3], "Bible, Family")
        expected[5] = replaced(FIXTURE[5], "Parish Register")
        self.assertEqual(self.read("DEATHS.DTA.NEW"), b"".join(expected))
        self.assertEqual(self.read("DEATHS.DTA"), b"".join(FIXTURE))

        self.app.key("alt+f", "x")
        self.assertEqual(self.app.wait_exit(), 0)


if __name__ == "__main__":
    test_app.parse_args()
    unittest.main(argv=sys.argv[:1])
