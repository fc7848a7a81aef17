#!/usr/bin/env bash
# The command line sets the window size: width first, height second, 800 x 640 for what is missing or is 0;
# --help and --version answer without a window, and what cannot be read is told with the usage, status 2.
source "$(dirname "$0")/lib.sh"

RED="102 0 0"

# Each case: the arguments, "|", the window size expected.
cases=(
  "|800x640"
  "1024 768|1024x768"
  "1024|1024x640"
  "0 0|800x640"
  "640 480|640x480"
)

# Each case: the arguments, "|", the exit status, "|", the first line printed.
answers=(
  "--help|0|Usage: kanvel-boxing [WIDTH [HEIGHT]] [OPTION...]"
  "1024 --version|0|Kanvel Boxing 1.0"
  "abc 0|2|Not a window size: abc"
  "640 480 99|2|Too many window sizes: 99"
  "--window 640|2|Unknown option: --window"
)
for entry in "${answers[@]}"; do
  IFS='|' read -r args want_status want_line <<<"$entry"
  out="$E2E_TMP/answer.out"
  # No display at all: a window would fail to open, so an answer proves it opened none.
  # shellcheck disable=SC2086  # the arguments are meant to split
  DISPLAY= XDG_CONFIG_HOME="$E2E_TMP/config" timeout 10 "$E2E_BIN" $args >"$out" 2>"$E2E_TMP/answer.err"
  status=$?
  [ "$status" = "$want_status" ] || e2e_fail "arguments \"$args\": exit status $status, expected $want_status"
  first=$(head -n 1 "$out")
  [ "$first" = "$want_line" ] || e2e_fail "arguments \"$args\": first line \"$first\", expected \"$want_line\""
  if [ "$want_status" = 2 ] || [ "$args" = --help ]; then
    grep -q "^Usage: kanvel-boxing" "$out" || e2e_fail "arguments \"$args\": no usage printed"
    grep -q "^Settings are kept in $E2E_TMP/config/kanvel-boxing/settings.conf" "$out" \
      || e2e_fail "arguments \"$args\": the usage does not say where the settings are kept"
  fi
  grep -q "Closing..." "$out" && e2e_fail "arguments \"$args\": the game started"
done

e2e_start_xvfb

n=0
for entry in "${cases[@]}"; do
  n=$((n + 1))
  args=${entry%%|*}
  want=${entry#*|}
  name="size$n"
  # shellcheck disable=SC2086  # the arguments are meant to split
  e2e_start_game "$name" "$E2E_ROOT" $args
  e2e_find_window "$name"
  got=$(e2e_window_size "$E2E_WID")
  [ "$got" = "$want" ] || e2e_fail "arguments \"$args\": window is $got, expected $want"

  # The menu is laid out on the window it got: the selected first item stands at 40 % of its height.
  width=${want%x*}
  height=${want#*x}
  top=$((height * 4 / 10))
  shot="$E2E_TMP/$name.png"
  e2e_shot "$E2E_WID" "$shot"
  rows=$(e2e_rows "$shot" 0 0 "$width" "$height" $RED)
  [ "$rows" != none ] || e2e_fail "arguments \"$args\": no selected item drawn"
  read -r first last <<<"$rows"
  if [ "$first" -lt "$top" ] || [ "$last" -gt $((top + height / 10)) ]; then
    e2e_fail "arguments \"$args\": selected item spans rows $first-$last, expected within $top-$((top + height / 10))"
  fi

  kill -TERM "$(e2e_pid "$name")"
  e2e_wait_exit "$name" 10
  e2e_expect_clean_exit "$name"
done

e2e_pass
