"""The runner levels, as make_levels.py reads them: thirty levels in six blocks of five, each
block bringing in one idea (taught on its first level, tested at its fifth) on top of the blocks
before it. A level is made of straights taken from a library (the straights below, as first
written for five hand-made levels), keeping only the kinds of object its block has brought in so
far, with the enemies' pressure growing through the block. LEVELS at the end is the list that
make_levels.py builds; knobs.json (written by tune_levels.py) scales each level's pressure and,
where pressure alone cannot land a level on its target, its gates' gifts.


Each straight: its length and the things on it as (kind, distance along the straight, ...):
  ("gates", d, (action, factor), (action, factor))  left and right gate of a row
  ("hostage", d, side)        ("gun", d, kind[, ammo])     ("rate", d[, fire-rate factor])
  ("shield", d)               ("trap", d, side)            ("bumper", d[, speed, seconds])
  ("speed", d, speed)         ("bomb", d)                  ("piano", d)
  ("parkour", d, "slide" | "bigjump" | "vault" | "jogjump")
  ("static", d, limit, [min, max] delay[, enemy tags])     a spawner waiting for the squad
  ("invasion", d, limit, [min, max] delay[, enemy tags])   two spawners that burst when passed
  ("cue", d)    ("playerturn", d[, angle])    ("decor", d, "spinner" | "slider" | "turner" | "crate")
"spawn" tunes the spawners of the straight's dynamic spawn point (level default or per straight).
"finish": where the line stands on the last straight, titans as (past the line, side, health), and
"chase": the speed of the enemies that a target zone past the line sets chasing the squad there.
"""

GRUNT = ["Grunt"]

# Tougher kinds for the later levels, made from the shared grunt.
KINDS = {
    "Brute": {"from": "Grunt", "override": {"Normal_Enemy.maxHealth": 5, "Normal_Enemy.enemySpeed": 2.6,
                                            "Normal_Enemy.chaseSpeed": 2.6, "Body/SkinnedMeshRenderer.materials":
                                            [[0.55, 0.05, 0.05, 1], [0.55, 0.05, 0.05, 1]]}},
    "Runner": {"from": "Grunt", "override": {"Normal_Enemy.maxHealth": 2, "Normal_Enemy.enemySpeed": 4.2,
                                             "Normal_Enemy.chaseSpeed": 4.2, "Body/SkinnedMeshRenderer.materials":
                                             [[1, 0.5, 0.1, 1], [1, 0.5, 0.1, 1]]}},
}

_SOURCE_1 = {
    "level": 1,
    "enemyPools": [("Grunt", 90)],
    "spawn": {"enemies": GRUNT, "delay": [2, 3], "min": 1.6, "max": 5, "perFriend": 2},
    "straights": [
        {"length": 45, "side": -1, "items": [
            ("gates", 6, ("Sum", 4), ("Subtract", 2)),
            ("hostage", 12),
            ("parkour", 16, "slide"),
            ("gun", 20, "Uzi"),
            ("gates", 26, ("Multiple", 2), ("Subtract", 3)),
            ("bumper", 9),
            ("hostage", 35),
            ("decor", 38, "spinner"),
        ]},
        {"length": 45, "side": 1, "items": [
            ("gates", 5, ("Sum", 5), ("Divide", 2)),
            ("rate", 11),
            ("invasion", 15, 3, [0.3, 0.5]),
            ("trap", 21, "far"),
            ("bomb", 25),
            ("gates", 32, ("Sum", 6), ("Subtract", 4)),
            ("parkour", 38, "vault"),
            ("decor", 20, "slider"),
        ]},
        {"length": 40, "side": -1, "items": [
            ("shield", 5),
            ("hostage", 9),
            ("static", 13, 4, [0.5, 0.7]),
            ("gates", 20, ("Sum", 6), ("Subtract", 5)),
            ("piano", 25),
            ("decor", 12, "crate"),
        ]},
    ],
    "finish": {"at": 34, "titans": [(16, -1.5, 30)]},
}

