#!/usr/bin/env python3
"""Writes sexagesimal_cases.txt: angles in radians with their degrees,
minutes and seconds worked out in exact rational arithmetic.

For each angle v (the exact value of the double): t = |v| x 206264.80624709636
+ 0.000005 arc seconds, seconds = t mod 60, minutes and degrees from the
whole minutes. A seconds text (5 and 6 decimals) whose exact value lies
within 1e-9 of a rounding boundary is written as "-", and so is a case whose
t lies within 1e-9 of a whole minute: there the double arithmetic may
rightly round either way.
Run: python3 make_sexagesimal_cases.py > sexagesimal_cases.txt"""
import math
import random
from fractions import Fraction

K = Fraction("206264.80624709636")
SHIFT = Fraction("0.000005")
EPS = Fraction(1, 10**9)


def near_boundary(x, decimals):
    scaled = x * 10**decimals
    frac = scaled - math.floor(scaled)
    return abs(frac - Fraction(1, 2)) * Fraction(1, 10**decimals) < EPS


def text(x, decimals):
    if near_boundary(x, decimals):
        return "-"
    q = Fraction(1, 10**decimals)
    r = math.floor(x / q + Fraction(1, 2)) * q
    return f"{float(r):.{decimals}f}" if r < 1e6 else "-"


def case(v):
    t = abs(Fraction(v)) * K + SHIFT
    whole_minutes = math.floor(t / 60)
    sec = t - 60 * whole_minutes
    if sec < EPS or 60 - sec < EPS:
        return None
    deg, minutes = divmod(whole_minutes, 60)
    sign = "-" if v < 0 else ""
    return f"{v!r} {sign}{deg} {minutes} {text(sec, 5)} {text(sec, 6)}"


def main():
    angles = [-0.5, -0.01, 0.01, 1.0, -1.0, math.pi, -math.pi / 2, 1e-9, -1e-9, -0.008726646259971648]
    rng = random.Random(20261227)
    for _ in range(3000):
        angles.append(rng.uniform(-math.pi, math.pi))
    for _ in range(500):
        angles.append(rng.uniform(-0.0175, 0.0175))  # within a degree of 0
    print("# radians degrees minutes seconds(F9.5) seconds(F10.6); '-' = not checked")
    for v in angles:
        line = case(v)
        if line is not None:
            print(line)


main()
