"""Independent side of the sensor-chart tests.

files DIR [all]   writes gateway sensor files into DIR: a plain sensor, a
                  switch, the power meter with two "Name:" blocks and, for the
                  COP chart, the outdoor and flow sensors; with "all" every
                  other sensor file of the table too (short, valid files)
expect DIR OUT    the layer files the loader must write for the plain, the
                  switch and the power sensor, from Python's csv reading of
                  the files (little-endian 13-byte records)
localdate         seconds of the first of every month 2018-2030 at UTC+1
cop               COP table over a grid of flow and outdoor temperatures
copmean DIR       the COP curve's point count and mean from DIR's Layer5.TMP
                  and Layer9.TMP
"""
import calendar
import csv
import os
import random
import struct
import sys
import time

import numpy as np

ORIGIN = 1278885600
START = 1535756400
SCALE = np.float32(43200)

OTHER_FILES = [
    "Temp2_St2Bad.txt", "Temp3_St2Aussen.txt", "Temp4_St1Toilette.txt", "Temp6_Kueche.txt",
    "Temp7_St0Heizung.txt", "Temp8_St1Bad.txt", "LFeucht3_St2Aussen.TXT", "LFeucht5_St1Aussen.TXT",
    "LFeucht12.txt", "LFeucht10.txt", "LFeucht13.txt", "Temp10.txt", "Temp11.txt", "Temp12_St2AZ.txt",
    "Temp13.txt", "Temp14.txt", "Temp15.txt", "Temp16.txt", "Schalter_3.txt", "Schalter_6.TXT",
    "WP_Nr3.txt", "Schalter11_AWA.txt", "Temp17.txt", "Temp18.txt", "Temp19.txt", "LFeucht17.txt",
    "LFeucht18.txt", "LFeucht19.txt",
]


def data_line(t, value, extra=""):
    g = time.gmtime(t)
    return "%d;%02d.%02d.%04d;%02d:%02d:%02d;a;b;c;d;e;%s%s" % (
        t, g.tm_mday, g.tm_mon, g.tm_year, g.tm_hour, g.tm_min, g.tm_sec, value, extra)


def decimal(v, comma):
    s = "%.2f" % v
    return s.replace(".", ",") if comma else s


def write_sensor(path, blocks, crlf=True):
    eol = "\r\n" if crlf else "\n"
    with open(path, "w", encoding="cp1252", newline="") as f:
        for name, lines in blocks:
            f.write("Name: %s Ger\u00e4t 1%s" % (name, eol))
            for line in lines:
                f.write(line + eol)


def samples(rng, t0, n, step, centre, spread, comma_every=3):
    out = []
    for k in range(n):
        t = t0 + k * step
        v = centre + spread * np.sin(k / 7.0) + rng.uniform(-0.3, 0.3)
        out.append(data_line(t, decimal(v, k % comma_every == 0)))
    return out


def damaged_lines():
    # Lines the loader skips or reads as value 0: short, before the data
    # start, a time that is no number, no value field, 30 fields.
    return [
        "1;2;3;4",
        data_line(1500000000, "12,5"),
        "abc;01.01.2020;00:00:00;a;b;c;d;e;3,5",
        "1700000000;no value field here",
        data_line(1700000300, "7,25", ";x" * 21),
        data_line(1700000600, "n/a"),
    ]


