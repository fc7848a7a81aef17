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
module base/timer
module core/context base/timer
module net/net
module net/messages net/net base/timer
module media/texture core/context
module fight/fighter media/texture
module fight/game fight/fighter net/messages
module screens/lan_menu fight/game net/messages
module app/main screens/lan_menu fight/game
expect 0 ""

module base/timer base/clock
module base/clock base/timer
expect 1 "include circle: base/clock -> base/timer"
rm "$tree/base/clock.hpp" "$tree/base/clock.cpp"
module base/timer

module media/texture fight/game
expect 1 "media/texture includes fight/game, of a higher folder (fight above media)"
module media/texture core/context

# A folder is a layer only once it has its place; its modules are faults until then.
module platform/somewhere base/timer
expect 1 "platform/somewhere: in a folder that is no layer"
rm -r "$tree/platform"

module fight/fighter fight/game
expect 1 "include circle: fight/fighter -> fight/game"
module fight/fighter media/texture

module net/messages net/net base/timer screens/lan_menu
expect 1 "net/messages includes screens/lan_menu, of a higher folder (screens above net)"
module net/messages net/net core/context
expect 1 "net/messages includes core/context, of a higher folder (core above net)"
module net/messages net/net base/timer

# Modules of one folder may include each other, and a module may include the lowest folder from the highest.
module app/args base/timer
module app/main app/args screens/lan_menu
expect 0 ""
echo "layer check: all cases behave"
