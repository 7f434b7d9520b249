#!/bin/sh
# Regenerates height_graphics_records.txt with gfortran.
set -e
cd "$(dirname "$0")"
gfortran -O0 -o /tmp/gen_height_graphics gen_height_graphics.f90
/tmp/gen_height_graphics
rm -f /tmp/gen_height_graphics