_SOURCE_2 = {
    "level": 2,
    "enemyPools": [("Grunt", 90), ("Runner", 60), ("Brute", 30)],
    "spawn": {"enemies": ["Grunt", "Grunt", "Runner"], "delay": [1.8, 2.6], "min": 1.2, "max": 5, "perFriend": 2, "spawners": 3},
    "straights": [
        {"length": 50, "side": 1, "items": [
            ("gates", 6, ("Sum", 3), ("Subtract", 2)),
            ("hostage", 12),
            ("parkour", 17, "jogjump"),
            ("invasion", 15, 6, [0.3, 0.5], ["Grunt", "Runner", "Brute"]),
            ("rate", 21),
            ("gates", 28, ("Sum", 3), ("Subtract", 3)),
            ("trap", 32, "inner"),
            ("piano", 33),
            ("hostage", 40),
            ("cue", 44),
            ("decor", 24, "turner"),
        ]},
        {"length": 50, "side": -1, "items": [
            ("gates", 5, ("Sum", 4), ("Divide", 2)),
            ("invasion", 12, 6, [0.3, 0.5], ["Grunt", "Runner"]),
            ("speed", 18, 3.5),
            ("trap", 22, "far"),
            ("hostage", 24),
            ("bumper", 10),
            ("gates", 36, ("Sum", 5), ("Subtract", 3)),
            ("parkour", 43, "bigjump"),
            ("decor", 30, "spinner"),
        ]},
        {"length": 45, "side": 1, "items": [
            ("gates", 5, ("Multiple", 2), ("Sum", 4)),
            ("static", 11, 5, [0.5, 0.7], ["Grunt", "Runner"]),
            ("trap", 16, "inner"),
            ("hostage", 18),
            ("gates", 25, ("Sum", 4), ("Subtract", 6)),
            ("decor", 14, "slider"),
        ]},
    ],
    "finish": {"at": 38, "titans": [(15, -1.5, 35), (19, 1.5, 35)]},
}

_SOURCE_3 = {
    "level": 3,
    "enemyPools": [("Grunt", 90), ("Runner", 60), ("Brute", 60)],
    "spawn": {"enemies": ["Grunt", "Grunt", "Runner", "Brute"], "delay": [1.6, 2.4], "min": 1.15, "max": 5,
              "perFriend": 2, "spawners": 3},
    "straights": [
        {"length": 45, "side": -1, "items": [
            ("gates", 6, ("Sum", 3), ("Subtract", 1)),
            ("hostage", 12),
            ("rate", 17),
            ("gates", 26, ("Sum", 3), ("Divide", 2)),
            ("trap", 30, "inner"),
            ("parkour", 32, "slide"),
            ("bumper", 9),
            ("hostage", 39),
            ("decor", 20, "crate"),
        ]},
        {"length": 50, "side": 1, "items": [
            ("gates", 5, ("Sum", 3), ("Subtract", 4)),
            ("invasion", 12, 6, [0.3, 0.5], ["Grunt", "Runner"]),
            ("hostage", 20),
            ("bomb", 24),
            ("playerturn", 29, 15),
            ("gates", 34, ("Sum", 4), ("Divide", 2)),
            ("trap", 38, "inner"),
            ("parkour", 42, "vault"),
            ("decor", 12, "turner"),
        ]},
        {"length": 45, "side": -1, "items": [
            ("shield", 5),
            ("gates", 11, ("Multiple", 2), ("Sum", 3)),
            ("static", 15, 5, [0.5, 0.7], ["Grunt", "Brute"]),
            ("trap", 19, "far"),
            ("hostage", 22),
            ("piano", 28),
            ("parkour", 36, "jogjump"),
            ("decor", 30, "spinner"),
        ]},
        {"length": 45, "side": 1, "items": [
            ("gates", 5, ("Sum", 4), ("Subtract", 5)),
            ("invasion", 11, 6, [0.3, 0.5], ["Grunt", "Runner", "Brute"]),
            ("hostage", 16),
            ("trap", 20, "inner"),
            ("gates", 26, ("Sum", 3), ("Divide", 2)),
            ("decor", 20, "slider"),
        ]},
    ],
    "finish": {"at": 36, "titans": [(14, -1.5, 45), (18, 1.5, 45)], "chase": 2.6},
}

