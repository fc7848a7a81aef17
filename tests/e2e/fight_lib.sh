# Helpers for the fight screen on an 800 x 640 window (units 4 x 5, ring at (132, 80) sized 536 x 480); source after lib.sh.

FIGHT_BG="12 12 17"
WHITE="255 255 255"
BLACK="0 0 0"
DARK="0 51 25"
RED="102 0 0"
RING_BOX=(132 80 668 560)
# The score texts stand centred on x 200 and 600 above the ring, the clock between them.
SCORE1_BOX=(120 0 280 78)
SCORE2_BOX=(520 0 680 78)
CLOCK_BOX=(290 0 510 78)
UNIT_H=5
# Colours of fighter 1 and fighter 2; a swap in the options or the lobby exchanges them.
F1=$WHITE
F2=$BLACK

# fighter_top FILE COLOUR...: top row of the fighter drawn in that colour inside the ring.
fighter_top() {
  local file=$1 box
  shift
  box=$(e2e_bbox "$file" "${RING_BOX[@]}" "$@")
  [ "$box" != none ] || return 1
  set -- $box
  echo "$2"
}

fighter_box() {
  local file=$1
  shift
  e2e_bbox "$file" "${RING_BOX[@]}" "$@"
}

is_fight_screen() {
  [ "$(e2e_pixel "$1" 2 2)" = 12,12,17 ] && [ "$(e2e_pixel "$1" 132 300)" = 0,90,100 ]
}

is_menu_screen() {
  [ "$(e2e_pixel "$1" 2 2)" = 20,170,40 ]
}

# Main menu with "1 Player" selected (red on the first item line).
is_main_menu() {
  is_menu_screen "$1" && [ "$(e2e_count "$1" 0 256 800 296 $RED)" -ge 30 ] \
    && [ "$(e2e_count "$1" 0 296 800 640 $RED)" -eq 0 ]
}

# fresh_clock FILE: the clock shows what it showed in the shots clock0..3.png taken over the first two seconds of an earlier bout.
fresh_clock() {
  local i
  for i in 0 1 2 3; do
    region_same "$E2E_TMP/clock$i.png" "$1" "${CLOCK_BOX[@]}" && return 0
  done
  return 1
}

# region_same FILE1 FILE2 BOX...: the box is identical in both shots.
region_same() {
  [ "$(e2e_diff "$1" "$2" "${@:3}")" -eq 0 ]
}

# align_fighters WINDOW MOVER UP_KEY DOWN_KEY: moves fighter MOVER (1 or 2) with its keys until fighter 2's top
# is 8 to 16 units below or above fighter 1's: then, standing side by side, either fist meets the other's nose.
align_fighters() {
  local wid=$1 mover=$2 up=$3 down=$4 shot="$E2E_TMP/align.png" t1 t2 d target key hold i
  for i in $(seq 1 25); do
    e2e_shot "$wid" "$shot"
    t1=$(fighter_top "$shot" $F1) || e2e_fail "fighter 1 not found in the ring"
    t2=$(fighter_top "$shot" $F2) || e2e_fail "fighter 2 not found in the ring"
    d=$(( (t2 - t1) / UNIT_H ))
    if [ "${d#-}" -ge 8 ] && [ "${d#-}" -le 16 ]; then
      e2e_log "fighters level for a punch: fighter 2 stands $d units below fighter 1"
      return 0
    fi
    if [ "$d" -ge 0 ]; then target=12; else target=-12; fi
    # Fighter 1 walking down makes the gap smaller, fighter 2 walking down makes it larger.
    if { [ "$mover" = 1 ] && [ "$d" -gt "$target" ]; } || { [ "$mover" = 2 ] && [ "$d" -lt "$target" ]; }; then
      key=$down
    else
      key=$up
    fi
    # A step is 4 units a frame; hold a little short of the frames needed and correct on the next round.
    hold=$(awk -v n=$(( (target - d) / 4 )) 'BEGIN { n = n < 0 ? -n : n; t = n * 0.033 - 0.015; if (t < 0.03) t = 0.03; print t }')
    xdotool keydown "$key"
    sleep "$hold"
    xdotool keyup "$key"
    sleep 0.15
  done
  e2e_fail "could not bring the fighters level for a punch (last gap $d units)"
}

# land_punch MOVER WALK_KEY PUNCH_KEY: walks the mover into the other boxer, punches, and checks that only its score changed.
land_punch() {
  local mover=$1 walk=$2 punch=$3 before="$E2E_TMP/before$1.png" after="$E2E_TMP/after$1.png" mine other
  e2e_hold 1.2 "$walk"
  e2e_shot "$E2E_WID" "$before"
  e2e_press "$punch"
  sleep 0.6
  e2e_shot "$E2E_WID" "$after"
  if [ "$mover" = 1 ]; then mine=("${SCORE1_BOX[@]}"); other=("${SCORE2_BOX[@]}"); else mine=("${SCORE2_BOX[@]}"); other=("${SCORE1_BOX[@]}"); fi
  region_same "$before" "$after" "${mine[@]}" && e2e_fail "fighter $mover punched (key $punch) but its score did not change"
  region_same "$before" "$after" "${other[@]}" || e2e_fail "fighter $mover punched but the other score changed"
  e2e_log "fighter $mover scored"
}
