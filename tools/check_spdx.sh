#!/usr/bin/env bash
# Lists the tracked source files whose first lines do not name the licence with an SPDX line
# ("SPDX-License-Identifier: GPL-3.0-or-later"); exits 1 if there is any. Pictures, fuzz
# corpora, test data and the licence text itself carry none. Run by the tests. Usage: tools/check_spdx.sh
set -euo pipefail
cd "$(dirname "$0")/.."
expected="SPDX-License-Identifier: GPL-3.0-or-later"
missing=0
while IFS= read -r file; do
    case $file in
    # The Debian changelog and copyright file have formats of their own; the latter names the
    # licence anyway.
    app/install/debian/*) continue ;;
    *.cpp | *.h | *.cmake | CMakeLists.txt | */CMakeLists.txt | *.sh | *.py | *.js | *.html | *.css | \
        *.in | *.desktop | *.rules | app/install/completion/*) ;;
    *) continue ;;
    esac
    if ! head -n 5 "$file" | grep -qF "$expected"; then
        echo "$file"
        missing=$((missing + 1))
    fi
done < <(git ls-files)
if [ $missing -gt 0 ]; then
    echo "$missing file(s) without \"$expected\" in their first 5 lines" >&2
    exit 1
fi
echo "every source file names its licence"
