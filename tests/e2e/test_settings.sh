#!/usr/bin/env bash
# Settings last between runs: an option changed, the window resized (the frame scaled between bars, the size
# remembered); a damaged settings file is told, kept aside and played on; an unwritable folder is told once; a
# named pipe in the file's place does not hold up the start and stays; two games on one folder keep both changes.
source "$(dirname "$0")/lib.sh"

RED="102 0 0"

stop_game() {
  kill -TERM "$(e2e_pid "$1")"
  e2e_wait_exit "$1" 10
  e2e_expect_clean_exit "$1"
}

# has_setting NAME LINE: the settings file of game NAME holds the line LINE.
has_setting() {
  grep -qxF -- "$2" "$(e2e_settings_file "$1")"
}

# The 800x640 frame scaled by 1.25 into a 1200x800 window: 1000x800 between bars of 100 columns.
scaled_in_resized_window() {
  local file=$1
  [ "$(e2e_window_size "$E2E_WID")" = 1200x800 ] || return 1
  [ "$(e2e_count "$file" 0 0 100 800 0 0 0)" -eq $((100 * 800)) ] || return 1
  [ "$(e2e_count "$file" 1100 0 1200 800 0 0 0)" -eq $((100 * 800)) ] || return 1
  [ "$(e2e_pixel "$file" 102 2)" = 20,170,40 ] || return 1
  [ "$(e2e_pixel "$file" 1097 797)" = 20,170,40 ] || return 1
  # "1 Player" in red: its line 256 to 296 of the frame lies at 320 to 370 in the window.
  [ "$(e2e_count "$file" 100 320 1100 370 $RED 40)" -ge 100 ] || return 1
  [ "$(e2e_count "$file" 0 0 1200 315 $RED 40)" -eq 0 ]
}

e2e_start_xvfb

e2e_log "an option changed is there on the next run"
e2e_start_game player "$E2E_ROOT"
e2e_find_window player
e2e_focus "$E2E_WID"
e2e_press Down Down Down Return Down Return
e2e_wait_until 5 has_setting player "difficulty = hard" || e2e_fail "the difficulty was not written: $(cat "$(e2e_settings_file player)" 2>&1)"
e2e_shot "$E2E_WID" "$E2E_TMP/changed.png"
stop_game player
grep -q "^Settings" "$(e2e_out player)" && e2e_fail "a first run without a settings file printed about it"

e2e_start_game player "$E2E_ROOT"
e2e_find_window player
e2e_focus "$E2E_WID"
e2e_press Down Down Down Return Down
same_options() { [ "$(e2e_diff "$E2E_TMP/changed.png" "$1" 0 0 800 640)" -eq 0 ]; }
e2e_wait_shot 3 "$E2E_WID" "$E2E_TMP/again.png" same_options \
  || e2e_fail "the options screen of the second run differs from the one the first run left"
e2e_press Escape

e2e_log "a resized window scales its frame and opens at that size next time"
# The whole window must stay on the 1700x900 screen for its screenshots.
xdotool windowmove "$E2E_WID" 0 0
xdotool windowsize "$E2E_WID" 1200 800
e2e_wait_shot 5 "$E2E_WID" "$E2E_TMP/resized.png" scaled_in_resized_window \
  || e2e_fail "the resized window does not show the menu scaled between black bars ($(e2e_window_size "$E2E_WID"))"
e2e_wait_until 5 has_setting player "window_width = 1200" || e2e_fail "the new window size was not written"
has_setting player "window_height = 800" || e2e_fail "the new window height was not written"
stop_game player

e2e_start_game player "$E2E_ROOT"
e2e_find_window player
[ "$(e2e_window_size "$E2E_WID")" = 1200x800 ] || e2e_fail "the third run opened at $(e2e_window_size "$E2E_WID")"
e2e_shot "$E2E_WID" "$E2E_TMP/reopened.png"
e2e_expect_pixel "$E2E_TMP/reopened.png" 2 2 20,170,40 "the reopened window is laid out for its size, without bars"
stop_game player

e2e_log "the command line wins over the file for its run"
e2e_start_game player "$E2E_ROOT" 640 480
e2e_find_window player
[ "$(e2e_window_size "$E2E_WID")" = 640x480 ] || e2e_fail "with a size given the window is $(e2e_window_size "$E2E_WID")"
stop_game player
has_setting player "window_width = 1200" || e2e_fail "a size from the command line replaced the one kept"

