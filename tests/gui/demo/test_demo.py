"""GUI test of the toolkit demo: real keys and clicks on the running program under Wine, checked
against the events it logs and the texts it shows.

Usage: test_demo.py <knv-demo.exe> <knv-probe.exe>   (run by CTest inside xvfb-run)
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import knvgui  # noqa: E402

TITLE = "KNV Toolkit Demo"
ROW_PX = 18                  # 17-pixel rows and their grid line, at 96 dpi
COL_PX = [41, 201, 201]      # the demo's column widths and their grid lines
GRID_EVENTS = ("select", "geteditmask", "getedittext", "setedittext")


class DemoTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        demo, probe = sys.argv[1], sys.argv[2]
        cls.log = knvgui.EventLog(os.path.abspath("gui_demo_events.log"))
        if os.path.exists(cls.log.path):
            os.remove(cls.log.path)
        cls.app = knvgui.WineApp(demo, probe, TITLE, [knvgui.windows_path(cls.log.path)])
        cls.app.start()
        cls.log.wait_for_line("ready")

    @classmethod
    def tearDownClass(cls):
        try:
            if cls.app.running():
                cls.log.set_mark()
                cls.app.key("alt+f", "x")  # File / Exit
                assert cls.app.wait_exit() == 0, "the demo ended with an error"
                assert cls.log.since_mark() == ["menu mniExit", "close", "exit"], \
                    cls.log.since_mark()
        finally:
            cls.app.kill()

    # --- helpers ---
    def grid_rect(self):
        return self.app.snapshot().find("KnvStringGrid")["rect"]

    def cell_centre(self, col, row):
        left, top = self.grid_rect()[:2]
        x = left + 2 + sum(COL_PX[:col]) + COL_PX[col] // 2
        y = top + 2 + ROW_PX * row + ROW_PX // 2
        return x, y

    def focus_edit(self):
        self.app.key("alt+t")
        knvgui.wait_for(lambda: self.app.snapshot().find("Edit", parent_class="KnvPanel")["focused"],
                        "the edit to have the focus")

    def grid_events(self):
        return [e for e in self.log.since_mark() if e.startswith(GRID_EVENTS)]

    def step(self, action, last_line):
        """Runs an action and returns the grid events it caused, once `last_line` is logged."""
        self.log.set_mark()
        action()
        self.log.wait_for_line(last_line)
        return self.grid_events()

    # --- tests ---
    def test_grid_events_follow_clicks_and_keys_in_order(self):
        cases = [
            ("click a cell", lambda: self.app.click(*self.cell_centre(2, 3)), "select 2,3",
             ["select 2,3"]),
            ("type on the grid", lambda: self.app.type("ab"), "setedittext 2,3 ab",
             ["geteditmask 2,3", "getedittext 2,3 ", "setedittext 2,3 a",
              "setedittext 2,3 ab"]),
            ("Enter closes the editor", lambda: self.app.key("Return"), "setedittext 2,3 ab",
             ["setedittext 2,3 ab"]),
            ("Down asks to move", lambda: self.app.key("Down"), "select 2,4", ["select 2,4"]),
        ]
        for what, action, last, expected in cases:
            with self.subTest(what):
                self.assertEqual(self.step(action, last), expected)
        # A click on a heading asks for no move; Ctrl+O afterwards marks the end of its events.
        events = self.step(lambda: (self.app.click(*self.cell_centre(1, 0)),
                                    self.app.key("ctrl+o")), "menu mniOpen")
        self.assertEqual(events, [])
        shot = self.app.screenshot(os.path.abspath("gui_demo.png"))
        print("screenshot:", shot)

    def test_enter_and_escape_press_the_default_and_cancel_buttons(self):
        self.focus_edit()
        self.log.set_mark()
        self.app.key("Return", "Escape")
        self.log.wait_for_line("click btnCancel")
        self.assertEqual(self.log.since_mark(), ["click btnOk", "click btnCancel"])

    def test_tab_order_and_mnemonics(self):
        self.focus_edit()
        self.log.set_mark()
        self.app.key("Tab", "Tab", "Tab", "Tab", "shift+Tab")
        knvgui.wait_for(lambda: len(self.log.since_mark()) >= 5, "five focus changes")
        self.assertEqual(self.log.since_mark(), ["focus btnOk", "focus btnCancel",
                                                 "focus grdGrid", "focus edtText",
                                                 "focus grdGrid"])
        self.log.set_mark()
        self.app.key("alt+o")
        self.log.wait_for_line("click btnOk")
        self.assertIn("click btnOk", self.log.since_mark())

    def test_typed_text_and_status_line(self):
        self.focus_edit()
        self.app.key("Home", "shift+End")
        self.log.set_mark()
        self.app.type("xyz")
        self.log.wait_for_line("change xyz")
        self.assertEqual(self.log.since_mark(), ["change x", "change xy", "change xyz"])
        snap = self.app.snapshot()
        self.assertEqual(snap.find("Edit", parent_class="KnvPanel")["text"], "xyz")
        self.assertEqual(snap.find("msctls_statusbar32")["text"], "change xyz")

    def test_menu_shortcuts(self):
        self.focus_edit()
        self.log.set_mark()
        self.app.key("ctrl+o", "F1")
        self.log.wait_for_line("menu mniHelp")
        self.assertEqual(self.log.since_mark(), ["menu mniOpen", "menu mniHelp"])
        self.assertEqual(self.app.snapshot().find("Edit", parent_class="KnvPanel")["text"].count("o"), 0)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
