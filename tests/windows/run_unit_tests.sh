#!/usr/bin/env bash
# Runs the unit tests cross-built for Windows (windows_unit_tests.exe) under Wine, in a prefix of their own.
# Usage: tests/windows/run_unit_tests.sh EXE [GTEST_ARGS...], from the repository root, inside a network namespace.
exe=$(readlink -f "${1:-}")
shift
set -- "$exe" "$@"
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/../e2e/wine_lib.sh"
shift

# The help names the settings file of the platform; this case expects Linux's path. The bouts of one press at
# every delay make real socket calls frame after frame, which Wine serves through its server process: half a
# minute on a quiet machine, past any bound on a loaded one; the same play is checked on Linux.
FILTER=-Args.HelpAndVersionTellAndEnd:PunchReport.OnePressStartsOnePunchAtAnyDelay

wine_make_prefix unit
# SDL's offscreen video driver: the key-map tests start SDL's video without a display.
(cd "$(dirname "$exe")" && WINEPREFIX=$(wine_prefix unit) SDL_VIDEODRIVER=offscreen \
  timeout 240 wine "$(basename "$exe")" --gtest_brief=1 --gtest_filter="$FILTER" "$@") \
  >"$E2E_TMP/unit.out" 2>&1
status=$?
cat "$E2E_TMP/unit.out"
[ "$status" = 0 ] || e2e_fail "the unit tests under Wine ended with status $status"
grep -q '^\[  PASSED  \] [0-9]* test' "$E2E_TMP/unit.out" || e2e_fail "the unit tests under Wine did not report their passing"
e2e_pass
