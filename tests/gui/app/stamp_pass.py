"""Runs one GUI scenario and, when it passes, records the SHA-256 of the exe it ran.

Usage: stamp_pass.py STAMP EXE COMMAND... (COMMAND is the scenario's command line, run with EXE)

STAMP is removed first, so that it exists afterwards only when COMMAND passed (exit status 0),
and then holds "<sha256>  <exe>" for the bytes of EXE as they were when COMMAND started.
tools/test-i686 checks these records of every scenario it ran before the release is packed.
"""
import hashlib
import os
import subprocess
import sys


def main(stamp, exe, command):
    if os.path.exists(stamp):
        os.remove(stamp)
    with open(exe, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()  # the bytes that start below
    status = subprocess.call(command)
    if status == 0:
        with open(stamp, "w") as f:
            f.write("%s  %s\n" % (digest, os.path.abspath(exe)))
    return status


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__.strip().splitlines()[2])
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3:]))
