#!/usr/bin/env bash
# A name with accents pasted into the LAN lobby through the X clipboard: kept as whole characters within
# its 10 bytes, shown in the name field, shortened by Backspace one whole character at a time, and kept.
source "$(dirname "$0")/lib.sh"

command -v xclip >/dev/null || e2e_fail "xclip is not installed (./test installs it)"
DARK="0 51 25"

# The clipboard is served by an xclip in the foreground of its own job, so its pid is known and it is
# stopped with the test; it ends by itself once the game takes the clipboard over (Ctrl+C).
CLIP_PID=
clip_stop() {
  [ -n "$CLIP_PID" ] && kill "$CLIP_PID" 2>/dev/null
  CLIP_PID=
}
E2E_CLEANUP_HOOKS+=(clip_stop)

clip_is() {
  [ "$(timeout 2 xclip -o -selection clipboard 2>/dev/null)" = "$1" ]
}

clip_set() {
  clip_stop
  printf '%s' "$1" | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
  CLIP_PID=$!
  e2e_wait_until 15 clip_is "$1" || e2e_fail "the X clipboard does not hold \"$1\""
}

# expect_name TEXT: Ctrl+C in the name field puts exactly TEXT on the clipboard. The wait is long
# because a machine under heavy load may leave the game without a frame for seconds.
expect_name() {
  e2e_press ctrl+c
  e2e_wait_until 15 clip_is "$1" \
    || e2e_fail "the name is \"$(timeout 2 xclip -o -selection clipboard 2>/dev/null | od -An -c | tr -s ' ')\", expected \"$1\""
}

e2e_start_xvfb
e2e_start_game paste "$E2E_ROOT"
e2e_find_window paste
e2e_focus "$E2E_WID"
e2e_press Down Down Return  # "LAN": the lobby, with the name field selected

e2e_shot "$E2E_WID" "$E2E_TMP/empty.png"
e2e_expect_some "$E2E_TMP/empty.png" 200 256 600 296 $DARK 20 "the empty name field's full stops"

# Ł, ó and ł are two bytes each: "Łukasz W" is 9, and the ó would need bytes 10 and 11.
clip_set "Łukasz Wójcik"
e2e_press ctrl+v
expect_name "Łukasz W"
e2e_shot "$E2E_WID" "$E2E_TMP/pasted.png"
dark_empty=$(e2e_count "$E2E_TMP/empty.png" 200 256 600 296 $DARK)
dark_pasted=$(e2e_count "$E2E_TMP/pasted.png" 200 256 600 296 $DARK)
[ "$dark_pasted" -gt $((dark_empty * 3 / 2)) ] \
  || e2e_fail "the name field shows $dark_pasted dark pixels after the paste, $dark_empty when empty"

# Backspace removes one character, whatever its length: after the w of "żółw", the ł goes whole.
clip_set "żółw"
e2e_press ctrl+v
expect_name "żółw"
e2e_press BackSpace BackSpace
expect_name "żó"

e2e_wait_until 10 grep -q 'żó' "$(e2e_settings_file paste)" \
  || e2e_fail "the settings file does not keep the name: $(cat "$(e2e_settings_file paste)" 2>/dev/null)"

e2e_press Escape Up Return
e2e_wait_exit paste 10
e2e_expect_clean_exit paste
e2e_pass
