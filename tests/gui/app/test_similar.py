"""GUI test of KNVSourceEdit.exe: the Similar Sources dialog. Open, type a value for the most
common text of a group, open the dialog, leave one member of the group out with Space in the
member view, Select All, Merge Selected (the merged group leaves the list), switch to Edit
Distance, tick the group left with Space, merge again, make the dialog larger and try to make it
smaller than it opened, Esc, Apply, and compare DEATHS.DTA.NEW with the bytes the merges give. Saves screenshots as gui_similar_*.png
(gui_similar_left_out.png with the dialog's place in gui_similar_dialog_rect.txt).

Usage: test_similar.py <KNVSourceEdit.exe> <knv-probe.exe> <output folder for screenshots>
[--wait SECONDS] (run by CTest inside xvfb-run; --wait as in test_app.py)
"""
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, HERE)
import knvgui  # noqa: E402
import test_app  # noqa: E402
from test_app import SAVED, COL_PX, ROW_PX, record, replaced  # noqa: E402

# Sorted at load: "1900 Census" (3), "Book 12, Page 3", "Book 3, Page 12", "Census 1900",
# "census, 1900.", "Smith family Bible", "Smyth family Bible" (1 each); the deleted record is not
# counted. Fingerprint groups the three census texts; Edit Distance (1) groups the two bible
# texts; the book texts differ in their numbers and are never grouped.
FIXTURE = [record("1900 Census", 1), record("Census 1900", 2), record("Smith family Bible", 3),
           record("1900 Census", 4), record("census, 1900.", 5), record("Book 3, Page 12", 6),
           record("Smyth family Bible", 7), record("1900 Census", 8), record("Book 12, Page 3", 9),
           record("Census 1900", 10, deleted=True)]
DIALOG = "Similar Sources"


class SimilarTest(test_app.ProgramTest):
    PREFIX = "gui_similar"
    FOLDER = "knvsimilar"
    RECORDS = FIXTURE

    def dialog_text(self, text):
        """Waits until the dialog shows a control with this text (its summary line)."""
        knvgui.wait_for(lambda: any(c["text"] == text for c in self.snap().box_children),
                        "the dialog's text '%s'" % text)

    def dialog_rect(self):
        return next(b for b in self.snap().boxes if b["text"] == DIALOG)["rect"]

    def list_rects(self):
        """The places of the groups and the member view, in that order."""
        return [c["rect"] for c in self.snap().box_children if c["class"] == "SysListView32"]

    def drag(self, x, y, to_x, to_y):
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "mousedown", "1",
                        "mousemove", "--sync", str(to_x), str(to_y), "mouseup", "1"], check=True)

    def focus_dialog(self):
        self.wait_box(DIALOG)
        xid = knvgui.wait_for(lambda: subprocess.run(
            ["xdotool", "search", "--name", "^%s$" % DIALOG], capture_output=True,
            text=True).stdout.split(), "the dialog's X window")[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", xid], check=True)

    def test_merge_with_two_methods(self):
        self.run_scenario()

    def run_steps(self):
        self.open_first("7 Sources Displayed.")

        # A value typed for "1900 Census" (row 1, 3 records): its group's target starts there.
        left, top = self.snap().find("KnvStringGrid")["rect"][:2]
        self.app.click(left + 2 + COL_PX[0] // 2, top + 2 + ROW_PX + ROW_PX // 2)
        self.app.type("US Census 1900")
        self.app.key("Return")
        self.wait_status("46 characters remaining.")

        # Tools/Similar Sources: Fingerprint groups the census texts.
        self.app.key("alt+t", "s")
        self.focus_dialog()
        self.dialog_text("1 Groups, 3 Sources.")
        self.shot("dialog")

        # "census, 1900.", the group's third member, left out with Space in the member view;
        # the merge takes the group out of the list and the text left out stays alone.
        self.app.key("alt+e", "Down", "Down", "space")
        self.app.wait_idle()
        self.shot("left_out")
        box = next(b for b in self.snap().boxes if b["text"] == DIALOG)
        with open(os.path.join(self.out, "gui_similar_dialog_rect.txt"), "w") as f:
            f.write("%d %d %d %d\n" % tuple(box["rect"]))
        self.app.key("alt+a", "alt+r")
        self.wait_status("1 New Values Filled.")
        self.dialog_text("0 Groups, 0 Sources.")

        # Edit Distance (size 1, two steps down the methods): the bible texts, ticked with Space.
        self.app.key("alt+m", "Down")
        self.app.wait_idle()
        self.app.key("Down")
        self.dialog_text("1 Groups, 2 Sources.")
        self.shot("edit_distance")
        self.app.key("alt+g", "space")
        self.app.wait_idle()
        self.shot("ticked")
        self.app.key("alt+r")
        self.dialog_text("0 Groups, 0 Sources.")

        # The dialog grows when its bottom right corner is dragged, and both lists grow with it;
        # it does not shrink below its first size.
        first = self.dialog_rect()
        lists = self.list_rects()
        self.drag(first[2] - 3, first[3] - 3, first[2] + 157, first[3] + 97)
        knvgui.wait_for(lambda: self.dialog_rect()[2] > first[2], "the dialog to grow")
        grown = self.dialog_rect()
        self.assertEqual((grown[2] - grown[0], grown[3] - grown[1]),
                         (first[2] - first[0] + 160, first[3] - first[1] + 100))
        for before, after in zip(lists, self.list_rects()):
            self.assertEqual(after[2] - after[0], before[2] - before[0] + 160)
        heights = [after[3] - after[1] - (before[3] - before[1])
                   for before, after in zip(lists, self.list_rects())]
        self.assertEqual(sum(heights), 100)
        self.assertTrue(all(h > 0 for h in heights), heights)
        self.drag(grown[2] - 3, grown[3] - 3, first[0] + 100, first[1] + 100)
        knvgui.wait_for(lambda: self.dialog_rect()[2] < grown[2], "the dialog to shrink")
        small = self.dialog_rect()
        self.assertEqual((small[2] - small[0], small[3] - small[1]),
                         (first[2] - first[0], first[3] - first[1]))

        # Esc closes the dialog; Apply writes the merged values.
        self.app.key("Escape")
        knvgui.wait_for(lambda: not self.snap().boxes, "the dialog to close")
        self.app.focus()
        self.app.key("alt+a")
        self.wait_status(SAVED)
        expected = list(FIXTURE)
        for i in (0, 1, 3, 7):
            expected[i] = replaced(FIXTURE[i], "US Census 1900")
        expected[6] = replaced(FIXTURE[6], "Smith family Bible")
        with open(os.path.join(self.folder, "DEATHS.DTA.NEW"), "rb") as f:
            self.assertEqual(f.read(), b"".join(expected))

        self.app.key("alt+f", "x")
        self.assertEqual(self.app.wait_exit(), 0)


if __name__ == "__main__":
    test_app.parse_args()
    unittest.main(argv=sys.argv[:1])
