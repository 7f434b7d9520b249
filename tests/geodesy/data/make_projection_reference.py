#!/usr/bin/env python3
"""Writes the reference tables of the projection tests.

projection_reference.txt: forward and inverse projections computed by PROJ's
cs2cs, each system on its own ellipsoid (the table's a and e2), so that no
datum shift enters.

tmerc_series_reference.txt: the Gauss-Krueger series of the transverse
Mercator projection evaluated with 40 significant digits (mpmath), at points
more than 3.5 degrees from the central meridian, where the series departs from
the exact projection by design.

Run from anywhere: python3 tests/geodesy/data/make_projection_reference.py
"""

import math
import os
import re
import shutil
import subprocess

import mpmath

HERE = os.path.dirname(os.path.abspath(__file__))

BESSEL = "+a=6377397.155 +es=0.006674372231"
BESSEL_HR = "+a=6377397.155 +es=0.006674372097"
KRASSOWSKY = "+a=6378245 +es=0.006693422"
INTERNATIONAL = "+a=6378388 +es=0.006722670022316715"
CLARKE = "+a=6378249.2 +es=0.006803488"
GRS80 = "+a=6378137 +es=0.006694380023"

PARIS = "2.337229166666667"  # 2 deg 20 min 14.025 s east of Greenwich


def swiss(x0, y0):
    return ("+proj=somerc +lat_0=46.95240555555556 +lon_0=7.439583333333333 +k_0=1 "
            f"+x_0={x0} +y_0={y0} {BESSEL}")


def tmerc(lon0, k, x0, ellps, lat0=0, y0=0):
    return f"+proj=tmerc +lat_0={lat0} +lon_0={lon0} +k={k} +x_0={x0} +y_0={y0} {ellps}"


def lcc1(lat0, k, x0, y0):
    return (f"+proj=lcc +lat_1={lat0} +lat_0={lat0} +lon_0={PARIS} +k_0={k} "
            f"+x_0={x0} +y_0={y0} {CLARKE}")


def lcc2(lat0, lat1, lat2, x0, y0):
    return (f"+proj=lcc +lat_0={lat0} +lat_1={lat1} +lat_2={lat2} +lon_0=3 "
            f"+x_0={x0} +y_0={y0} {GRS80}")


def utm(zone, south=False):
    return f"+proj=utm +zone={zone}{' +south' if south else ''} {GRS80}"


# Points as dd.mmss texts (exact sexagesimal values).
SWISS_LATS = ["46", "46.301550", "46.570866", "47.2", "48"]
SWISS_LONS = ["6", "7.26225", "8.3012345", "9.45", "11"]
GERMAN_LATS = ["48", "50.1530", "52.3", "54.074512", "56"]
FRENCH_LONS = ["-5", "-4.3012", "0", "2.2014025", "6", "9"]


def offsets(cm_dms):
    """Longitudes at the central meridian and up to 3.5 degrees either side."""
    cm = dms_value(cm_dms)
    out = []
    for delta in ["0", "1.131450", "-2.45", "3.3", "-3.3"]:
        out.append(deg_to_dms_text(cm + dms_value(delta)))
    return out


def dms_value(text):
    """Decimal degrees (mpmath) of an exact dd.mmss text."""
    neg = text.startswith("-")
    t = text.lstrip("-")
    if "." in t:
        d, frac = t.split(".")
    else:
        d, frac = t, ""
    frac = frac + "0000"
    minutes = int(frac[:2])
    sec_text = frac[2:]  # ss followed by the decimals of the seconds
    seconds = mpmath.mpf(sec_text[:2] + "." + sec_text[2:]) if sec_text else mpmath.mpf(0)
    v = mpmath.mpf(int(d)) + mpmath.mpf(minutes) / 60 + seconds / 3600
    return -v if neg else v


