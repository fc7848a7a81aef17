#!/usr/bin/env bash
# The layer check itself: it must name a circle, an include of a higher layer
# and a module in no layer, and pass a tree that keeps to its layers.
set -euo pipefail
check="$(dirname "$0")/../../tools/check_layers.py"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT

module() {  # module dir/name, then the modules it includes
  local name="$1"
  shift
  mkdir -p "$tree/$(dirname "$name")"
  printf '#pragma once\n' >"$tree/$name.hpp"
  {
    printf '#include "%s.hpp"\n' "$name"
    for target in "$@"; do printf '#include "%s.hpp"\n' "$target"; done
  } >"$tree/$name.cpp"
}

expect() {  # expect <status> <text the output must hold, or "">
  local want="$1" text="$2" got=0 output
  output="$(python3 "$check" "$tree" 2>&1)" || got=$?
  if [ "$got" != "$want" ]; then
    echo "exit status $got, expected $want; output:"
    echo "$output"
    exit 1
  fi
  if [ -n "$text" ] && ! grep -qF -- "$text" <<<"$output"; then
    echo "missing \"$text\" in:"
    echo "$output"
    exit 1
  fi
}

# What the known exceptions name, so that only the case under test fails.
module net/messages fight/fighter fight/game screens/lan_menu
module net/token_list net/messages
module fight/fighter
module fight/game fight/fighter core/context
module screens/lan_menu fight/game
module core/timer
module core/context core/timer
module core/main screens/lan_menu
expect 0 ""

module core/timer core/context
expect 1 "include circle: core/context -> core/timer"
module core/timer

module media/texture fight/game
expect 1 "media/texture includes fight/game, of a higher layer (fight above media)"
module media/texture

module core/somewhere
expect 1 "core/somewhere: in no layer"
rm "$tree/core/somewhere.hpp" "$tree/core/somewhere.cpp"

module net/token_list
expect 1 "net/token_list no longer includes net/messages"
module net/token_list net/messages

expect 0 ""
echo "layer check: all cases behave"
