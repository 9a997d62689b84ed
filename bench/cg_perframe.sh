#!/bin/sh
# Self cost per function and per unit of work from two callgrind files of
# runs of different lengths: (function's Ir in LONG - in SHORT) / UNITS,
# where UNITS is how much more work LONG did. Prints "Ir function (object)"
# lines, heaviest first, from 500 Ir up. Functions are matched by name
# alone: callgrind may credit a libc routine to the loader's copy of it in
# one file and to libc's in the other.
#   sh bench/cg_perframe.sh SHORT.out LONG.out UNITS
set -eu
funcs() {
    callgrind_annotate --inclusive=no --threshold=100 "$1" 2>/dev/null |
        sed -n 's/^ *\([0-9,]*\) ([ 0-9.]*%)  \(.*\)$/\1 \2/p' | grep -v 'PROGRAM TOTALS' |
        awk '{ n = $1; gsub(",", "", n); $1 = n; print }' |
        sed 's/^\([0-9]*\) [^:]*:\(.*\) \[.*\/\([^/]*\)\]$/\1 \2|\3/; s/^\([0-9]*\) [^:( ]*:/\1 /; s/([^()]*[*&][^()]*)//'
}
{ funcs "$1" | sed 's/^/A /'; funcs "$2" | sed 's/^/B /'; } | awk -v units="$3" '
    { side = $1; v = $2; $1 = ""; $2 = ""; sub(/^  */, ""); name = $0; ob = ""
      if (split(name, p, "|") == 2) { name = p[1]; ob = p[2] }
      sub(/'"'"'[0-9]+$/, "", name)   # recursion levels count as one function
      if (side == "A") a[name] += v; else { b[name] += v; if (ob != "") o[name] = ob } }
    END { for (k in b) { d = (b[k] - a[k]) / units
                         if (d >= 500) printf "%.0f %s%s\n", d, k, (k in o) ? " (" o[k] ")" : "" } }' | sort -rn
