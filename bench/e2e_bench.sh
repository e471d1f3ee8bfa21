#!/usr/bin/env bash
# Whole-process throughput: runs vorl over a few MB of generated pages with the default
# options, with -i and with -asxhtml, and, where xmllint is installed, xmllint --html --format
# over the same files in the same run. Prints MB/s, peak memory and the ratio.
#
# Usage: bench/e2e_bench.sh [VORL_BINARY] [PAGES] [KIB_PER_PAGE]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
vorl=${1:-$here/../build-bench/vorl}
pages=${2:-200}
kib=${3:-20}
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/make_pages.py" "$work/pages" "$pages" "$kib"
bytes=$(cat "$work"/pages/*.html | wc -c)
mb=$(awk -v b="$bytes" 'BEGIN { printf "%.2f", b / 1048576 }')
echo "input: $pages pages, $mb MB"

# Runs a command once over all pages (both programs take many files), timing the whole
# process with its peak memory; the best of three runs counts.
measure() {
  local label=$1; shift
  local best="" peak=0 line t m
  for _ in 1 2 3; do
    /usr/bin/time -o "$work/t" -f '%e %M' "$@" "$work"/pages/*.html >/dev/null 2>/dev/null || true
    read -r t m < <(tail -n 1 "$work/t")
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; peak=$m; fi
  done
  awk -v l="$label" -v t="$best" -v b="$bytes" -v p="$peak" \
    'BEGIN { if (t <= 0) t = 0.001; printf "%-28s %7.3f s  %8.2f MB/s  peak %7d KB\n", l, t, b / 1048576 / t, p }'
  echo "$best" > "$work/time-$label"
}

measure "vorl (defaults)" "$vorl" -q
measure "vorl -i" "$vorl" -q -i
measure "vorl -asxhtml" "$vorl" -q -asxhtml
if command -v xmllint >/dev/null 2>&1; then
  measure "xmllint --html --format" xmllint --html --format
  awk -v a="$(cat "$work/time-vorl (defaults)")" -v b="$(cat "$work/time-xmllint --html --format")" \
    'BEGIN { if (a <= 0) a = 0.001; printf "throughput ratio (defaults vs xmllint): %.2fx\n", b / a }'
fi
