#!/bin/sh
# Regenerates format_table.txt from gfortran's own editing of the cases in
# gen_format_table.f90. Run from any directory; needs gfortran.
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# -J: the module file (cases.mod) goes to the temporary folder, not the source tree
gfortran -O0 -ffree-line-length-none -J "$work" -o "$work/gen" "$here/gen_format_table.f90"
(cd "$work" && ./gen) > "$here/format_table.txt"
echo "wrote $here/format_table.txt"
