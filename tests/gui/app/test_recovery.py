"""GUI test of KNVSourceEdit.exe: the recovery journal. Merge similar sources, type a value and
import a change list, then end the program hard (no close). Started again, the Open asks to
restore the values: Yes restores them. Ended hard once more and started again, No keeps them in
a change list beside the journal; imported from there and applied, DEATHS.DTA.NEW holds the bytes
the edits give.

Usage: test_recovery.py <KNVSourceEdit.exe> <knv-probe.exe> <output folder for screenshots>
[--wait SECONDS]
"""
import ntpath
import os
import re
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, HERE)
import knvgui  # noqa: E402
import test_app  # noqa: E402
import test_changes  # noqa: E402
from test_app import SAVED, record, replaced  # noqa: E402

FIXTURE = test_changes.FIXTURE
QUESTION = re.compile(r"4 new values typed on .+ were not saved\.  Do you want to restore them\?")


class RecoveryTest(test_changes.ChangeHelpers, test_app.ProgramTest):
    PREFIX = "gui_recovery"
    FOLDER = "knvrecovery"
    RECORDS = FIXTURE

    def restart_hard(self):
        """Ends the program as a crash would, then starts it and opens the folder again."""
        self.app.kill()
        self.app.start()
        self.pick_folder(first=True)
        box = self.wait_box("KNVUtil")
        texts = [c["text"] for c in self.snap().box_children if c["parent"] == box["hwnd"]]
        self.assertTrue(any(QUESTION.fullmatch(t) for t in texts), texts)

    def unix_path(self, windows):
        drive, rest = ntpath.splitdrive(windows)
        self.assertEqual(drive.upper(), "C:")
        return os.path.join(test_app.wine_prefix(), "drive_c", *rest.strip("\\").split("\\"))

    def test_crash_restore_apply(self):
        self.run_scenario()

    def run_steps(self):
        self.open_fixture(first=True)
        # Similar Sources fills two values, one is typed, one comes from a change list.
        self.merge_similar()
        self.type_census()
        with open(self.path("parish.csv"), "wb") as f:
            f.write(b"Source Text,New Value\r\nParish register,Parish Register\r\n")
        self.shell_dialog(["alt+f", "i"], "Import Changes")
        self.app.type("parish.csv")
        self.app.key("Return")
        self.wait_status("1 Changes Imported, 0 Not Found.")

        # Yes: the four values come back as one step.
        self.restart_hard()
        self.shot("question")
        self.app.key("Return")
        self.wait_status("4 New Values Restored.")
        self.wait_no_box()

        # No: nothing is stored, and the values wait in a change list.
        self.restart_hard()
        self.app.key("n")
        knvgui.wait_for(lambda: self.status().startswith("Unrestored values kept in "),
                        "the status naming the change list")
        kept = self.status()[len("Unrestored values kept in "):-1]
        self.assertTrue(ntpath.basename(kept).startswith("Recovered-"), kept)
        with open(self.unix_path(kept), "rb") as f:
            self.assertEqual(f.read(), b"Source Text,New Value\r\n"
                                       b"1900 Census,Census 1900\r\n"
                                       b"Bible - Family,Family Bible\r\n"
                                       b"Census 1900,US Census 1900\r\n"
                                       b"Parish register,Parish Register\r\n")
        self.shot("kept")
        self.assertFalse(os.path.exists(self.path("DEATHS.DTA.NEW")))

        # The kept list imported and applied.
        self.wait_no_box()
        self.shell_dialog(["alt+f", "i"], "Import Changes")
        self.app.type(kept)
        self.app.key("Return")
        self.wait_status("4 Changes Imported, 0 Not Found.")
        self.refocus()
        self.app.key("alt+a")
        self.wait_status(SAVED)
        expected = list(FIXTURE)
        for i in (0, 2, 4):
            expected[i] = replaced(FIXTURE[i], "US Census 1900")
        expected[3] = replaced(FIXTURE[3], "Family Bible")
        expected[5] = replaced(FIXTURE[5], "Parish Register")
        self.assertEqual(self.read("DEATHS.DTA.NEW"), b"".join(expected))
        self.assertEqual(self.read("DEATHS.DTA"), b"".join(FIXTURE))
        os.remove(self.unix_path(kept))
        self.app.key("alt+f", "x")
        self.assertEqual(self.app.wait_exit(), 0)


if __name__ == "__main__":
    test_app.parse_args()
    unittest.main(argv=sys.argv[:1])
