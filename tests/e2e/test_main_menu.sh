#!/usr/bin/env bash
# The main menu of the real binary: window title and size, its colours, moving the selection, and Exit.
source "$(dirname "$0")/lib.sh"

BG="20 170 40"
RED="102 0 0"
DARK="0 51 25"
# Tops of the five item lines on an 800 x 640 window; a line of the normal font fits in 40 pixels.
ITEM_Y=(0 256 320 384 448 512)

# menu_selected K FILE: item K alone is red, with an arrow on each side of it.
menu_selected() {
  local k=$1 file=$2 top bottom cols first last left right
  top=${ITEM_Y[$k]}
  bottom=$((top + 40))
  [ "$(e2e_count "$file" 0 "$top" 800 "$bottom" $RED)" -ge 30 ] || return 1
  [ "$(e2e_count "$file" 0 0 800 "$top" $RED)" -eq 0 ] || return 1
  [ "$(e2e_count "$file" 0 "$bottom" 800 640 $RED)" -eq 0 ] || return 1
  cols=$(e2e_cols "$file" 0 "$top" 800 "$bottom" $RED)
  read -r first last <<<"$cols"
  left=$(e2e_count "$file" 0 "$top" $((first - 2)) "$bottom" $DARK)
  right=$(e2e_count "$file" $((last + 3)) "$top" 800 "$bottom" $DARK)
  [ "$left" -ge 50 ] && [ "$right" -ge 50 ]
}

expect_selected() {
  e2e_wait_shot 3 "$E2E_WID" "$E2E_TMP/menu.png" menu_selected "$1" \
    || e2e_fail "$2: item $1 is not the one selected (red with arrows); see the checks in menu_selected"
}

e2e_start_xvfb
e2e_start_game menu "$E2E_ROOT"
e2e_find_window menu

title=$(e2e_window_name "$E2E_WID")
[ "$title" = "Kanvel Boxing" ] || e2e_fail "window title is \"$title\""
size=$(e2e_window_size "$E2E_WID")
[ "$size" = 800x640 ] || e2e_fail "window is $size, expected 800x640"

shot="$E2E_TMP/first.png"
e2e_shot "$E2E_WID" "$shot"
e2e_expect_pixel "$shot" 2 2 20,170,40 "menu background, top left"
e2e_expect_pixel "$shot" 797 637 20,170,40 "menu background, bottom right"
e2e_expect_pixel "$shot" 400 230 20,170,40 "menu background between title and items"
menu_selected 1 "$shot" || e2e_fail "on entry \"1 Player\" is not red with arrows beside it"
for k in 2 3 4 5; do
  e2e_expect_some "$shot" 0 "${ITEM_Y[$k]}" 800 $((ITEM_Y[k] + 40)) $DARK 30 "unselected item $k in dark text"
done
e2e_expect_some "$shot" 0 60 800 190 $DARK 300 "two title lines in dark text"
e2e_expect_some "$shot" 0 600 200 640 $DARK 10 "version line at the bottom left"
e2e_expect_none "$shot" 200 600 800 640 $DARK "nothing but the version line along the bottom"

e2e_focus "$E2E_WID"

# A held key moves the selection once, whatever the key repeat of the X server does meanwhile.
e2e_hold 1.2 Down
expect_selected 2 "Down held for 1.2 s"
e2e_press Up
expect_selected 1 "Up from \"2 Player\""
e2e_press Up
expect_selected 5 "Up from \"1 Player\" wraps to \"Exit\""
e2e_press Down
expect_selected 1 "Down from \"Exit\" wraps to \"1 Player\""
e2e_press Down Down Down Down
expect_selected 5 "four times Down"

e2e_press Return
e2e_wait_exit menu 10
e2e_expect_clean_exit menu

e2e_pass
