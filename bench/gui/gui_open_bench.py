#!/usr/bin/env python3
"""GUI benchmark of KNVSourceEdit.exe under Wine: opens a generated DEATHS.DTA (1,000,000 records,
100,000 distinct texts by default, the file bench_records loads) in the real program, several
times, each in a fresh program. knv-probe --time-open times each open from inside one process:
from the folder picker going away (the folder confirmed) to the status "N Sources Displayed.",
polling every millisecond. The same file is also loaded by knv-load natively and under Wine, so
that the open can be set against the native load and Wine's share of it seen.

Usage: xvfb-run -a -s "-screen 0 1280x1024x24" bench/gui/gui_open_bench.py WIN64_BUILD_DIR
       NATIVE_KNV_LOAD [records] [distinct] [runs]
(runs: of the open and of the native first load, 5 by default)
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "gui"))
import knvgui  # noqa: E402

TITLE = "KNV Source Editor"
SUFFIX = " Sources Displayed."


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


def best_load_ms(command):
    """Runs knv-load and returns its best time in ms."""
    with tempfile.TemporaryFile(mode="w+") as out:
        subprocess.run(command, stdout=out, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                       check=True, timeout=600)
        out.seek(0)
        text = out.read()
    m = re.search(r"^best_ms ([0-9.]+)", text, re.M)
    if not m:
        raise AssertionError("no time from %s: %s" % (command[0], text))
    return float(m.group(1))


def timed_open(exe, probe, folder_name):
    """One open in a fresh program: the time in ms and the status text it ended on."""
    app = knvgui.WineApp(exe, probe, TITLE)
    try:
        app.start()
        app.key("ctrl+o")
        knvgui.wait_for(lambda: any(b["text"] == "Browse for Folder" for b in app.snapshot().boxes),
                        "the folder picker")
        app.key("shift+Tab", "Right")
        app.type(folder_name)
        with tempfile.NamedTemporaryFile(mode="w+", encoding="latin-1") as out:
            timer = subprocess.Popen([knvgui.WINE_RUN, probe, "--time-open", TITLE, SUFFIX],
                                     stdout=out, stderr=subprocess.DEVNULL,
                                     stdin=subprocess.DEVNULL)

            def records():
                with open(out.name, encoding="latin-1") as f:
                    return [json.loads(x) for x in f.read().splitlines() if x.startswith("{")]

            knvgui.wait_for(lambda: any(r["kind"] == "ready" for r in records()),
                            "the probe's timer")
            app.key("Return")
            timer.wait(timeout=600)
            timing = next((r for r in records() if r["kind"] == "timing"), None)
        if timing is None:
            raise AssertionError("the probe timed nothing: %s" % records())
        return timing["ms"], timing["text"], app
    except BaseException:
        app.kill()
        raise


def main():
    build = os.path.abspath(sys.argv[1])
    native_load = os.path.abspath(sys.argv[2])
    records = int(sys.argv[3]) if len(sys.argv) > 3 else 1000000
    distinct = int(sys.argv[4]) if len(sys.argv) > 4 else records // 10
    # The open is timed as often as the native first load it is set against: the best of more
    # runs is lower, so unequal counts would tilt the ratio.
    runs = int(sys.argv[5]) if len(sys.argv) > 5 else 5
    exe = os.path.join(build, "app", "KNVSourceEdit.exe")
    probe = os.path.join(build, "tests", "gui", "probe", "knv-probe.exe")
    wine_load = os.path.join(build, "bench", "load", "knv-load.exe")
    prefix = os.environ.get("WINEPREFIX") or os.path.join(ROOT, "build", "wineprefix")

    keepalive = subprocess.Popen([knvgui.WINE_RUN, "cmd", "/k"], stdin=subprocess.PIPE,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run([knvgui.WINE_RUN, probe, TITLE], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    folder_name = "knvbench-%d" % os.getpid()
    folder = os.path.join(prefix, "drive_c", folder_name)
    os.makedirs(folder)
    try:
        subprocess.run([generator(build), os.path.join(folder, "DEATHS.DTA"), str(records),
                        str(distinct), "42"], check=True)
        native = best_load_ms([native_load, folder + "/", "5"])
        print("info native_load_%d_records best_ms %.1f (knv-load, best of 5)" % (records, native))
        under_wine = best_load_ms([knvgui.WINE_RUN, wine_load, "C:\\%s\\" % folder_name, "5"])
        print("info wine_load_%d_records best_ms %.1f (knv-load.exe under Wine, best of 5)"
              % (records, under_wine))

        # Each open is the first load of a fresh program, whose memory is all new to it; the
        # native load above is the best of five in one process, which reuses its memory. The
        # first load of a fresh knv-load process is the native figure taken the same way. The
        # two are taken in turns, a native first load right before each open, so that both see
        # the machine at the same pace: its pace drifts from one minute to the next.
        times = []
        firsts = []
        for run in range(runs):
            firsts.append(best_load_ms([native_load, folder + "/", "1"]))
            ms, shown, app = timed_open(exe, probe, folder_name)
            times.append(ms)
            print("open %d records, run %d: %.1f ms to \"%s\" (native first load %.1f ms)"
                  % (records, run + 1, ms, shown, firsts[-1]))
            sys.stdout.flush()
            app.kill()
        native_first = min(firsts)
        print("info native_first_load_%d_records best_ms %.1f (knv-load's first load, best of %d "
              "processes, each right before an open)" % (records, native_first, runs))
        best = min(times)
        print("info gui_open_%d_records best_ms %.1f runs %s" %
              (records, best, " ".join("%.1f" % t for t in times)))
        pairs = sorted(t / f for t, f in zip(times, firsts))
        print("info gui_open_%d_vs_native_first_load median of the runs' ratios %.2f (each open "
              "to the native first load right before it)" % (records, pairs[len(pairs) // 2]))
        # The open is set against the native program's first load in a fresh process: both
        # bring in all their memory new. Absolute times and the ratio to the warm native load
        # move with the machine's pace under Wine, so they are information only.
        print("info gui_open_%d_vs_native_load ratio %.2f (the warm native load)"
              % (records, best / native))
        if records == 1000000:
            print("info gui_open_1m_s seconds %.3f" % (best / 1000.0))
            print("target gui_open_1m_vs_native_first_load ratio %.2f limit 1.5"
                  % (best / native_first))
        else:
            print("info gui_open_%d_vs_native_first_load ratio %.2f"
                  % (records, best / native_first))
    finally:
        keepalive.kill()
        keepalive.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