def deg_to_dms_text(v):
    """A dd.mmss text for decimal degrees given as a whole number of 0.01 s."""
    neg = v < 0
    v = abs(v)
    total = int(mpmath.nint(v * 360000))  # hundredths of a second
    d, rem = divmod(total, 360000)
    m, rem = divmod(rem, 6000)
    s, hs = divmod(rem, 100)
    text = f"{d}.{m:02d}{s:02d}{hs:02d}".rstrip("0").rstrip(".")
    return ("-" if neg and text != "0" else "") + text


def cs2cs_text(dms_text, positive, negative):
    v = dms_value(dms_text)
    hem = negative if v < 0 else positive
    t = dms_text.lstrip("-")
    d, _, frac = t.partition(".")
    frac = frac + "0000"
    sec = frac[2:4] + ("." + frac[4:] if len(frac) > 4 else "")
    return f"{d}d{frac[:2]}'{sec}\"{hem}"


SYSTEMS = []  # (code, proj string, latitudes, longitudes)


def add(code, proj, lats, lons):
    SYSTEMS.append((code, proj, lats, lons))


def build_systems():
    add("CH", swiss(600000, 200000), SWISS_LATS, SWISS_LONS)
    add("LV95", swiss(2600000, 1200000), SWISS_LATS, SWISS_LONS)
    for zone in range(2, 7):
        add(f"D{zone}", tmerc(3 * zone, 1, zone * 1000000 + 500000, BESSEL), GERMAN_LATS,
            offsets(str(3 * zone)))
    add("AL", tmerc(21, 1, 4500000, KRASSOWSKY), ["39", "40.3", "41.1520", "43"], offsets("21"))
    for zone in range(5, 8):
        add(f"HR{zone}", tmerc(3 * zone, 0.9999, zone * 1000000 + 500000, BESSEL_HR),
            ["40", "42.3", "45.4815", "47"], offsets(str(3 * zone)))
    add("LUX", tmerc("6.166666666666667", 1, 80000, INTERNATIONAL, lat0="49.83333333333334",
                     y0=100000),
        ["49", "49.3", "49.50", "50.1012", "51"], ["5", "5.4530", "6.10", "6.3015", "7"])
    french = ["42.3", "44.06", "46.48", "48.3", "51"]
    add("F1", lcc1(49.5, 0.999877341, 600000, 200000), french, FRENCH_LONS)
    add("F2", lcc1(46.8, 0.99987742, 600000, 200000), french, FRENCH_LONS)
    add("F2E", lcc1(46.8, 0.99987742, 600000, 2200000), french, FRENCH_LONS)
    add("F3", lcc1(44.1, 0.999877499, 600000, 200000), french, FRENCH_LONS)
    add("F4", lcc1(42.165, 0.99994471, 234.358, 185861.369), ["41", "41.3", "42.0954", "43"],
        ["8.3", "8.5512", "9.1", "9.3"])
    add("RGF93", lcc2(46.5, 49, 44, 700000, 6600000), french, FRENCH_LONS)
    for nn in range(42, 51):
        add(f"CC{nn}", lcc2(nn, nn - 0.75, nn + 0.75, 1700000, (nn - 41) * 1000000 + 200000),
            [str(nn - 2), f"{nn - 1}.1545", str(nn), f"{nn}.4012", str(nn + 2)], FRENCH_LONS)
    add("UTM32", utm(32), ["0.3", "20", "45.3030", "60", "79.3"], offsets("9"))
    add("UTM33", utm(33), ["1", "47.1012", "70"], offsets("15"))
    add("UTM32S", utm(32, True), ["-0.3", "-30", "-60.1530", "-79.3"], offsets("9"))
    add("UTM5", utm(5), ["19.3", "55", "70.3"], offsets("-153"))
    add("UTM1", utm(1), ["10", "64.3"], offsets("-177"))
    add("UTM60S", utm(60, True), ["-10", "-45.3"], offsets("177"))