def write_files(folder, everything):
    rng = random.Random(20261216)
    t0 = 1761951600  # 2025-10-31 23:00 UTC
    plain = samples(rng, t0, 540, 7200, 21.0, 2.0)
    plain[10:10] = damaged_lines()
    write_sensor(os.path.join(folder, "Temp1_St2DurchgZi.txt"), [("T01_St2_DurchgZi", plain)])
    switch = [data_line(t0 + k * 7200, str((k // 5) % 2 * 100 + 2000)) for k in range(300)]
    write_sensor(os.path.join(folder, "Schalter_2.txt"), [("S02_Fr_St2_Bad", switch)], crlf=False)
    power = [
        ("Wirkleistung", samples(rng, t0, 200, 300, 1500.0, 900.0)),
        ("Wirkleistung", samples(rng, t0 + 200 * 300, 200, 300, 800.0, 500.0)),
    ]
    write_sensor(os.path.join(folder, "Wirkleistung.txt"), power)
    outdoor = samples(rng, t0 + 3600, 540, 7200, 3.0, 6.0)
    write_sensor(os.path.join(folder, "Temp5_St1Aussen.txt"), [("T05_St1_HofWP", outdoor)])
    flow = samples(rng, t0, 1080, 3600, 44.0, 10.0)
    write_sensor(os.path.join(folder, "Vorlauftemperatur.txt"), [("T09_Vorlauf", flow)])
    if everything:
        for k, name in enumerate(OTHER_FILES):
            write_sensor(os.path.join(folder, name), [("X", samples(rng, t0, 60, 64800, 10.0 + k, 3.0))])


def read_lines(path):
    with open(path, encoding="cp1252", newline="") as f:
        text = f.read()
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return [l[:-1] if l.endswith("\r") else l for l in lines]


def number_int(s):
    s = s.strip(" ")
    body = s[1:] if s[:1] in "+-" else s
    if not body.isdigit():
        return 0
    v = int(s)
    return v if -2**31 <= v < 2**31 else 0


def number_float(s):
    s = s.replace(",", ".").lstrip(" ")
    try:
        if not s or s.lower().lstrip("+-").startswith(("n", "i")):
            raise ValueError
        v = float(s)
    except ValueError:
        return 0.0
    return v if np.isfinite(np.float32(v)) else 0.0


def samples_of(path):
    """(time, value) of every line the loader takes, None for "Name:"."""
    out = []
    for line in read_lines(path):
        if line.startswith("Name:"):
            out.append(None)
            continue
        if len(line) <= 20:
            continue
        fields = next(csv.reader([line], delimiter=";", quoting=csv.QUOTE_NONE))
        t = number_int(fields[0])
        if t < START:
            continue
        out.append((t, number_float(fields[8]) if len(fields) >= 9 else 0.0))
    return out


def x_of(t):
    return np.float32(np.float32(t - ORIGIN) / SCALE)


def records(points):
    b = b""
    for k, (x, y) in enumerate(points):
        b += struct.pack("<Bfff", 11 if k == 0 else 10, x, y, 0.0)
    return b


def expect(folder, out):
    take = [s for s in samples_of(os.path.join(folder, "Temp1_St2DurchgZi.txt")) if s]
    with open(os.path.join(out, "Layer1.exp"), "wb") as f:
        f.write(records([(x_of(t), np.float32(v)) for t, v in take]))
    take = [s for s in samples_of(os.path.join(folder, "Schalter_2.txt")) if s]
    with open(os.path.join(out, "Layer27.exp"), "wb") as f:
        f.write(records([(x_of(t), np.float32(v / 100 - 20)) for t, v in take]))
    kw, kwh, total = [], [], 0.0
    for s in samples_of(os.path.join(folder, "Wirkleistung.txt")):
        if s is None:
            total = 0.0
            continue
        value = s[1] / 1000
        total += value / 12
        kw.append((x_of(s[0]), np.float32(value)))
        kwh.append((x_of(s[0]), np.float32(total)))
    with open(os.path.join(out, "Layer35.exp"), "wb") as f:
        f.write(records(kw))
    with open(os.path.join(out, "Layer36.exp"), "wb") as f:
        f.write(records(kwh))


TABLE = np.array([
    [9.82, 9.92, 10.0, 10.1, 10.1, 4.41, 4.67, 4.96, 5.5, 5.87],
    [10.9, 10.9, 11, 11.1, 11.2, 4.9, 4.91, 5.32, 5.96, 6.32],
    [11.7, 11.8, 11.9, 12.1, 12.1, 5.1, 5.22, 5.63, 6.41, 6.83],
    [11.8, 11.8, 12, 12.2, 12.2, 4.83, 4.97, 5.41, 6.22, 6.64],
    [11.8, 11.8, 11.9, 12.1, 12.2, 4.5, 4.66, 5.09, 5.87, 6.29],
    [14, 14, 14, 14, 14, 4.07, 4.23, 4.66, 5.42, 5.65],
    [14, 14, 14, 14, 14, 3.72, 3.91, 4.34, 5.09, 5.47],
    [14, 14, 14, 14, 14, 3.55, 3.73, 4.16, 4.96, 5.27],
], dtype=np.float32).astype(np.float64)
OUTDOOR = [-20, -15, -7, -2, 2, 7, 12, 15]
FLOW = [45, 55, 65, 75, 80]


def step(u, d, hi, lo):
    return hi + (hi - lo) / d * u


def cop_at(f, t):
    if f < 36:
        return 0.0, 0.0
    bounds = [(12, 7), (7, 6), (2, 5), (-2, 4), (-7, 3), (-15, 2)]
    up = next((r for b, r in bounds if t > b), 1)
    lo = up - 1
    row = step(t - OUTDOOR[up], OUTDOOR[up] - OUTDOOR[lo], TABLE[up], TABLE[lo])
    cu = 1 if f < 55 else 2 if f < 65 else 3 if f < 75 else 4
    cl = cu - 1
    d, u = FLOW[cu] - FLOW[cl], f - FLOW[cu]
    heat = step(u, d, row[cu], row[cl])
    inp = step(u, d, row[5 + cu], row[5 + cl])
    return inp, (heat / inp if inp > 0 else 0.0)


def cop_grid():
    for f in list(np.arange(30, 92, 0.5)) + [35.9, 36.0, 55.0]:
        for t in list(np.arange(-30, 70, 0.5)) + [12.0, 12.01, -15.0, 7.0]:
            inp, cop = cop_at(float(f), float(t))
            print("%r %r %r %r" % (float(f), float(t), float(inp), float(cop)))


def layer(path):
    rec = np.dtype([("kind", "u1"), ("x", "<f4"), ("y", "<f4"), ("v", "<f4")])
    with open(path, "rb") as f:
        data = f.read()
    return np.frombuffer(data[: len(data) // 13 * 13], dtype=rec)


def cop_mean(folder):
    outdoor, flow = layer(os.path.join(folder, "Layer5.TMP")), layer(os.path.join(folder, "Layer9.TMP"))
    index, total, count = 0, 0.0, 0
    for r in flow:
        if len(outdoor) == 0:
            break
        while index + 1 < len(outdoor) and outdoor[index + 1]["x"] <= r["x"]:
            index += 1
        inp, cop = cop_at(float(r["y"]), float(outdoor[index]["y"]))
        if cop > 0:
            total += cop
            count += 1
    print(count, "%.6f" % (total / count if count else 0.0))


def main():
    cmd = sys.argv[1]
    if cmd == "files":
        write_files(sys.argv[2], len(sys.argv) > 3 and sys.argv[3] == "all")
    elif cmd == "expect":
        expect(sys.argv[2], sys.argv[3])
    elif cmd == "localdate":
        for y in range(2018, 2031):
            for m in range(1, 13):
                print(y, m, calendar.timegm((y, m, 1, 0, 0, 0)) - 3600)
    elif cmd == "cop":
        cop_grid()
    elif cmd == "copmean":
        cop_mean(sys.argv[2])


if __name__ == "__main__":
    main()
