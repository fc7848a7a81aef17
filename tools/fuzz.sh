#!/usr/bin/env bash
# Builds the network-input fuzz targets with libFuzzer and the sanitizers, then runs each for SECONDS on a copy of its seed corpus.
# Usage: tools/fuzz.sh [SECONDS]   (default 30). Exits non-zero on any crash, leak or broken invariant.
set -euo pipefail

seconds=${1:-30}
case "$seconds" in
  ''|*[!0-9]*) echo "SECONDS must be a whole number, not '$seconds'" >&2; exit 2 ;;
esac

root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build/fuzz
cxx=${FUZZ_CXX:-clang++-14}
targets=(tokens interpret)

if ! command -v "$cxx" >/dev/null; then
  echo "$cxx not found (Debian: apt-get install clang-14 libclang-rt-14-dev)" >&2
  exit 2
fi
mkdir -p "$out"

# A generated makefile gives header-aware incremental rebuilds: a second run
# with nothing changed compiles nothing.
sources=$(cd "$root" && find src -name '*.cpp' ! -path src/app/entry.cpp | sort | tr '\n' ' ')
sdl_cflags=$(pkg-config --cflags sdl2 SDL2_image SDL2_ttf SDL2_mixer)
sdl_libs=$(pkg-config --libs sdl2 SDL2_image SDL2_ttf SDL2_mixer)
cat > "$out/Makefile.new" <<MAKE
CXX := $cxx
ROOT := $root
SANITIZE := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
# The game's own build holds its sources to -Werror under g++; clang's extra
# warnings there must not stop a fuzz run, so only the targets use -Werror here.
CXXFLAGS := -std=c++20 -g -O1 -Wall -Wextra -Wshadow \$(SANITIZE) -I\$(ROOT)/src $sdl_cflags -MMD -MP
SOURCES := $sources
OBJECTS := \$(SOURCES:%.cpp=obj/%.o)
TARGETS := ${targets[*]/#/fuzz_}

all: \$(TARGETS)

# Objects and binaries follow this file too, so changed flags or a changed
# source list rebuild what they touch.
obj/%.o: \$(ROOT)/%.cpp Makefile
	@mkdir -p \$(dir \$@)
	\$(CXX) \$(CXXFLAGS) -fsanitize=fuzzer-no-link -c \$< -o \$@

obj/tests/fuzz/%.o: \$(ROOT)/tests/fuzz/%.cpp Makefile
	@mkdir -p \$(dir \$@)
	\$(CXX) \$(CXXFLAGS) -Werror -I\$(ROOT)/tests/fuzz -fsanitize=fuzzer-no-link -c \$< -o \$@

fuzz_%: obj/tests/fuzz/fuzz_%.o \$(OBJECTS) Makefile
	\$(CXX) \$(SANITIZE) -fsanitize=fuzzer \$(filter %.o,\$^) -o \$@ $sdl_libs

-include \$(OBJECTS:.o=.d) \$(TARGETS:fuzz_%=obj/tests/fuzz/fuzz_%.d)
MAKE
if ! cmp -s "$out/Makefile.new" "$out/Makefile"; then mv "$out/Makefile.new" "$out/Makefile"; else rm "$out/Makefile.new"; fi
make -C "$out" -s -j"$(nproc)"

failed=0
for target in "${targets[@]}"; do
  corpus=$root/tests/fuzz/corpus/$target
  work=$(mktemp -d "${TMPDIR:-/tmp}/kanvel-fuzz-$target.XXXXXX")
  artifacts=$out/artifacts/$target
  rm -rf "$artifacts"
  mkdir -p "$artifacts"
  # The committed corpus stays as it is; new inputs grow only in the copy.
  cp -- "$corpus"/* "$work"/
  args=(-max_total_time="$seconds" -max_len=300 -timeout=10 -print_final_stats=1
        -close_fd_mask=1 -artifact_prefix="$artifacts/")
  [ -f "$root/tests/fuzz/$target.dict" ] && args+=(-dict="$root/tests/fuzz/$target.dict")
  echo "== fuzz_$target for ${seconds}s on $(ls "$work" | wc -l) seed inputs"
  if ! "$out/fuzz_$target" "${args[@]}" "$work" 2>"$out/fuzz_$target.log"; then
    failed=1
    tail -n 60 "$out/fuzz_$target.log"
    for input in "$artifacts"/*; do
      [ -f "$input" ] || continue
      echo "-- reproducer $input ($(stat -c %s "$input") bytes):"
      od -A d -c "$input" | head -n 20
      echo "   replay: $out/fuzz_$target $input"
      echo "   keep it: cp $input $corpus/"
    done
  else
    grep -E '^(stat::number_of_executed_units|stat::new_units_added|Done)' "$out/fuzz_$target.log" || true
  fi
  rm -rf "$work"
done
exit "$failed"
