#!/usr/bin/env python3
"""Moves each level's pressure knob (spawner delays and waiting spawners' counts, the level's own
enemy health and its titans' health, all scaled together) until balance finds the level inside
its target, and reports what it changed.

A round regenerates the level files from levels.py with the knobs, plays the levels still
outside their target with `squadrun balance` (here, or as a Slurm array through
tools/cluster/balance_cluster.sh with --cluster) and moves each one's knob: harder when the
autopilot wins more often than the target asks, easier when less. The knobs go to knobs.json
(or --knobs FILE), which make_levels.py reads; commit it with the level files.

Usage: tune_levels.py [--levels A-B] [--target FILE] [--runs N] [--jobs J] [--rounds R]
                      [--exe PATH] [--content DIR] [--knobs FILE]
                      [--cluster --shards N [--cluster-option ...]]
"""
import argparse
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
import levels  # noqa: E402

LOW, HIGH = 0.3, 3.0  # the knob's range
GAIN = 1.5            # log-pressure change per unit of win-rate gap on a first step


def load_target(path):
    with open(path) as f:
        doc = json.load(f)
    return {int(t["level"]): (float(t["winRate"]), float(t["tolerance"])) for t in doc["levels"]}, \
        doc.get("skill", "average")


def regenerate(content, knobs_path):
    out = os.path.join(content, "scenes")
    r = subprocess.run([sys.executable, os.path.join(HERE, "make_levels.py"), "--out", out, "--knobs", knobs_path],
                       capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit("make_levels.py failed:\n" + r.stdout + r.stderr)


def play(args, content, wanted, skill, work):
    """Win rate in percent per level, from one balance per run of consecutive wanted levels."""
    rates, group = {}, []
    for n in sorted(wanted) + [None]:
        if group and (n is None or n != group[-1] + 1):
            rates.update(play_span(args, content, group[0], group[-1], skill, work))
            group = []
        if n is not None:
            group.append(n)
    return rates


def play_span(args, content, first, last, skill, work):
    options = ["--levels", f"{first}-{last}", "--runs", str(args.runs), "--skill", skill]
    if args.cluster:
        results = tempfile.mkdtemp(prefix="tune-", dir=work)
        cmd = [os.path.join(REPO, "tools", "cluster", "balance_cluster.sh"), "--shards", str(args.shards),
               "--results", results, "--exe", args.exe, "--content", content] + args.cluster_option + \
              ["--"] + options
        table = os.path.join(results, "balance.json")
    else:
        table = os.path.join(work, "balance.json")
        cmd = [args.exe, "balance"] + options + ["--jobs", str(args.jobs), "--content", content, "--json", table]
    r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    if r.returncode != 0 or not os.path.exists(table):
        sys.exit(f"balance failed ({' '.join(cmd)}):\n{r.stdout}")
    with open(table) as f:
        doc = json.load(f)
    return {l["level"]: 100.0 * l["winRate"] for l in doc["levels"]}


def next_knob(level, knob, rate, goal, history):
    """The next knob from every (knob, win rate) seen for the level: between the hardest knob
    still too easy and the easiest one too hard, by straight interpolation of the win rate on
    log(knob); outside such a bracket, a step from the nearest point by the gap (at most x1.35)."""
    seen = history.setdefault(level, [])
    seen.append((math.log(knob), rate))
    easy = [p for p in seen if p[1] > goal]  # the autopilot won too often: more pressure
    hard = [p for p in seen if p[1] < goal]
    lo = max(easy, default=None)
    hi = min(hard, default=None)
    if lo and hi and lo[0] < hi[0]:
        x = lo[0] + (hi[0] - lo[0]) * (lo[1] - goal) / (lo[1] - hi[1])
    else:
        base = lo if rate > goal and lo else hi if hi else (math.log(knob), rate)
        x = base[0] + max(-0.3, min(0.3, GAIN * (base[1] - goal) / 100))
    return min(HIGH, max(LOW, round(math.exp(x), 3)))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--levels", default=f"1-{levels.COUNT}")
    ap.add_argument("--target", default=os.path.join(REPO, "content", "balance-target.json"))
    ap.add_argument("--runs", type=int, default=60)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--rounds", type=int, default=4)
    ap.add_argument("--exe", default=os.path.join(REPO, "build", "release", "squadrun"))
    ap.add_argument("--content", default=os.path.join(REPO, "content"),
                    help="the content folder whose level files are rewritten (default the repo's)")
    ap.add_argument("--knobs", default=levels.KNOBS_FILE)
    ap.add_argument("--cluster", action="store_true", help="play through tools/cluster/balance_cluster.sh")
    ap.add_argument("--shards", type=int, default=8)
    ap.add_argument("--cluster-option", action="append", default=[],
                    help="passed to balance_cluster.sh before the balance options, e.g. --cluster-option=--cpus=4")
    args = ap.parse_args()
    a, _, b = args.levels.partition("-")
    span = range(int(a), int(b or a) + 1)
    target, skill = load_target(args.target)
    missing = [n for n in span if n not in target]
    if missing:
        sys.exit(f"the target has no level {missing[0]}")
    args.exe = os.path.abspath(args.exe)
    content = os.path.abspath(args.content)
    knobs = levels.load_knobs(args.knobs)
    start = dict(knobs)
    history, last = {}, {}
    work = tempfile.mkdtemp(prefix="squadrun-tune-")
    try:
        wanted = set(span)
        for rnd in range(1, args.rounds + 1):
            with open(args.knobs, "w") as f:
                json.dump({"pressure": {str(k): v for k, v in sorted(knobs.items())}}, f, indent=1)
                f.write("\n")
            regenerate(content, args.knobs)
            rates = play(args, content, wanted, skill, work)
            moved = set()
            for n in sorted(wanted):
                goal, tol = target[n]
                rate = rates[n]
                last[n] = rate
                knob = knobs.get(n, 1.0)
                inside = abs(rate - goal) <= tol
                print(f"round {rnd}: level {n}: won {rate:.1f}% (target {goal:g} +- {tol:g}), pressure {knob:g}"
                      + (" inside" if inside else ""), flush=True)
                if not inside:
                    new = next_knob(n, knob, rate, goal, history)
                    if new != knob:
                        knobs[n] = new
                        moved.add(n)
            wanted = moved
            if not wanted:
                break
        if wanted:  # the last moves are written but not yet measured
            with open(args.knobs, "w") as f:
                json.dump({"pressure": {str(k): v for k, v in sorted(knobs.items())}}, f, indent=1)
                f.write("\n")
            regenerate(content, args.knobs)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("| level | pressure before | pressure after | last win rate | target |")
    print("|---|---|---|---|---|")
    for n in span:
        goal, tol = target[n]
        print(f"| {n} | {start.get(n, 1.0):g} | {knobs.get(n, 1.0):g} | "
              f"{last.get(n, float('nan')):.1f}% | {goal:g} +- {tol:g} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
