#!/usr/bin/env bash
# A machine without sound: with a sound driver that cannot start the window still opens, one line says so, the options
# show sound off and why, and the saved choice is kept; a broken sound file still ends start-up with status 1.
source "$(dirname "$0")/lib.sh"

DARK="0 51 25"
NO_SOUND="No sound device: playing without sound ("
# On an 800 x 640 window the options' sound row is drawn from y 192, a line of the normal font, its text between the
# arrows at x 225-265 and 535-575; the reason, a line of the small font, goes right under it, above the difficulty
# row at 256.
SOUND_ROW="192 222"
REASON_ROW="222 256"
# No sound server answers there, whatever runs on this machine.
PULSE="PULSE_SERVER=unix:$E2E_TMP/no-server/native"

# row_cols FILE "TOP BOTTOM": "first last" column of dark text between the arrows in that band, or "none".
row_cols() {
  local top bottom
  read -r top bottom <<<"$2"
  e2e_cols "$1" 270 "$top" 530 "$bottom" $DARK
}

# The options screen as it opens: the sound row selected and drawn, the difficulty row below it.
options_drawn() {
  [ "$(e2e_pixel "$1" 2 2)" = 20,170,40 ] || return 1
  [ "$(row_cols "$1" "$SOUND_ROW")" != none ] || return 1
  [ "$(e2e_count "$1" 0 256 800 286 $DARK)" -ge 30 ]
}

# open_options NAME: the game's window found, focused, and the options screen shown; the picture in NAME.png.
open_options() {
  e2e_find_window "$1"
  e2e_focus "$E2E_WID"
  e2e_press Down Down Down Return
  e2e_wait_shot 5 "$E2E_WID" "$E2E_TMP/$1.png" options_drawn || e2e_fail "$1: the options screen was not shown"
}

# leave NAME: Escape to the main menu, which opens on its first item, then Exit above it; a clean end.
leave() {
  e2e_press Escape Up Return
  e2e_wait_exit "$1" 20
  e2e_expect_clean_exit "$1"
}

settings_kept() {
  grep -qxF "sound = on" "$(e2e_settings_file "$1")" && ! grep -q "^sound = off" "$(e2e_settings_file "$1")"
}

e2e_start_xvfb

# ---- with sound, for comparison ----
e2e_log "with a sound device"
e2e_start_game sound "$E2E_ROOT"
open_options sound
with_sound=$(row_cols "$E2E_TMP/sound.png" "$SOUND_ROW")
[ "$(row_cols "$E2E_TMP/sound.png" "$REASON_ROW")" = none ] || e2e_fail "with sound a line shows under the sound row"
leave sound
[ "$(cat "$(e2e_out sound)")" = "Closing..." ] || e2e_fail "with sound the game printed: $(cat "$(e2e_out sound)")"

# ---- drivers that cannot start ----
for driver in pulseaudio no-such-driver; do
  name="no_${driver//-/_}"
  e2e_log "SDL_AUDIODRIVER=$driver"
  mkdir -p "$(dirname "$(e2e_settings_file "$name")")"
  echo "sound = on" >"$(e2e_settings_file "$name")"
  E2E_LAUNCH_PREFIX=(env "SDL_AUDIODRIVER=$driver" "$PULSE")
  e2e_start_game "$name" "$E2E_ROOT"
  E2E_LAUNCH_PREFIX=()
  open_options "$name"
  mapfile -t lines <"$(e2e_out "$name")"
  [ "${#lines[@]}" -eq 1 ] && [ "${lines[0]#"$NO_SOUND"}" != "${lines[0]}" ] \
    || e2e_fail "$name: the window opened with the output \"${lines[*]}\", expected one line \"$NO_SOUND...)\""

  # "Sound: Off" is one letter wider than "Sound: On"; the reason shows under it.
  shot="$E2E_TMP/$name.png"
  read -r first last <<<"$(row_cols "$shot" "$SOUND_ROW")"
  read -r on_first on_last <<<"$with_sound"
  [ $((last - first)) -gt $((on_last - on_first + 8)) ] \
    || e2e_fail "$name: the sound row spans $first-$last, not wider than \"Sound: On\" ($with_sound)"
  [ "$(e2e_count "$shot" 270 222 530 256 $DARK)" -ge 30 ] || e2e_fail "$name: no reason under the sound row"

  # Choosing the row changes nothing: no sound comes on, and the choice kept for a machine with sound stays.
  e2e_press Return
  sleep 0.3
  e2e_shot "$E2E_WID" "$E2E_TMP/$name-chosen.png"
  [ "$(e2e_diff "$shot" "$E2E_TMP/$name-chosen.png" 0 0 800 640)" -eq 0 ] \
    || e2e_fail "$name: choosing the sound row changed the options screen"
  leave "$name"
  [ "$(sed -n 2p "$(e2e_out "$name")")" = "Closing..." ] || e2e_fail "$name: more than one line before closing"
  settings_kept "$name" || e2e_fail "$name: the saved sound choice changed: $(cat "$(e2e_settings_file "$name")")"
done

# ---- a broken install on a machine without sound ----
# A sound file that cannot be read is a broken install, not a machine without sound: start-up ends.
e2e_log "no sound server and a broken sound file"
dir="$E2E_TMP/broken"
mkdir -p "$dir"
cp -r "$E2E_ROOT/assets" "$dir/assets"
printf 'RIFF' >"$dir/assets/end.wav"
E2E_LAUNCH_PREFIX=(env SDL_AUDIODRIVER=pulseaudio "$PULSE")
e2e_start_game broken "$dir"
E2E_LAUNCH_PREFIX=()
e2e_wait_exit broken 20
e2e_expect_failed_start broken
e2e_expect_lines broken "$NO_SOUND" "Failed to load sound chunk! SDL_mixer Error: " "Failed to load sound!" "Closing..."

e2e_pass
