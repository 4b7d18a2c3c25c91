#!/usr/bin/env python3
"""Moves each level's pressure knob (spawner delays and waiting spawners' counts, the level's own
enemy health and its titans' health, all scaled together) until balance finds the level inside
its target, and reports what it changed. A level still too easy with pressure at its end has its
gifts knob (the better gates' sums) stepped down, and one still too hard at its start, up; so has a
level whose win rate jumps across its target between two pressures less than 1% apart (a rounded
value in the level file turning there), from the easier of the two.

A round regenerates the level files from levels.py with the knobs, plays the levels still
outside their target with `squadrun balance` (here, or as a Slurm array through
tools/cluster/balance_cluster.sh with --cluster) and moves each one's knob: harder when the
autopilot wins more often than the target asks, easier when less. The knobs go to knobs.json
(or --knobs FILE), which make_levels.py reads; commit it with the level files.

Usage: tune_levels.py [--levels A-B[,C...]] [--target FILE] [--runs N] [--jobs J] [--rounds R]
                      [--exe PATH] [--content DIR] [--knobs FILE] [--history FILE]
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
GAIN = 0.5            # log-pressure change per unit of win-rate gap on a first step (the
                      # later levels lose about 30 points for a pressure 10% higher)
GIFTS_STEP, GIFTS_LOW = 0.15, 0.4  # the gifts knob: a step and its floor (1 = as composed, the most)
CLIFF = 0.01          # in log-pressure: a bracket this narrow that still jumps over the target is a cliff


def load_target(path):
    with open(path) as f:
        doc = json.load(f)
    return {int(t["level"]): (float(t["winRate"]), float(t["tolerance"])) for t in doc["levels"]}, \
        doc.get("skill", "average")


def parse_levels(text):
    """"4-30", "8,10,12-14": the levels named, in order, each once."""
    out = []
    for part in text.split(","):
        a, _, b = part.strip().partition("-")
        if not a.isdigit() or (b and not b.isdigit()) or int(b or a) < int(a):
            sys.exit(f"--levels: expected levels such as 4-30 or 8,10,12-14, got '{text}'")
        out += [n for n in range(int(a), int(b or a) + 1) if n not in out]
    return sorted(out)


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


def next_knob(seen, knob, rate, goal):
    """The next knob from every (log knob, win rate) seen for the level, this one's included:
    between the hardest knob still too easy and the easiest one too hard, by straight
    interpolation of the win rate on log(knob); outside such a bracket, a step from the nearest
    point by the gap (at most x1.35)."""
    lo, hi = bracket(seen, goal)
    if lo and hi and lo[0] < hi[0]:
        x = lo[0] + (hi[0] - lo[0]) * (lo[1] - goal) / (lo[1] - hi[1])
    else:
        base = lo if rate > goal and lo else hi if hi else (math.log(knob), rate)
        x = base[0] + max(-0.3, min(0.3, GAIN * (base[1] - goal) / 100))
    return min(HIGH, max(LOW, round(math.exp(x), 3)))


def bracket(seen, goal):
    """The hardest knob seen too easy and the easiest seen too hard, as (log knob, rate), or None."""
    lo = max((p for p in seen if p[1] > goal), default=None)
    hi = min((p for p in seen if p[1] < goal), default=None)
    return lo, hi


def cliff(seen, goal, tol):
    """The easier side's knob when the win rate jumps over the whole tolerance within CLIFF, else None."""
    lo, hi = bracket(seen, goal)
    if lo and hi and 0 < hi[0] - lo[0] < CLIFF and lo[1] > goal + tol and hi[1] < goal - tol:
        return round(math.exp(lo[0]), 3)
    return None


class History:
    """Every win rate measured, kept in a file (when given) so that a later run goes on from them:
    only those of the same number of runs and the same gifts count for a level's next step."""

    def __init__(self, path, runs):
        self.path, self.runs, self.rows = path, runs, []
        if path and os.path.exists(path):
            with open(path) as f:
                self.rows = json.load(f)

    def seen(self, level, gifts):
        return [(math.log(r["pressure"]), r["rate"]) for r in self.rows
                if r["level"] == level and r["runs"] == self.runs and r["gifts"] == gifts]

    def add(self, level, pressure, gifts, rate):
        self.rows.append({"level": level, "runs": self.runs, "pressure": pressure, "gifts": gifts, "rate": rate})
        if self.path:
            with open(self.path, "w") as f:
                json.dump(self.rows, f, indent=0)
                f.write("\n")