_SOURCE_4 = {
    "level": 4,
    "enemyPools": [("Grunt", 90), ("Runner", 80), ("Brute", 90)],
    "spawn": {"enemies": ["Grunt", "Runner", "Brute", "Brute"], "delay": [1.5, 2.3], "min": 1.0, "max": 5, "perFriend": 2, "spawners": 4},
    "straights": [
        {"length": 55, "side": 1, "items": [
            ("gates", 6, ("Sum", 3), ("Subtract", 2)),
            ("hostage", 12),
            ("parkour", 16, "bigjump"),
            ("gates", 26, ("Sum", 2), ("Divide", 2)),
            ("trap", 30, "inner"),
            ("speed", 30, 3.8),
            ("shield", 34),
            ("hostage", 40),
            ("cue", 46),
            ("decor", 20, "spinner"),
        ]},
        {"length": 50, "side": -1, "items": [
            ("gates", 5, ("Sum", 3), ("Subtract", 3)),
            ("invasion", 12, 7, [0.3, 0.5], ["Grunt", "Runner", "Brute"]),
            ("trap", 16, "inner"),
            ("hostage", 20),
            ("piano", 24),
            ("gates", 34, ("Sum", 3), ("Subtract", 5)),
            ("parkour", 41, "slide"),
            ("decor", 28, "crate"),
        ]},
        {"length": 50, "side": 1, "items": [
            ("rate", 5),
            ("static", 10, 6, [0.5, 0.7], ["Grunt", "Brute"]),
            ("gates", 16, ("Sum", 3), ("Divide", 2)),
            ("trap", 20, "inner"),
            ("hostage", 22),
            ("bumper", 12),
            ("gates", 34, ("Multiple", 2), ("Sum", 4)),
            ("parkour", 41, "vault"),
            ("decor", 24, "turner"),
        ]},
        {"length": 50, "side": -1, "items": [
            ("gates", 5, ("Sum", 3), ("Subtract", 6)),
            ("invasion", 11, 7, [0.3, 0.5], ["Grunt", "Runner", "Brute"]),
            ("hostage", 17),
            ("trap", 20, "inner"),
            ("gates", 30, ("Sum", 2), ("Divide", 2)),
            ("decor", 18, "slider"),
        ]},
    ],
    "finish": {"at": 40, "titans": [(13, -2, 55), (17, 1.5, 55), (21, 0, 55)], "chase": 3.0},
}

