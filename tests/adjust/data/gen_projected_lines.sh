#!/bin/sh
# Regenerates projected_lines.txt with PROJ's command-line tools: for the
# points of a small network in each of three projected systems, the
# geographic coordinates on the system's own ellipsoid (cs2cs -I, no datum
# shift), the meridian convergence at the point (proj -V, degrees, grid
# north clockwise from true north) and, for every ordered pair of points, the
# geodetic azimuth of the line (geod -I, degrees). Needs proj-bin.
set -e
here=$(cd "$(dirname "$0")" && pwd)
out="$here/projected_lines.txt"
: > "$out"

system() {
    code=$1
    ellps=$2
    proj=$3
    shift 3
    echo "system $code" >> "$out"
    names=""
    for p in "$@"; do
        name=${p%%:*}
        en=${p#*:}
        e=${en%%,*}
        n=${en#*,}
        ll=$(echo "$e $n" | cs2cs -I -f %.12f +proj=longlat +ellps=$ellps +to $proj)
        lon=$(echo "$ll" | awk '{print $1}')
        lat=$(echo "$ll" | awk '{print $2}')
        gamma=$(echo "$lon $lat" | proj -V $proj 2>/dev/null | sed -n 's/^Convergence.*\[ *\([-0-9.]*\) *\].*/\1/p')
        echo "point $name $e $n $lat $lon $gamma" >> "$out"
        eval "lat_$name=$lat; lon_$name=$lon"
        names="$names $name"
    done
    for s in $names; do
        for t in $names; do
            [ "$s" = "$t" ] && continue
            eval "la1=\$lat_$s; lo1=\$lon_$s; la2=\$lat_$t; lo2=\$lon_$t"
            az=$(echo "$la1 $lo1 $la2 $lo2" | geod -I -f %.12f +ellps=$ellps | awk '{print $1}')
            echo "line $s $t $az" >> "$out"
        done
    done
}

# DHDN / Gauss-Krueger zone 3 (EPSG:31467) without its datum shift.
system D3 bessel "+proj=tmerc +lat_0=0 +lon_0=9 +k=1 +x_0=3500000 +y_0=0 +ellps=bessel" \
    A:3540000,5500000 B:3542500,5500800 C:3540900,5502600 P:3541300,5501100 Q:3542200,5502000
# RGF93 / Lambert-93 (EPSG:2154).
system RGF93 GRS80 "+proj=lcc +lat_0=46.5 +lon_0=3 +lat_1=49 +lat_2=44 +x_0=700000 +y_0=6600000 +ellps=GRS80" \
    A:850000,6700000 B:852500,6700800 C:850900,6702600 P:851300,6701100 Q:852200,6702000
# CH1903 / LV03 (EPSG:21781) without its datum shift.
system CH bessel "+proj=somerc +lat_0=46.9524055555556 +lon_0=7.43958333333333 +k_0=1 +x_0=600000 +y_0=200000 +ellps=bessel" \
    A:640000,210000 B:642500,210800 C:640900,212600 P:641300,211100 Q:642200,212000
echo "wrote $out"
