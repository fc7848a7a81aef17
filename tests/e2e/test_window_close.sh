#!/usr/bin/env bash
# Closing the window on the main menu, politely through the window manager's protocol or by SIGTERM, ends the game cleanly.
source "$(dirname "$0")/lib.sh"

close_by_message() {
  "$E2E_PY" "$E2E_DIR/wm_close.py" "$E2E_WID" || e2e_fail "could not send WM_DELETE_WINDOW"
}

close_by_sigterm() {
  kill -TERM "$(e2e_pid "$1")"
}

e2e_start_xvfb

for how in message sigterm; do
  e2e_log "closing by $how"
  e2e_start_game "$how" "$E2E_ROOT"
  e2e_find_window "$how"
  sleep 0.5
  e2e_not_running "$(e2e_pid "$how")" && e2e_fail "game '$how' ended before it was asked to"
  "close_by_$how" "$how"
  e2e_wait_exit "$how" 10
  e2e_expect_clean_exit "$how"
  # Nothing on the way out fails: the last screen's unload and the teardown run quietly.
  [ "$(wc -l <"$(e2e_out "$how")")" -eq 1 ] || e2e_fail "game '$how' printed more than \"Closing...\""
done

e2e_pass
