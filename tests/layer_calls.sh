#!/bin/sh
# Fails when an object of the core uses a function or variable that only a folder above its own
# defines: a call up the layers that no include shows (declared low, defined high). The arguments
# are the core's objects, .../xqcore.dir/FOLDER/FILE.o; others (generated tables) count as shared.
order="platform shared devices chinesetext gamemodel gamelibrary printsetup connection"
for o in "$@"; do
    folder=$(echo "$o" | sed -n 's|.*/xqcore\.dir/\([a-z_]*\)/.*|\1|p')
    nm --defined-only "$o" | awk -v f="${folder:-shared}" '$2 ~ /^[TDBR]$/ { print "D", f, $3 }'
    [ -n "$folder" ] && nm -u "$o" | awk -v f="$folder" -v o="$o" '{ print "U", f, $2, o }'
done | awk -v order="$order" '
    BEGIN { n = split(order, a, " "); for (i = 1; i <= n; i++) rank[a[i]] = i }
    $1 == "D" { if (!($3 in low) || rank[$2] < low[$3]) low[$3] = rank[$2]; next }
    { uses[NR] = $0 }
    END {
        bad = 0
        for (k in uses) {
            split(uses[k], u, " ")
            if ((u[3] in low) && low[u[3]] > rank[u[2]]) { print u[4] ": " u[3]; bad = 1 }
        }
        exit bad
    }' | c++filt | sed 's|^.*/xqcore\.dir/|src/|; s|\.o: | uses |' > "${TMPDIR:-/tmp}/layer_calls.$$"
status=0
if [ -s "${TMPDIR:-/tmp}/layer_calls.$$" ]; then
    echo "Calls that run up the layers (docs/layers.md: make them hooks):"
    sort "${TMPDIR:-/tmp}/layer_calls.$$"
    status=1
else
    echo "Every call of the core runs down the layers."
fi
rm -f "${TMPDIR:-/tmp}/layer_calls.$$"
exit $status