_SOURCE_5 = {
    "level": 5,
    "enemyPools": [("Grunt", 90), ("Runner", 80), ("Brute", 120)],
    "spawn": {"enemies": ["Grunt", "Runner", "Brute", "Brute"], "delay": [1.4, 2.2], "min": 0.9, "max": 5,
              "perFriend": 2, "spawners": 4},
    "straights": [
        {"length": 55, "side": -1, "items": [
            ("gates", 6, ("Sum", 3), ("Subtract", 3)),
            ("hostage", 12),
            ("parkour", 16, "vault"),
            ("gates", 26, ("Sum", 2), ("Divide", 2)),
            ("trap", 30, "inner"),
            ("shield", 31),
            ("bomb", 35),
            ("hostage", 42),
            ("decor", 22, "slider"),
        ]},
        {"length": 50, "side": 1, "items": [
            ("gates", 5, ("Sum", 2), ("Subtract", 4)),
            ("invasion", 11, 6, [0.3, 0.5], ["Grunt", "Runner", "Brute"]),
            ("speed", 15, 4.0),
            ("trap", 17, "inner"),
            ("hostage", 21),
            ("gates", 33, ("Sum", 2), ("Subtract", 6)),
            ("trap", 37, "inner"),
            ("parkour", 41, "jogjump"),
            ("decor", 26, "turner"),
        ]},
        {"length": 50, "side": -1, "items": [
            ("gun", 5, "Uzi"),
            ("static", 10, 6, [0.5, 0.7], ["Grunt", "Brute"]),
            ("gates", 16, ("Sum", 3), ("Divide", 2)),
            ("trap", 20, "inner"),
            ("hostage", 23),
            ("gates", 35, ("Sum", 2), ("Subtract", 5)),
            ("parkour", 42, "bigjump"),
            ("decor", 30, "spinner"),
        ]},
        {"length": 50, "side": 1, "items": [
            ("gates", 5, ("Multiple", 2), ("Sum", 3)),
            ("invasion", 11, 7, [0.3, 0.5], ["Grunt", "Runner", "Brute"]),
            ("trap", 15, "inner"),
            ("hostage", 19),
            ("bumper", 9),
            ("gates", 31, ("Sum", 2), ("Divide", 2)),
            ("parkour", 39, "slide"),
            ("decor", 18, "crate"),
        ]},
        {"length": 45, "side": -1, "items": [
            ("gates", 5, ("Sum", 3), ("Subtract", 7)),
            ("static", 9, 6, [0.5, 0.7], ["Brute", "Runner"]),
            ("trap", 14, "inner"),
            ("hostage", 17),
            ("speed", 21, 4.2),
            ("gates", 26, ("Sum", 2), ("Divide", 3)),
            ("decor", 20, "slider"),
        ]},
    ],
    "finish": {"at": 35, "titans": [(12, -2, 65), (16, 1.5, 65), (20, 0, 65)], "chase": 3.4},
}

# ---------------------------------------------------------------------------------------------
# The thirty levels.

import json as _json
import os as _os

SOURCES = [_SOURCE_1, _SOURCE_2, _SOURCE_3, _SOURCE_4, _SOURCE_5]
LIBRARY = [s for src in SOURCES for s in src["straights"]]  # 19 straights

# The blocks: the idea each brings in (by the item kinds it adds), in order.
BLOCKS = [
    {"name": "Gates, hostages and corners both ways", "adds": {"gates", "hostage", "gun", "rate", "shield",
                                                              "static", "invasion", "cue", "decor"}},
    {"name": "Traps and bumpers", "adds": {"trap", "bumper"}},
    {"name": "Parkour and speed zones", "adds": {"parkour", "speed"}},
    {"name": "Bombs and the piano", "adds": {"bomb", "piano"}},
    {"name": "Titans, and strikes that pay off", "adds": {"titans"}},
    {"name": "Movers and player turns", "adds": {"playerturn", "mover"}},
]

# Straights per level at each step of a block, and their length.
STEP_STRAIGHTS = [3, 3, 4, 4, 5]
STEP_LENGTH = [50, 52, 48, 50, 47]
FINISH_AT = 34  # the finish line's distance along the last straight
GUARD = 60  # the guard titan's health: more than a squad of one can stop, little for a squad
GUNS = ["Uzi", "Rifle", "Uzi", "Bazooka", "Rifle"]
# The straights a level may open on: each source's first, made for a squad of one.
OPENINGS = [0, 3, 6, 10, 14]
DECOR = ["spinner", "slider", "turner", "crate"]

KNOBS_FILE = _os.path.join(_os.path.dirname(_os.path.abspath(__file__)), "knobs.json")


def load_knobs(path=KNOBS_FILE):
    """Per level, the tuner's knobs (1 = as composed): {"pressure": {7: 1.15, ...}, "gifts": {4: 0.85}}."""
    try:
        with open(path) as f:
            doc = _json.load(f)
    except FileNotFoundError:
        doc = {}
    return {name: {int(k): float(v) for k, v in doc.get(name, {}).items()} for name in ("pressure", "gifts")}


def allowed_kinds(block):
    out = set()
    for b in BLOCKS[:block + 1]:
        out |= b["adds"]
    return out


def hardness(block, step):
    """0 for the first level, rising through each block; a block's first level sits below the
    last block's peak."""
    return min(1.0, 0.13 * block + 0.09 * step)


