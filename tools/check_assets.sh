#!/bin/sh
# Regenerates the assets in a scratch directory and fails if they differ from assets/.
#
# Usage: tools/check_assets.sh [REPO_ROOT]   (default: the directory above this script)
# PYTHON may name the interpreter; it needs fontTools (Debian: python3-fonttools).

set -u

root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
python=${PYTHON:-/usr/bin/python3}
[ -x "$python" ] || python=python3

if [ ! -f "$root/tools/gen_assets.py" ]; then
    echo "check_assets: $root does not look like the repository root" >&2
    exit 2
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kanvel-assets.XXXXXX") || exit 2
trap 'rm -rf "$scratch"' EXIT
trap 'exit 130' INT TERM

if ! PYTHONDONTWRITEBYTECODE=1 "$python" "$root/tools/gen_assets.py" "$scratch"; then
    echo "check_assets: the generator failed" >&2
    exit 1
fi

status=0
count=0
for fresh in "$scratch"/*; do
    name=$(basename "$fresh")
    count=$((count + 1))
    if [ ! -f "$root/assets/$name" ]; then
        echo "missing: assets/$name"
        status=1
    elif ! cmp -s "$fresh" "$root/assets/$name"; then
        echo "differs: assets/$name"
        status=1
    fi
done

if [ "$status" -eq 0 ]; then
    echo "check_assets: all $count generated assets match assets/"
else
    echo "check_assets: regenerate with: /usr/bin/python3 tools/gen_assets.py assets" >&2
fi
exit "$status"
