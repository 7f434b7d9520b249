#!/bin/sh
# Regenerates plan_dumps_table.txt from gfortran's own editing of the
# matrix files of the networks in gen_plan_dumps.f90. Run from any
# directory; needs gfortran.
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gfortran -O0 -ffree-line-length-none -J "$work" -o "$work/gen" "$here/gen_plan_dumps.f90"
(cd "$work" && ./gen) > "$here/plan_dumps_table.txt"
echo "wrote $here/plan_dumps_table.txt"