def run_cs2cs(proj, lines, inverse):
    geo = proj.split("+proj=")[1].split(" ", 1)[1]
    ellps = " ".join(w for w in geo.split() if w.startswith("+a=") or w.startswith("+es="))
    cmd = ["cs2cs", "-f", "%.12f" if inverse else "%.6f"]
    if inverse:
        cmd.append("-I")
    cmd += ["+proj=longlat"] + ellps.split() + ["+to"] + proj.split()
    out = subprocess.run(cmd, input="\n".join(lines) + "\n", capture_output=True, text=True,
                         check=True).stdout
    return [line.split() for line in out.strip().splitlines()]


def write_cs2cs_table():
    version = subprocess.run(["cs2cs"], capture_output=True, text=True).stderr.splitlines()[0]
    rows = []
    rows.append("# Projections by PROJ cs2cs on each system's own ellipsoid (no datum shift).")
    rows.append(f"# Generated by make_projection_reference.py with {version.strip()}.")
    rows.append("# proj CODE PROJ-STRING")
    rows.append("# fwd CODE LATITUDE LONGITUDE NORTHING EASTING   (dd.mmss in, metres out)")
    rows.append("# inv CODE NORTHING EASTING LATITUDE LONGITUDE   (metres in, degrees out)")
    for code, proj, lats, lons in SYSTEMS:
        rows.append(f"proj {code} {proj}")
        points = [(lat, lon) for lat in lats for lon in lons]
        inputs = [f"{cs2cs_text(lon, 'E', 'W')} {cs2cs_text(lat, 'N', 'S')}" for lat, lon in points]
        grid = run_cs2cs(proj, inputs, inverse=False)
        for (lat, lon), out in zip(points, grid):
            rows.append(f"fwd {code} {lat} {lon} {out[1]} {out[0]}")
        # Inverse: grid points rounded to 100 m near each forward point.
        inv_in = []
        for out in grid[:: max(1, len(grid) // 6)]:
            e = round(float(out[0]) / 100.0) * 100.0 + 37.25
            n = round(float(out[1]) / 100.0) * 100.0 - 12.5
            inv_in.append((n, e))
        geo = run_cs2cs(proj, [f"{e:.4f} {n:.4f}" for n, e in inv_in], inverse=True)
        for (n, e), out in zip(inv_in, geo):
            rows.append(f"inv {code} {n:.4f} {e:.4f} {out[1]} {out[0]}")
    with open(os.path.join(HERE, "projection_reference.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


# The Gauss-Krueger series as the transverse Mercator projection of the
# coordinate-system table evaluates it, in 40 digits.
def gauss_krueger(a, e2, k0, cm_deg, fn, fe, lat_dms, lon_dms):
    mp = mpmath
    phi = mp.radians(dms_value(lat_dms))
    l = mp.radians(dms_value(lon_dms)) - mp.radians(cm_deg)
    ep2 = e2 / (1 - e2)
    t = mp.tan(phi)
    c = mp.cos(phi)
    eta2 = ep2 * c * c
    n = a * mp.sqrt(1 + ep2) / mp.sqrt(1 + eta2)
    A = 1 + e2 * 3 / 4 + e2**2 * 45 / 64 + e2**3 * 175 / 256 + e2**4 * 11025 / 16384
    B = e2 * 3 / 4 + e2**2 * 15 / 16 + e2**3 * 525 / 512 + e2**4 * 2205 / 2048
    C = e2**2 * 15 / 64 + e2**3 * 105 / 256 + e2**4 * 2205 / 4096
    D = e2**3 * 35 / 512 + e2**4 * 315 / 2048
    arc = a * (1 - e2) * (A * phi - B / 2 * mp.sin(2 * phi) + C / 4 * mp.sin(4 * phi)
                          - D / 6 * mp.sin(6 * phi))
    lc = l * c
    t2 = t * t
    north = fn + k0 * (arc + n * t * (lc**2 / 2 + lc**4 / 24 * (5 - t2 + 9 * eta2 + 4 * eta2**2)
                                      + lc**6 / 720 * (61 - 58 * t2 + t2**2 + 270 * eta2
                                                       - 330 * t2 * eta2)))
    east = fe + k0 * n * (lc + lc**3 / 6 * (1 - t2 + eta2)
                          + lc**5 / 120 * (5 - 18 * t2 + t2**2 + 14 * eta2 - 58 * t2 * eta2))
    conv = mp.degrees(t * (lc + lc**3 / 3 * (1 + 3 * eta2 + 2 * eta2**2)
                           + lc**5 / 15 * (2 - t2 + 15 * eta2 - 15 * eta2 * t2)
                           + lc**7 / 315 * (17 - 26 * t2 + 12 * t2**2)))
    return north, east, conv


def write_series_table():
    mpmath.mp.dps = 40
    mpf = mpmath.mpf
    bessel = (mpf("6377397.155"), mpf("0.006674372231"))
    grs80 = (mpf("6378137"), mpf("0.006694380023"))
    cases = [
        ("D2", bessel, 1, 6, 0, 2500000, ["48", "52.3", "56"], ["10", "12.3015", "18.3"]),
        ("D4", bessel, 1, 12, 0, 4500000, ["48", "56"], ["6", "7.5", "17", "18.3"]),
        ("D6", bessel, 1, 18, 0, 6500000, ["48", "53.1", "56"], ["6", "9.2", "14.2"]),
        ("UTM32", grs80, mpf("0.9996"), 9, 0, 500000, ["10", "47", "75"], ["3", "14", "16.3"]),
        ("UTM5", grs80, mpf("0.9996"), -153, 0, 500000, ["30"], ["-148", "-159.3"]),
    ]
    rows = ["# The transverse Mercator series of the coordinate-system table, evaluated with",
            "# 40 significant digits by make_projection_reference.py (mpmath), at points more",
            "# than 3.5 degrees from the central meridian.",
            "# CODE LATITUDE LONGITUDE NORTHING EASTING CONVERGENCE (dd.mmss in; m, degrees out)"]
    for code, (a, e2), k0, cm, fn, fe, lats, lons in cases:
        for lat in lats:
            for lon in lons:
                n, e, g = gauss_krueger(a, e2, mpf(k0), mpf(cm), fn, fe, lat, lon)
                rows.append(f"{code} {lat} {lon} {mpmath.nstr(n, 20, min_fixed=0, max_fixed=30)} "
                            f"{mpmath.nstr(e, 20, min_fixed=0, max_fixed=30)} "
                            f"{mpmath.nstr(g, 20, min_fixed=-30, max_fixed=30)}")
    with open(os.path.join(HERE, "tmerc_series_reference.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


# The registry's definitions (PROJ's projinfo, by EPSG code) of the systems
# typed above, where the registry has one.
EPSG = {"CH": 21781, "LV95": 2056, "D2": 31466, "D3": 31467, "D4": 31468, "D5": 31469,
        "AL": 2462, "HR5": 31275, "HR6": 31276, "HR7": 31277, "LUX": 2169, "F1": 27561,
        "F2": 27562, "F2E": 27572, "F3": 27563, "F4": 27564, "RGF93": 2154,
        **{f"CC{nn}": 3900 + nn for nn in range(42, 51)},
        **{f"UTM{zone}": 25800 + zone for zone in (32, 33)}}

# Differences that the table keeps (its value stands): (code prefix, key) ->
# what the registry says.
KNOWN = {
    ("", "es"): "e2 rounded or cut by the table (Bessel, Krassowsky, Clarke IGN), "
                "or the Croatian rows' own e2",
    ("F", "lon_0"): "Paris 2 20'14.025\" against the registry's 2.5969213 grad",
}

REGISTRY_NAMES = {
    "lat_0": ["Latitude of natural origin", "Latitude of false origin", "Latitude of projection centre"],
    "lon_0": ["Longitude of natural origin", "Longitude of false origin", "Longitude of projection centre"],
    "k": ["Scale factor at natural origin", "Scale factor on initial line"],
    "x_0": ["False easting", "Easting at false origin", "Easting at projection centre"],
    "y_0": ["False northing", "Northing at false origin", "Northing at projection centre"],
    "lat_1": ["Latitude of 1st standard parallel"],
    "lat_2": ["Latitude of 2nd standard parallel"],
}


def registry(code):
    """The registry's parameters of EPSG:code, angles in degrees east of Greenwich."""
    wkt = subprocess.run(["projinfo", f"EPSG:{code}", "-o", "WKT2:2019", "-q", "--single-line"],
                         capture_output=True, text=True, check=True).stdout
    out = {}
    m = re.search(r'ELLIPSOID\["[^"]*",([-0-9.eE+]+),([-0-9.eE+]+)', wkt)
    f = 1 / float(m.group(2))
    out["a"], out["es"] = float(m.group(1)), 2 * f - f * f
    m = re.search(r'PRIMEM\["[^"]*",([-0-9.eE+]+),ANGLEUNIT\["[^"]*",([-0-9.eE+]+)', wkt)
    pm = float(m.group(1)) * float(m.group(2)) * 180 / math.pi
    for m in re.finditer(r'PARAMETER\["([^"]*)",([-0-9.eE+]+),(\w+)\["[^"]*",([-0-9.eE+]+)', wkt):
        name, value, kind, factor = m.groups()
        v = float(value) * (float(factor) * 180 / math.pi if kind == "ANGLEUNIT" else 1)
        for key, names in REGISTRY_NAMES.items():
            if name in names:
                out[key] = v + (pm if key == "lon_0" else 0)
    return out


def typed(proj):
    """The parameters of a proj string as typed, UTM zones spelled out."""
    words = dict(w[1:].split("=", 1) for w in proj.split() if "=" in w)
    out = {k: float(v) for k, v in words.items() if k in REGISTRY_NAMES or k in ("a", "es")}
    if "k_0" in words:
        out["k"] = float(words["k_0"])
    if words.get("proj") == "utm":
        zone = int(words["zone"])
        out.update(lat_0=0.0, lon_0=6.0 * zone - 183, k=0.9996, x_0=500000.0,
                   y_0=10000000.0 if "+south" in proj else 0.0)
    if words.get("proj") == "somerc":
        out.update(k=float(words["k_0"]))
    out.setdefault("lat_0", 0.0)
    if "lat_2" in out:  # the registry names the parallels by latitude
        out["lat_1"], out["lat_2"] = sorted((out["lat_1"], out["lat_2"]))
    return out


def check_registry():
    """Compares the typed parameters with the registry's; stops on a difference
    that is not known, and prints the known ones."""
    if shutil.which("projinfo") is None:
        print("projinfo is not installed: the registry check is skipped")
        return
    tolerance = {"a": 1e-6, "es": 2e-13, "x_0": 1e-6, "y_0": 1e-6, "k": 1e-12}
    unexpected = []
    for code, proj, _, _ in SYSTEMS:
        if code not in EPSG:
            continue
        mine, reg = typed(proj), registry(EPSG[code])
        if "lat_2" in reg:
            reg["lat_1"], reg["lat_2"] = sorted((reg["lat_1"], reg["lat_2"]))
        for key, value in reg.items():
            if key not in mine:
                unexpected.append(f"{code}: {key} not typed")
                continue
            diff = abs(mine[key] - value)
            if diff <= tolerance.get(key, 1e-11):
                continue
            known = [w for (prefix, k), w in KNOWN.items() if k == key and code.startswith(prefix)]
            line = f"{code} (EPSG:{EPSG[code]}) {key}: typed {mine[key]!r}, registry {value!r}"
            if known:
                print(f"differs from the registry, kept: {line} ({known[0]})")
            else:
                unexpected.append(line)
    if unexpected:
        raise SystemExit("differs from the registry:\n  " + "\n  ".join(unexpected))


if __name__ == "__main__":
    mpmath.mp.dps = 40
    build_systems()
    check_registry()
    write_cs2cs_table()
    write_series_table()