e2e_log "peers named on the command line are kept, sizes after the options"
# An address inside this test's own network namespace.
e2e_start_game peers "$E2E_ROOT" --peer 10.231.0.9 --peer=10.231.0.10 640 480
e2e_find_window peers
[ "$(e2e_window_size "$E2E_WID")" = 640x480 ] || e2e_fail "sizes after --peer: the window is $(e2e_window_size "$E2E_WID")"
stop_game peers
has_setting peers "peer.1 = 10.231.0.9" && has_setting peers "peer.2 = 10.231.0.10" \
  || e2e_fail "the peers were not kept: $(cat "$(e2e_settings_file peers)" 2>&1)"

e2e_log "a damaged file"
settings=$(e2e_settings_file damaged)
mkdir -p "$(dirname "$settings")"
printf 'sound = off\nfight_time = 61\n\x01\x02garbage\n' >"$settings"
e2e_start_game damaged "$E2E_ROOT"
e2e_find_window damaged
e2e_expect_lines damaged "Settings file $settings: line 2 is damaged (value out of range); what could be read is used, the file is kept as $settings.damaged."
[ "$(grep -c '^Settings' "$(e2e_out damaged)")" = 1 ] || e2e_fail "more than one line about the damaged file"
cmp -s "$settings.damaged" <(printf 'sound = off\nfight_time = 61\n\x01\x02garbage\n') \
  || e2e_fail "the damaged file was not kept as it was"
has_setting damaged "sound = off" || e2e_fail "the clean file lacks the line that could be read"
stop_game damaged

e2e_log "an unwritable folder"
# A plain file where the settings folder should be: no one can write there, root included.
: >"$E2E_TMP/config-unwritable"
e2e_start_game unwritable "$E2E_ROOT"
e2e_find_window unwritable
e2e_focus "$E2E_WID"
e2e_press Down Down Down Return Return Down Return
e2e_wait_log unwritable "Settings cannot be saved to $E2E_TMP/config-unwritable/kanvel-boxing/settings.conf (Not a directory); they last until the game closes." 5
sleep 0.5
[ "$(grep -c '^Settings' "$(e2e_out unwritable)")" = 1 ] || e2e_fail "the unwritable folder was told more than once"
stop_game unwritable

e2e_log "a named pipe in the file's place"
settings=$(e2e_settings_file pipe)
mkdir -p "$(dirname "$settings")"
mkfifo "$settings"
e2e_start_game pipe "$E2E_ROOT"
# A game that waited for someone to write to the pipe would show no window.
e2e_find_window pipe
e2e_expect_lines pipe "Settings file $settings is a named pipe, not a plain file: it is left alone, the defaults are used and nothing is saved."
e2e_focus "$E2E_WID"
e2e_press Down Down Down Return Down Return
sleep 0.5
stop_game pipe
[ -p "$settings" ] || e2e_fail "the named pipe was replaced"
[ "$(ls -A "$(dirname "$settings")")" = settings.conf ] || e2e_fail "files were left beside the pipe: $(ls -A "$(dirname "$settings")")"

e2e_log "two games on one settings folder keep each other's changes"
shared="$E2E_TMP/config-shared"
shared_has() { grep -qxF -- "$1" "$shared/kanvel-boxing/settings.conf"; }
E2E_LAUNCH_PREFIX=(env XDG_CONFIG_HOME="$shared")
e2e_start_game first "$E2E_ROOT"
e2e_find_window first
first_wid=$E2E_WID
e2e_start_game second "$E2E_ROOT"
e2e_find_window second
second_wid=$E2E_WID
E2E_LAUNCH_PREFIX=()
e2e_focus "$first_wid"
e2e_press Down Down Down Return Down Return
e2e_wait_until 5 shared_has "difficulty = hard" || e2e_fail "the first game did not save its difficulty"
# The second game read the folder before the first one saved.
e2e_focus "$second_wid"
e2e_press Down Down Down Return Return
e2e_wait_until 5 shared_has "sound = off" || e2e_fail "the second game did not save its sound"
shared_has "difficulty = hard" \
  || e2e_fail "the second game's save lost the first one's change: $(cat "$shared/kanvel-boxing/settings.conf")"
stop_game first
stop_game second
shared_has "difficulty = hard" && shared_has "sound = off" || e2e_fail "a change was lost at exit"

e2e_pass