def spawn_tuning(h, pressure):
    delay = (2.6 - 1.3 * h) / pressure
    kinds = (["Grunt"] if h < 0.15 else ["Grunt", "Grunt", "Runner"] if h < 0.35 else
             ["Grunt", "Grunt", "Runner", "Brute"] if h < 0.6 else ["Grunt", "Runner", "Brute", "Brute"])
    return {"enemies": kinds, "delay": [round(delay, 2), round(delay + 0.8, 2)],
            "min": round(max(0.5, (1.7 - 0.9 * h) / pressure), 2), "max": 5,
            "perFriend": round((2 + h) * pressure, 2),
            "spawners": 2 + round(2 * h)}


# The first straight's share of the level's hardness where a level asks for another than half:
# block 1's peak tests the opening as well (with an easy opening, the pressure that brought it to
# its target made its run take a median 102 s, over the 100 s a level may take).
OPENING_HARDNESS = {5: 1.0}


def opening_spawn(n, h, pressure):
    """The first straight's spawner: a squad of one to a handful meets it, so it keeps half the
    level's hardness and none of the tuner's extra pressure (a late level used to be lost there,
    before its first fight was a fight)."""
    return spawn_tuning(OPENING_HARDNESS.get(n, 0.5) * h, min(1.0, pressure))


def scaled_kinds(pressure):
    out = {}
    for name, kind in KINDS.items():
        ov = dict(kind["override"])
        ov["Normal_Enemy.maxHealth"] = round(ov["Normal_Enemy.maxHealth"] * pressure, 2)
        out[name] = {"from": kind["from"], "override": ov}
    return out


