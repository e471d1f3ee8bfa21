#!/usr/bin/env bash
# Whole-process throughput: runs vorl over a few MB of generated pages with the default
# options, with -i and with -asxhtml, and, where xmllint is installed, xmllint --html --format
# over the same files in the same run. Prints MB/s, peak memory and the ratio.
#
# Usage: bench/e2e_bench.sh [VORL_BINARY] [PAGES] [KIB_PER_PAGE] [ROUNDS]
# The programs take turns, ROUNDS times (default 7), and the best round of each counts.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
vorl=${1:-$here/../build-bench/vorl}
pages=${2:-200}
kib=${3:-20}
rounds=${4:-7}
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/make_pages.py" "$work/pages" "$pages" "$kib"
bytes=$(cat "$work"/pages/*.html | wc -c)
mb=$(awk -v b="$bytes" 'BEGIN { printf "%.2f", b / 1048576 }')
echo "input: $pages pages, $mb MB"

ls "$work"/pages/*.html > "$work/files"
commands=("vorl (defaults)=$vorl -q" "vorl -i=$vorl -q -i" "vorl -asxhtml=$vorl -q -asxhtml")
if command -v xmllint >/dev/null 2>&1; then
  commands+=("xmllint --html --format=xmllint --html --format")
fi
python3 "$here/time_runs.py" "$rounds" "$work/files" -- "${commands[@]}"
