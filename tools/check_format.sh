#!/usr/bin/env bash
# Fails, naming each file, when a C++ source of the tree is not as clang-format would write it.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
while IFS= read -r file; do
  if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
    echo "not formatted: $file (run: clang-format -i $file)"
    status=1
  fi
done < <(git ls-files '*.cpp' '*.hpp' 2>/dev/null || find src tests bench \( -name '*.cpp' -o -name '*.hpp' \))
exit $status
