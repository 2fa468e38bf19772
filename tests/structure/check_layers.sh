#!/usr/bin/env bash
# Checks that includes point downward through the three layers: the libraries
# include neither the program's behaviour nor the application, the behaviour
# includes nothing of the application and no Qt header. Prints every offending
# line and fails if there is one.
set -euo pipefail
src="${1:?usage: check_layers.sh <source root>}"
cd "$src"

failed=0
report() {
    if [ -n "$2" ]; then
        echo "$1:"
        echo "$2"
        failed=1
    fi
}

for library in */; do
    library="${library%/}"
    case "$library" in program | app) continue ;; esac
    report "library $library includes a higher layer" \
        "$(grep -rnE '#include "(program|app)/' "$library" || true)"
done
report "the behaviour layer includes the application" \
    "$(grep -rnE '#include "app/' program || true)"
report "the behaviour layer includes Qt" \
    "$(grep -rnE '#include <Q' program || true)"

if [ "$failed" -eq 0 ]; then
    echo "layers: every include points downward"
fi
exit "$failed"
