#!/bin/bash
# The test runners with stand-ins for Wine, CTest and the X display: tools/wine-session gives up
# on a Wine server that never ends (as one left by a killed run) within its limit, says what it
# waited for and still runs the command; tools/test-i686 names a test that passed only on its
# second run in its last line.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fails=0
fail() {
  echo "FAIL: $*" >&2
  fails=$((fails + 1))
}

mkdir -p "$work/bin"
# A Wine server whose -w never returns; every call noted.
cat >"$work/bin/wineserver" <<'END'
#!/bin/bash
echo "$*" >>"$FAKE_CALLS"
if [ "$1" = -w ]; then exec sleep 1000; fi
exit 0
END
printf '#!/bin/bash\nexit 0\n' >"$work/bin/wine-run"
# The X display's runner: the command after its options, run as it is.
printf '#!/bin/bash\nshift 3\nexec "$@"\n' >"$work/bin/xvfb-run"
# CTest over one GUI scenario, gui_app_i686, that fails its first run when FAKE_FLAKY is set and
# passes otherwise, leaving the record of the exe it passed for.
cat >"$work/bin/ctest" <<'END'
#!/bin/bash
case " $* " in
  *" -N "*) [[ " $* " == *"^i686\$"* ]] && echo "  Test #1: gui_app_i686"; exit 0 ;;
esac
mkdir -p Testing/Temporary
if [ -n "${FAKE_FLAKY:-}" ] && [[ " $* " != *" --rerun-failed "* ]]; then
  echo "1:gui_app_i686" >Testing/Temporary/LastTestsFailed.log
  exit 8
fi
rm -f Testing/Temporary/LastTestsFailed.log
echo "$(sha256sum "$FAKE_EXE" | cut -d' ' -f1)  $FAKE_EXE" >"$FAKE_RECORDS/gui_app_i686.sha256"
exit 0
END
chmod +x "$work/bin/"*
export FAKE_CALLS="$work/calls" KNV_WINESERVER="$work/bin/wineserver"
export KNV_WINE_RUN="$work/bin/wine-run" KNV_WAIT_SECONDS=2 WINEPREFIX="$work/prefix"

# wine-session: the wait for the old server ends at its limit; the command runs.
start=$(date +%s)
out=$(timeout 100 "$root/tools/wine-session" echo "the command ran" 2>&1)
rc=$?
took=$(($(date +%s) - start))
[ "$rc" -eq 0 ] || fail "wine-session exited $rc: $out"
[ "$took" -lt 60 ] || fail "wine-session took ${took}s"
grep -qx "the command ran" <<<"$out" || fail "the command did not run: $out"
grep -qF "wine-session: gave up after 2s waiting for the last Wine server to end (wineserver -w)" \
  <<<"$out" || fail "no word of what was waited for: $out"
grep -qx -- "-k" "$FAKE_CALLS" || fail "the old server was not stopped: $(cat "$FAKE_CALLS")"

# test-i686: the summary line names a test that passed only on its second run.
export PATH="$work/bin:$PATH" FAKE_EXE="$work/KNVSourceEdit.exe" FAKE_RECORDS="$work/i686"
echo "exe" >"$FAKE_EXE"
for flaky in "" 1; do
  mkdir -p "$work/build" "$FAKE_RECORDS"
  rm -f "$FAKE_RECORDS"/*
  out=$(FAKE_FLAKY=$flaky timeout 200 "$root/tools/test-i686" "$work/build" "$FAKE_EXE" \
    "$FAKE_RECORDS/tested.sha256" emulated 2>&1)
  rc=$?
  last=$(tail -n 1 <<<"$out")
  [ "$rc" -eq 0 ] || fail "test-i686 (flaky: ${flaky:-no}) exited $rc: $out"
  if [ -n "$flaky" ]; then
    [[ "$last" == *"; passed only on a second run: gui_app_i686" ]] ||
      fail "the summary does not name the test passed on its second run: $last"
  else
    [[ "$last" == "test-i686: $FAKE_EXE passed gui_app_i686 (emulated)" ]] ||
      fail "unexpected summary: $last"
  fi
done

[ "$fails" -eq 0 ] && echo "runners_test: passed"
exit $((fails > 0))
