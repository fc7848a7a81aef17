#!/usr/bin/env bash
# The Windows build under Wine: the main menu, a bout against the computer to its end screen, back to the
# main menu and out; the short fight time comes from a settings file written beforehand in %APPDATA%. The game is
# started from another folder than its own, and still finds its assets beside the .exe.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/fight_lib.sh"
source "$(dirname "$0")/wine_lib.sh"

e2e_start_xvfb
wine_make_prefix cpu
settings=$(wine_settings_file cpu)
mkdir -p "$(dirname "$settings")"
printf 'fight_time = 60\r\n' >"$settings"

mkdir -p "$E2E_TMP/elsewhere"
WINE_FROM_DIR="$E2E_TMP/elsewhere" wine_start_game cpu
wine_find_window cpu
e2e_focus "$E2E_WID"
e2e_wait_shot 5 "$E2E_WID" "$E2E_TMP/menu.png" is_main_menu || e2e_fail "the Windows game did not open on the main menu"
grep -q "^Settings" "$(e2e_out cpu)" && e2e_fail "the settings file written beforehand was reported: $(cat "$(e2e_out cpu)")"

e2e_press Return
start="$E2E_TMP/start.png"
e2e_wait_shot 5 "$E2E_WID" "$start" is_fight_screen || e2e_fail "\"1 Player\" did not open the fight screen"
started=$(date +%s)
cpu_moved() {
  local box
  box=$(fighter_box "$1" $BLACK)
  [ "$box" != none ] && [ "$box" != "$(fighter_box "$start" $BLACK)" ]
}
e2e_wait_shot 10 "$E2E_WID" "$E2E_TMP/moved.png" cpu_moved || e2e_fail "the computer's boxer did not move in 10 s"

# With the 60-second countdown of the file the bout is on after 50 s and over a few seconds after 60 s.
left=$(( 50 - ($(date +%s) - started) ))
[ "$left" -gt 0 ] && sleep "$left"
e2e_shot "$E2E_WID" "$E2E_TMP/at50.png"
is_fight_screen "$E2E_TMP/at50.png" || e2e_fail "the fight ended before 50 s of a 60-second bout"

# The end screen: its title, the score line, "Restart Game" selected and "Main Menu" below it.
end_shown() {
  is_menu_screen "$1" && [ "$(e2e_count "$1" 0 20 800 90 $DARK)" -ge 100 ] && [ "$(e2e_count "$1" 0 128 800 165 $DARK)" -ge 30 ] \
    && [ "$(e2e_count "$1" 0 448 800 488 $RED)" -ge 30 ] && [ "$(e2e_count "$1" 0 512 800 552 $DARK)" -ge 30 ]
}
e2e_wait_shot 20 "$E2E_WID" "$E2E_TMP/end.png" end_shown || e2e_fail "no end screen within 70 s of a 60-second bout"
took=$(( $(date +%s) - started ))
[ "$took" -ge 59 ] || e2e_fail "the end screen came after $took s, before the countdown could run out"
e2e_log "end screen after $took s"

e2e_press Down Return
e2e_wait_shot 5 "$E2E_WID" "$E2E_TMP/back.png" is_main_menu || e2e_fail "\"Main Menu\" did not lead back to the main menu"

# "Exit", the fifth item, ends the program cleanly.
e2e_press Down Down Down Down Return
e2e_wait_exit cpu 10
e2e_expect_clean_exit cpu
grep -qx 'fight_time = 60' <(tr -d '\r' <"$settings") || e2e_fail "the settings file lost its fight time: $(cat "$settings")"

e2e_pass
