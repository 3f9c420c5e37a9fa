#!/usr/bin/env python3
"""Medians and 90th percentiles of a frame statistics file (`tumbler --stats FILE`).

    scripts/stats-summary.py FILE [--from N] [--to N] [--drawing]

--from/--to keep frames N.. (inclusive); --drawing keeps only frames that drew a 3D scene
(instances > 0), which skips the launch screens.
"""
import json
import sys


def percentile(values, p):
    values = sorted(values)
    if not values:
        return 0
    return values[min(len(values) - 1, int(len(values) * p))]


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip())
        return 2
    path, first, last, drawing = argv[1], 0, None, False
    i = 2
    while i < len(argv):
        if argv[i] == "--from":
            first, i = int(argv[i + 1]), i + 2
        elif argv[i] == "--to":
            last, i = int(argv[i + 1]), i + 2
        elif argv[i] == "--drawing":
            drawing, i = True, i + 1
        else:
            print("unknown option " + argv[i])
            return 2
    frames = []
    with open(path) as f:
        for line in f:
            r = json.loads(line)
            if r["frame"] < first or (last is not None and r["frame"] > last):
                continue
            if drawing and r.get("instances", 0) == 0:
                continue
            frames.append(r)
    if not frames:
        print("no frames")
        return 1
    print(f"{len(frames)} frames ({frames[0]['frame']}..{frames[-1]['frame']})")
    keys = ["frameMs", "workMs", "simulationMs", "drawCalls", "transparentDrawCalls", "transparentParts",
            "shadowDrawCalls", "shadowPasses", "postPasses", "uiDrawCalls", "triangles", "instances"]
    keys += ["phasesMs." + k for k in frames[0]["phasesMs"]]
    for k in keys:
        if "." in k:
            a, b = k.split(".")
            values = [r[a][b] for r in frames]
        else:
            values = [r.get(k, 0) for r in frames]
        print(f"  {k:24} median {percentile(values, 0.5):>10.3f}   p90 {percentile(values, 0.9):>10.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
