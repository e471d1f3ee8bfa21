#!/usr/bin/env bash
# Real documentation pages (Sphinx, javadoc, gtk-doc's DocBook, makeinfo output from
# Debian's documentation packages), vorl side by side with xmllint --html --format: the
# five largest pages, 1,600 pages in one process, and one process per page.
#
# Usage: bench/real_pages.sh [VORL_BINARY] [ROUNDS] [FOLDER...]
# FOLDER defaults to /usr/share/doc; bench/install_real_pages.sh installs the packages.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
vorl=${1:-$here/../build-bench/vorl}
rounds=${2:-3}
shift $(( $# > 2 ? 2 : $# ))
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)"; exit 1; }
[ $# -gt 0 ] || set -- /usr/share/doc
python3 "$here/real_pages.py" "$vorl" "$rounds" "$@"
