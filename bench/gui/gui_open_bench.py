#!/usr/bin/env python3
"""GUI benchmark of KNVSourceEdit.exe under Wine: opens a generated DEATHS.DTA (1,000,000 records,
about 100,000 distinct texts by default) in the real program and measures from confirming the
folder in the picker to the status "N Sources Displayed.", then a Search and a Clear Results
(each refills the grid). Times include the probe's polling (about 0.3 s per look).

Usage: xvfb-run -a -s "-screen 0 1280x1024x24" bench/gui/gui_open_bench.py WIN64_BUILD_DIR
       [records] [distinct]
"""
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "gui"))
import knvgui  # noqa: E402

TITLE = "KNV Source Editor"


def generator(build):
    """The native knv-gen, built next to the Windows build as tools/run-editor does."""
    gen_build = os.path.join(build, "knv-gen-native")
    gen = os.path.join(gen_build, "gen", "knv-gen")
    if not os.path.exists(gen):
        os.makedirs(os.path.join(gen_build, "src"), exist_ok=True)
        with open(os.path.join(gen_build, "src", "CMakeLists.txt"), "w") as f:
            f.write("cmake_minimum_required(VERSION 3.25)\nproject(knv_gen_only CXX)\n"
                    "set(CMAKE_CXX_STANDARD 20)\nset(CMAKE_CXX_STANDARD_REQUIRED ON)\n"
                    "include_directories(%s)\nadd_subdirectory(%s/bench/gen gen)\n" % (ROOT, ROOT))
        subprocess.run(["cmake", "-S", os.path.join(gen_build, "src"), "-B", gen_build,
                        "-DCMAKE_BUILD_TYPE=Release"], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", gen_build, "--target", "knv-gen"], check=True,
                       stdout=subprocess.DEVNULL)
    return gen


def main():
    build = os.path.abspath(sys.argv[1])
    records = int(sys.argv[2]) if len(sys.argv) > 2 else 1000000
    distinct = int(sys.argv[3]) if len(sys.argv) > 3 else 100000
    exe = os.path.join(build, "app", "KNVSourceEdit.exe")
    probe = os.path.join(build, "tests", "gui", "probe", "knv-probe.exe")
    prefix = os.environ.get("WINEPREFIX") or os.path.join(ROOT, "build", "wineprefix")

    keepalive = subprocess.Popen([knvgui.WINE_RUN, "cmd", "/k"], stdin=subprocess.PIPE,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run([knvgui.WINE_RUN, probe, TITLE], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    folder_name = "knvbench-%d" % os.getpid()
    folder = os.path.join(prefix, "drive_c", folder_name)
    os.makedirs(folder)
    app = knvgui.WineApp(exe, probe, TITLE)
    try:
        subprocess.run([generator(build), os.path.join(folder, "DEATHS.DTA"), str(records),
                        str(distinct), "11"], check=True)
        app.start()

        def status():
            return app.snapshot().find("msctls_statusbar32")["text"]

        app.key("ctrl+o")
        knvgui.wait_for(lambda: any(b["text"] == "Browse for Folder" for b in app.snapshot().boxes),
                        "the folder picker")
        app.key("shift+Tab", "Right")
        app.type(folder_name)
        start = time.monotonic()
        app.key("Return")
        shown = knvgui.wait_for(
            lambda: (lambda s: s if s.endswith(" Sources Displayed.") and s != "0 Sources Displayed."
                     else None)(status()), "the loaded grid", timeout=600, interval=0.05)
        opened = time.monotonic() - start
        print("open %d records: %.2f s to \"%s\"" % (records, opened, shown))

        app.key("alt+s")
        app.type("a")
        start = time.monotonic()
        app.key("Return")
        knvgui.wait_for(lambda: status() not in ("Searching...", shown), "the search",
                        timeout=600, interval=0.05)
        print("search \"a\": %.2f s to \"%s\"" % (time.monotonic() - start, status()))
        start = time.monotonic()
        app.key("Escape")
        knvgui.wait_for(lambda: status() == shown, "Clear Results", timeout=600, interval=0.05)
        print("clear results (refill of every row): %.2f s" % (time.monotonic() - start))
        app.key("End")
        start = time.monotonic()
        app.key("Home")
        app.snapshot()
        print("End then Home answered within %.2f s (one probe)" % (time.monotonic() - start))
    finally:
        app.kill()
        keepalive.kill()
        keepalive.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