def write_knobs(path, pressure, gifts):
    with open(path, "w") as f:
        json.dump({name: {str(k): v for k, v in sorted(knob.items())}
                   for name, knob in (("pressure", pressure), ("gifts", gifts)) if knob or name == "pressure"},
                  f, indent=1)
        f.write("\n")


def next_gifts(gifts, knob, rate, goal, tol):
    """Pressure at its end and the level still outside: a step of the gates' gifts, else None."""
    if rate > goal + tol and knob >= HIGH and gifts > GIFTS_LOW:
        return round(max(GIFTS_LOW, gifts - GIFTS_STEP), 3)
    if rate < goal - tol and knob <= LOW and gifts < 1:
        return round(min(1.0, gifts + GIFTS_STEP), 3)
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--levels", default=f"1-{levels.COUNT}", help="levels to tune: A-B, or a list such as 8,10,12-14")
    ap.add_argument("--target", default=os.path.join(REPO, "content", "balance-target.json"))
    ap.add_argument("--runs", type=int, default=60)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--rounds", type=int, default=4)
    ap.add_argument("--exe", default=os.path.join(REPO, "build", "release", "squadrun"))
    ap.add_argument("--content", default=os.path.join(REPO, "content"),
                    help="the content folder whose level files are rewritten (default the repo's)")
    ap.add_argument("--knobs", default=levels.KNOBS_FILE)
    ap.add_argument("--history", help="keep every win rate measured in FILE and go on from those already there "
                                      "(start a new file after a change to the generator)")
    ap.add_argument("--cluster", action="store_true", help="play through tools/cluster/balance_cluster.sh")
    ap.add_argument("--shards", type=int, default=8)
    ap.add_argument("--cluster-option", action="append", default=[],
                    help="passed to balance_cluster.sh before the balance options, e.g. --cluster-option=--cpus=4")
    args = ap.parse_args()
    span = parse_levels(args.levels)
    target, skill = load_target(args.target)
    missing = [n for n in span if n not in target]
    if missing:
        sys.exit(f"the target has no level {missing[0]}")
    args.exe = os.path.abspath(args.exe)
    content = os.path.abspath(args.content)
    loaded = levels.load_knobs(args.knobs)
    knobs, gifts = loaded["pressure"], loaded["gifts"]
    start, start_gifts = dict(knobs), dict(gifts)
    record, last = History(args.history, args.runs), {}
    work = tempfile.mkdtemp(prefix="squadrun-tune-")
    try:
        wanted = set(span)
        for rnd in range(1, args.rounds + 1):
            write_knobs(args.knobs, knobs, gifts)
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
                      + (f", gifts {gifts[n]:g}" if n in gifts else "") + (" inside" if inside else ""), flush=True)
                given = gifts.get(n, 1.0)
                record.add(n, knob, given, rate)
                if not inside:
                    seen = record.seen(n, given)
                    new = next_knob(seen, knob, rate, goal)
                    step = next_gifts(given, knob, rate, goal, tol) if new == knob else None
                    edge = cliff(seen, goal, tol)
                    if step is None and edge is not None and given > GIFTS_LOW:
                        # No pressure lands inside: from the easier side, fewer gifts.
                        step, knobs[n] = round(max(GIFTS_LOW, given - GIFTS_STEP), 3), edge
                    if step is not None:
                        gifts[n] = step  # the history of other gifts no longer counts
                        moved.add(n)
                    elif new != knob:
                        knobs[n] = new
                        moved.add(n)
            wanted = moved
            if not wanted:
                break
        if wanted:  # the last moves are written but not yet measured
            write_knobs(args.knobs, knobs, gifts)
            regenerate(content, args.knobs)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("| level | pressure before | pressure after | gifts before | gifts after | last win rate | target |")
    print("|---|---|---|---|---|---|---|")
    for n in span:
        goal, tol = target[n]
        print(f"| {n} | {start.get(n, 1.0):g} | {knobs.get(n, 1.0):g} | {start_gifts.get(n, 1.0):g} | "
              f"{gifts.get(n, 1.0):g} | {last.get(n, float('nan')):.1f}% | {goal:g} +- {tol:g} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
