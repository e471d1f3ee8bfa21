#!/usr/bin/env bash
# Pathological documents: deep block, inline, table and list nesting, misnested and unclosed
# inline elements (fonts among them), long runs of siblings, a huge text, attribute and
# comment, and an element with very many attributes. Each shape runs at four sizes that
# double, under the default options, -i, -asxhtml and -c; the table gives CPU time, output
# bytes and peak memory at each size and the largest growth from one size to the next.
# A row marked "<" grows by more than 2.2 per doubling somewhere.
#
# Usage: bench/pathological_bench.sh [VORL_BINARY] [SCALE] [SHAPE...]
# SCALE (default 1) multiplies every size; REPEATS (environment, default 3) runs give the
# least CPU time of each cell. The output is only counted; the documents (up to
# about 50 MB each at scale 1) live in a temporary folder for the run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
vorl=${1:-$here/../build-bench/vorl}
scale=${2:-1}
shift $(( $# > 2 ? 2 : $# ))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/pathological.py" "$vorl" "$work" "$scale" "$@"
