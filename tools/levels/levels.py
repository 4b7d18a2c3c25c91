"""The five runner levels, as make_levels.py reads them.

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

LEVEL_1 = {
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

LEVEL_2 = {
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

LEVEL_3 = {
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

LEVEL_4 = {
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

LEVEL_5 = {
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

LEVELS = [LEVEL_1, LEVEL_2, LEVEL_3, LEVEL_4, LEVEL_5]
for level in LEVELS:
    level.setdefault("enemyKinds", KINDS)
