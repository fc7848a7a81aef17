#!/usr/bin/env bash
# The Windows build under Wine keeps its options in %APPDATA%\kanvel-boxing\settings.conf: from an empty
# settings folder, an option changed in one run is in the file and on the options screen of the next.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/fight_lib.sh"
source "$(dirname "$0")/wine_lib.sh"

e2e_start_xvfb
wine_make_prefix player
settings=$(wine_settings_file player)
mkdir -p "$(dirname "$settings")"
[ -z "$(ls -A "$(dirname "$settings")")" ] || e2e_fail "the settings folder is not empty before the first run"

has_setting() {
  [ -f "$settings" ] && tr -d '\r' <"$settings" | grep -qxF -- "$1"
}

close_game() {
  "$E2E_PY" "$E2E_DIR/wm_close.py" "$E2E_WID"
  e2e_wait_exit "$1" 10
  e2e_expect_clean_exit "$1"
}

# Options is the fourth item of the main menu; its second row, the difficulty, turns from normal to hard.
options_shown() {
  is_menu_screen "$1" && [ "$(e2e_count "$1" 0 0 800 250 $RED)" -eq 0 ] && [ "$(e2e_count "$1" 0 180 800 360 $DARK)" -ge 300 ]
}
open_options() {
  e2e_press Down Down Down Return
  e2e_wait_shot 5 "$E2E_WID" "$E2E_TMP/options-$1.png" options_shown || e2e_fail "\"Options\" did not open the options screen ($1 run)"
  e2e_press Down
}

wine_start_game player
wine_find_window player
e2e_focus "$E2E_WID"
open_options first
e2e_shot "$E2E_WID" "$E2E_TMP/before.png"
e2e_press Return
e2e_wait_until 5 has_setting "difficulty = hard" || e2e_fail "the difficulty was not written: $(cat "$settings" 2>&1)"
e2e_shot "$E2E_WID" "$E2E_TMP/changed.png"
region_same "$E2E_TMP/before.png" "$E2E_TMP/changed.png" 0 0 800 640 && e2e_fail "Return on the difficulty row did not change the screen"
close_game player
grep -q "^Settings" "$(e2e_out player)" && e2e_fail "a first run with an empty settings folder printed about it: $(cat "$(e2e_out player)")"
has_setting "difficulty = hard" || e2e_fail "the difficulty did not last the exit: $(cat "$settings")"
# Beside the file only the lock file that stands for the folder's lock on Windows; no half-written copies.
leftovers=$(ls -A "$(dirname "$settings")" | grep -vx -e settings.conf -e .lock)
[ -z "$leftovers" ] || e2e_fail "the settings folder holds more than the file and its lock: $leftovers"

wine_start_game player
wine_find_window player
e2e_focus "$E2E_WID"
open_options second
same_options() { region_same "$E2E_TMP/changed.png" "$1" 0 0 800 640; }
e2e_wait_shot 3 "$E2E_WID" "$E2E_TMP/again.png" same_options \
  || e2e_fail "the options screen of the second run differs from the one the first run left"
close_game player
grep -q "^Settings" "$(e2e_out player)" && e2e_fail "the second run printed about its settings: $(cat "$(e2e_out player)")"

e2e_pass
