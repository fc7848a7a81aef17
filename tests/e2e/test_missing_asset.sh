#!/usr/bin/env bash
# Start-up with files missing from the assets folder: the reasons, the summary line, an orderly close and status 1.
source "$(dirname "$0")/lib.sh"

e2e_start_xvfb

# Each case: the files to remove, then "|", then the line prefixes expected in order.
cases=(
  "up.png|Unable to load image assets/up.png! SDL_image Error: |Failed to load texture image! title!|Failed to load media!|Closing..."
  "to_right.png dot.png|Unable to load image assets/to_right.png! SDL_image Error: |Failed to load texture image! title!|Unable to load image assets/dot.png! SDL_image Error: |Failed to load texture image! black head!|Failed to load media!|Closing..."
  "8bit_block.ttf|Failed to load normal font! SDL_ttf Error: |Failed to load big font! SDL_ttf Error: |Failed to load small font! SDL_ttf Error: |Failed to load media!|Closing..."
  "miss.wav|Failed to load sound chunk! SDL_mixer Error: |Failed to load sound!|Closing..."
  "hit.wav end.wav|Failed to load sound chunk! SDL_mixer Error: |Failed to load sound chunk! SDL_mixer Error: |Failed to load sound!|Closing..."
)

n=0
for entry in "${cases[@]}"; do
  n=$((n + 1))
  IFS='|' read -r -a parts <<<"$entry"
  removed=${parts[0]}
  expected=("${parts[@]:1}")
  dir="$E2E_TMP/case$n"
  mkdir -p "$dir"
  cp -r "$E2E_ROOT/assets" "$dir/assets"
  for f in $removed; do rm "$dir/assets/$f"; done

  name="missing$n"
  e2e_log "case $n: without $removed"
  e2e_start_game "$name" "$dir"
  e2e_wait_exit "$name" 20
  e2e_expect_failed_start "$name"
  e2e_expect_lines "$name" "${expected[@]}"
  # A failed start-up never reaches a screen, so it never gets to the summary lines of the later steps.
  case "$removed" in
    *.wav*) ! grep -q 'Failed to load media!' "$(e2e_out "$name")" || e2e_fail "case $n: images reported missing" ;;
    *) ! grep -q 'Failed to load sound!' "$(e2e_out "$name")" || e2e_fail "case $n: sounds tried after the images failed" ;;
  esac
done

e2e_pass
