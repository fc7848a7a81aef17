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

# A small tree that keeps to its layers.
module core/timer
module core/context core/timer
module net/net
module net/messages net/net core/timer
module media/texture core/context
module fight/fighter media/texture
module fight/game fight/fighter net/messages
module screens/lan_menu fight/game net/messages
module core/main screens/lan_menu fight/game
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

module fight/fighter fight/game
expect 1 "include circle: fight/fighter -> fight/game"
module fight/fighter media/texture

module net/messages net/net core/timer screens/lan_menu
expect 1 "net/messages includes screens/lan_menu, of a higher layer (screens above network)"
module net/messages net/net core/context
expect 1 "net/messages includes core/context, of a higher layer (record above network)"
module net/messages net/net core/timer

expect 0 ""
echo "layer check: all cases behave"
