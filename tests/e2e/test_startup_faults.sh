#!/usr/bin/env bash
# Start-up faults of the real binary: each asset file missing in turn and no display (status 1), no sound device and no
# accelerated renderer (the game plays on).
source "$(dirname "$0")/lib.sh"

BG="20 170 40"
RED="102 0 0"
DARK="0 51 25"
# Tops of the first and second main menu items on an 800 x 640 window; a line of the normal font fits in 40 pixels.
ITEM1_Y=256
ITEM2_Y=320

# expect_exact_output NAME LINE...: the game's stdout is exactly these lines. A LINE ending in "Error: "
# stands for itself followed by the library's own error text, which must not be empty.
expect_exact_output() {
  local name=$1 i want got
  shift
  local -a lines
  mapfile -t lines <"$(e2e_out "$name")"
  [ "${#lines[@]}" -eq $# ] || e2e_fail "game '$name' printed ${#lines[@]} lines, expected $#"
  i=0
  for want in "$@"; do
    got=${lines[$i]}
    i=$((i + 1))
    if [ "${want%Error: }" != "$want" ]; then
      [ "${got#"$want"}" != "$got" ] && [ -n "${got#"$want"}" ] \
        || e2e_fail "game '$name' line $i is \"$got\", expected \"$want\" and the library's text"
    else
      [ "$got" = "$want" ] || e2e_fail "game '$name' line $i is \"$got\", expected \"$want\""
    fi
  done
}

expect_no_window_left() {
  ! xdotool search --name 'Kanvel Boxing' >/dev/null 2>&1 || e2e_fail "$1: a game window is still open after the exit"
}

# The main menu as it is first drawn: green background, "1 Player" red, "2 Player" dark.
expect_main_menu() {
  local shot="$E2E_TMP/$1.png"
  e2e_wait_shot 5 "$E2E_WID" "$shot" main_menu_drawn \
    || e2e_fail "$1: the main menu was not drawn (green background, first item red)"
}

main_menu_drawn() {
  [ "$(e2e_pixel "$1" 2 2)" = 20,170,40 ] || return 1
  [ "$(e2e_pixel "$1" 797 637)" = 20,170,40 ] || return 1
  [ "$(e2e_count "$1" 0 "$ITEM1_Y" 800 $((ITEM1_Y + 40)) $RED)" -ge 30 ] || return 1
  [ "$(e2e_count "$1" 0 "$ITEM2_Y" 800 640 $RED)" -eq 0 ] || return 1
  [ "$(e2e_count "$1" 0 "$ITEM2_Y" 800 $((ITEM2_Y + 40)) $DARK)" -ge 30 ] || return 1
  [ "$(e2e_count "$1" 0 0 800 640 $BG)" -ge 300000 ]
}

# Runs the game with the extra environment given, checks the main menu, leaves by Exit.
run_to_main_menu_and_exit() {
  local name=$1
  shift
  E2E_LAUNCH_PREFIX=(env "$@")
  e2e_start_game "$name" "$E2E_ROOT"
  E2E_LAUNCH_PREFIX=()
  e2e_find_window "$name"
  expect_main_menu "$name"
  e2e_focus "$E2E_WID"
  e2e_press Down Down Down Down Return
  e2e_wait_exit "$name" 20
  e2e_expect_clean_exit "$name"
  expect_no_window_left "$name"
}

e2e_start_xvfb

# ---- every asset file missing in turn ----
# Each case: the file removed, then "|", then the whole output expected. The images after a missing one are
# still tried, so exactly one image line appears; sounds are never tried after the images failed.
IMAGE="Unable to load image assets"
SOUND="Failed to load sound chunk! SDL_mixer Error: "
cases=(
  "8bit_block.ttf|Failed to load normal font! SDL_ttf Error: |Failed to load big font! SDL_ttf Error: |Failed to load small font! SDL_ttf Error: |Failed to load media!"
  "to_right.png|$IMAGE/to_right.png! SDL_image Error: |Failed to load texture image! title!|Failed to load media!"
  "to_left.png|$IMAGE/to_left.png! SDL_image Error: |Failed to load texture image! title!|Failed to load media!"
  "down.png|$IMAGE/down.png! SDL_image Error: |Failed to load texture image! title!|Failed to load media!"
  "up.png|$IMAGE/up.png! SDL_image Error: |Failed to load texture image! title!|Failed to load media!"
  "dot.png|$IMAGE/dot.png! SDL_image Error: |Failed to load texture image! black head!|Failed to load media!"
  "hit.wav|$SOUND|Failed to load sound!"
  "miss.wav|$SOUND|Failed to load sound!"
  "end.wav|$SOUND|Failed to load sound!"
)

for entry in "${cases[@]}"; do
  IFS='|' read -r -a parts <<<"$entry"
  removed=${parts[0]}
  name="without_${removed%%.*}"
  dir="$E2E_TMP/$name"
  mkdir -p "$dir"
  cp -r "$E2E_ROOT/assets" "$dir/assets"
  rm "$dir/assets/$removed"

  e2e_log "assets without $removed"
  e2e_start_game "$name" "$dir"
  e2e_wait_exit "$name" 20
  e2e_expect_failed_start "$name"
  expect_exact_output "$name" "${parts[@]:1}" "Closing..."
  expect_no_window_left "$name"
done

# ---- no display ----
# The video system cannot start on a display that does not exist: nothing can be shown, so start-up ends.
e2e_log "no display"
E2E_LAUNCH_PREFIX=(env DISPLAY=:65000 SDL_VIDEODRIVER=x11)
e2e_start_game no_display "$E2E_ROOT"
E2E_LAUNCH_PREFIX=()
e2e_wait_exit no_display 20
e2e_expect_failed_start no_display
expect_exact_output no_display "SDL could not init! SDL Error: " "Failed to initialize!" "Closing..."

# ---- no sound device ----
# ALSA with an empty configuration knows no device at all, whatever the machine has; the game says so in one
# line and plays without sound.
: >"$E2E_TMP/no-devices.conf"
e2e_log "no sound device"
run_to_main_menu_and_exit no_audio SDL_AUDIODRIVER=alsa "ALSA_CONFIG_PATH=$E2E_TMP/no-devices.conf"
mapfile -t lines <"$(e2e_out no_audio)"
[ "${#lines[@]}" -eq 2 ] && [ "${lines[0]#"No sound device: playing without sound (ALSA: "}" != "${lines[0]}" ] \
  && [ "${lines[1]}" = Closing... ] || e2e_fail "no_audio printed: ${lines[*]}"

# ---- no accelerated renderer ----
# Without a loadable GL or EGL library no accelerated render driver exists; the software renderer draws instead.
e2e_log "no accelerated renderer"
run_to_main_menu_and_exit no_gpu SDL_OPENGL_LIBRARY=/nonexistent/libGL.so.1 SDL_VIDEO_EGL_DRIVER=/nonexistent/libEGL.so.1
expect_exact_output no_gpu "Renderer could not be created! SDL Error: " "Closing..."

e2e_pass