def _after(gate, n):
    action, f = gate
    # As the game counts it: the leader is not multiplied.
    return {"Sum": n + f, "Multiple": n + (n - 1) * (f - 1), "Divide": n // f, "Subtract": n - f}[action]


def settle_gates(items, n, gifts=1.0):
    """Walks the straight's rows in order with a squad of n: a multiplier once the squad is big
    becomes a plain sum (the squad stays a size the fights were tuned for), and a row whose better
    gate is not better for the squad that meets it (with or without the target just before it, as
    the autopilot may turn early) is swapped, its tempting gate then standing on the far side.
    The pressure knob leaves the gates alone: a gift is a whole number, and a knob that shrank it
    made the win rate jump where a rounding turned, too steep a step for the tuner to settle on.
    The gifts knob scales the better gates' sums instead; the tuner moves it only where pressure
    cannot land the level inside (at the end of its range, or where the win rate jumps over the
    target). Returns the items and the squad after them."""
    out = []
    prev = n

    def beats(b, w, counts):
        return all(_after(b, c) > _after(w, c) for c in counts)

    for it in sorted(items, key=lambda it: it[1]):
        if it[0] == "gates":
            better, worse = it[2], it[3]
            if gifts != 1 and better[0] == "Sum":
                better = ("Sum", max(1, round(better[1] * gifts)))
            if better[0] == "Multiple" and n > 10:
                better = ("Sum", 4)
            if worse[0] == "Multiple" and n > 10:
                worse = ("Sum", 2)
            counts = set(range(max(1, min(n, prev) - 2), max(n, prev) + 3))  # a margin for the plan's count
            if not beats(better, worse, counts):
                if beats(worse, better, counts):
                    better, worse = worse, better
                else:
                    better = ("Sum", max(_after(worse, c) - c for c in counts) + 1)
            it = ("gates", it[1], better, worse)
            prev, n = n, max(1, _after(better, n))
        elif it[0] == "hostage":
            prev, n = n, n + 1
        out.append(it)
    return out, n


def straight_items(src, allowed, h, pressure, enemies):
    items = []
    for it in src["items"]:
        kind = it[0]
        if kind not in allowed:
            continue
        if kind in ("static", "invasion"):
            limit = max(1, round(it[2] * (0.6 + 0.6 * h) * pressure))
            tags = [t for t in (it[4] if len(it) > 4 else ["Grunt"]) if t in enemies] or ["Grunt"]
            it = (kind, it[1], limit, it[3], tags)
        items.append(it)
    return items


# The block's idea, placed where a level of the block would otherwise lack it: (straight, item).
IDEA_ITEMS = {
    1: [(0, ("trap", 44, "far")), (1, ("bumper", 8))],
    2: [(0, ("speed", 40, 3.6)), (1, ("parkour", 45, "vault"))],
    3: [(0, ("bomb", 42)), (1, ("piano", 38))],
}


def compose(n, pressure=1.0, gifts=1.0):
    block, step = (n - 1) // 5, (n - 1) % 5
    allowed = allowed_kinds(block)
    h = hardness(block, step)
    spawn = spawn_tuning(h, pressure)
    count, length = STEP_STRAIGHTS[step], STEP_LENGTH[step]
    straights = []
    squad = 1
    for i in range(count):
        src = LIBRARY[OPENINGS[n % len(OPENINGS)] if i == 0 else (n * 7 + i * 5) % len(LIBRARY)]
        # The first straight meets a squad of one: its waiting spawners hold half as many.
        items = straight_items(src, allowed, h * (0.5 if i == 0 else 1), pressure * (0.5 if i == 0 else 1),
                               spawn["enemies"])
        if i == 1 and "gun" in allowed:
            items = [it for it in items if it[0] != "gun"] + [("gun", 3, GUNS[(n + block) % len(GUNS)])]
        if "mover" in allowed and i == count - 2:
            items.append(("mover", 14 + step, 1.0 + 0.2 * step))
        if "playerturn" in allowed and i == 1 and not any(it[0] == "playerturn" for it in items):
            items.append(("playerturn", length - 8, 15 + 3 * step))
        items.append(("decor", 30 + i, DECOR[(n + i) % len(DECOR)]))
        for where, idea in IDEA_ITEMS.get(block, []):
            if where == i and not any(it[0] == idea[0] for it in items):
                items.append(idea)
        items, squad = settle_gates(items, squad, gifts)
        if i == 0:  # just past the first row, in the middle of the lane: the level is steered or lost
            items.append(("trap", 9.5, "centre"))
        if i == count - 1:  # nothing at or past the finish line, where the squad takes cover
            items = [it for it in items if it[1] < FINISH_AT - 4]
        straight = {"length": max(length, src["length"]), "side": src.get("side", 1), "items": items}
        if i == 0:
            straight["spawn"] = opening_spawn(n, h, pressure)
        straights.append(straight)
    # The finish: one guard titan early on, more and tougher ones once titans are the idea.
    if "titans" in allowed:
        health = round((45 + 12 * step) * pressure * (1 + 0.15 * (block - 4)))
        titans = [(12, -2, health), (16, 1.5, health)] + ([(20, 0, health)] if step >= 2 else [])
        finish = {"at": FINISH_AT, "titans": titans, "chase": round(2.6 + 0.2 * step, 2)}
    else:
        finish = {"at": FINISH_AT, "titans": [(16, -1.5, round((GUARD + 40 * h) * pressure))]}
        if h >= 0.3:
            finish["chase"] = round(2.4 + h, 2)
    pools = [("Grunt", 90)] + [(k, 40 + 20 * step) for k in ("Runner", "Brute") if k in spawn["enemies"]]
    # Any tag a spawner names needs its pool, even a kind the straights only borrowed.
    return {"level": n, "block": block + 1, "idea": BLOCKS[block]["name"], "enemyPools": pools,
            "spawn": spawn, "straights": straights, "finish": finish, "enemyKinds": scaled_kinds(pressure)}


COUNT = 30
# Levels whose scene file is their source (edited in the view, say): never generated or tuned.
HAND_MADE = set()


def build_levels(knobs):
    return [compose(n, knobs["pressure"].get(n, 1.0), knobs["gifts"].get(n, 1.0)) for n in range(1, COUNT + 1)]


LEVELS = build_levels(load_knobs())
