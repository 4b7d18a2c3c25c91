#!/usr/bin/env python3
"""Builds the runner levels content/scenes/level-1.json .. level-30.json from the compact
descriptions in levels.py (and the tuner's knobs.json).

A track is a list of straights that alternate between running along +z and along +x: a right
corner ends a +z straight, a left corner ends a +x one, so the track climbs diagonally and never
crosses itself. Everything on a straight is placed by its distance along the straight and its
side offset (positive = to the runner's right).

Usage: make_levels.py [--out DIR]   (default: the repo's content/scenes)
       make_levels.py --check       (fails when a level file differs from what levels.py gives)
       make_levels.py --kinds       (the table of object kinds per level)

A level file in content/scenes that was changed since the generator wrote it (generated.json
keeps what it wrote) is kept, and the run fails naming it: a hand edit is never silently undone.
Levels listed in HAND_MADE (levels.py) are the scene file's own and never generated.
"""
import argparse
import hashlib
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import levels  # noqa: E402

INCLUDES = [
    "templates/runner-managers.json", "templates/runner-ui.json", "templates/rig.json",
    "templates/soldiers.json", "templates/bullets.json", "templates/corner.json",
    "templates/targets.json", "templates/pickups.json", "templates/powers.json",
    "templates/enemies.json", "templates/track.json", "templates/level-pieces.json",
]

GATE_TEMPLATE = {"Sum": "GateSum", "Multiple": "GateMultiple", "Divide": "GateDivide",
                 "Subtract": "GateSubtract"}
GATE_SIGN = {"Sum": "+", "Multiple": "x", "Divide": "/", "Subtract": "-"}
PARKOUR_TEMPLATE = {"slide": "ParkourSlide", "bigjump": "ParkourBigJump", "vault": "ParkourVault",
                    "jogjump": "ParkourJogJump"}
GATE_SIDE = 2.5       # gates stand this far either side of the centre line
HOSTAGE_SIDE = 1.8    # hostages and pickups stand on the side the squad is drawn to
PICKUP_SIDE = 2.0
INNER_TRAP = 0.2      # inner traps: clear of the leader and the first ring, they catch the outer rings
INNER_TRAP_SHIFTED = 0.3
FAR_TRAP = 2.6


def leader_shift(t):
    """The leader's formation point keeps its offset along the world axes whatever the heading:
    half a unit behind the rig on a straight along +z, half a unit to its right along +x."""
    return 0.0 if t.yaw == 0 else 0.5
CORNER_STEP = (3, 3)  # a corner hands the rig on 3 along x and 3 along z from its own spot
SPAWN_AHEAD = 20      # the spawn manager keeps the current point this far ahead
SQUARE_SPACING = 1.2  # the squad's rows in cover

ROAD = [0.32, 0.33, 0.36, 1]
GRASS = [0.28, 0.45, 0.25, 1]
RAIL = [0.92, 0.92, 0.95, 1]
GOOD = [0.2, 0.55, 1, 0.45]
BAD = [1, 0.25, 0.2, 0.45]


def r3(v):
    return [round(float(c), 3) + 0.0 for c in v]


class Straight:
    def __init__(self, index, start, yaw, length):
        self.index = index
        self.start = start  # (x, z)
        self.yaw = yaw      # 0: along +z, 90: along +x
        self.length = length

    @property
    def fwd(self):
        return (0.0, 1.0) if self.yaw == 0 else (1.0, 0.0)

    @property
    def right(self):
        return (1.0, 0.0) if self.yaw == 0 else (0.0, -1.0)

    def at(self, d, lat=0.0, y=0.0):
        f, r = self.fwd, self.right
        return r3([self.start[0] + f[0] * d + r[0] * lat, y, self.start[1] + f[1] * d + r[1] * lat])

    def rot(self, extra=0.0):
        return [0, (self.yaw + extra) % 360, 0]

    @property
    def end(self):
        return self.at(self.length)


class Builder:
    def __init__(self, level):
        self.level = level
        self.objects = []
        self.enemies = []     # children of the Enemies parent
        self.ids = set()
        self.points = []      # dynamic spawn point ids, in track order
        self.statics = []     # static spawn point ids
        self.counter = {}

    def uid(self, base):
        n = self.counter.get(base, 0) + 1
        self.counter[base] = n
        ident = f"{base}{n}"
        assert ident not in self.ids, ident
        self.ids.add(ident)
        return ident

    def add(self, obj):
        self.objects.append(obj)
        return obj

    # ------------------------------------------------------------------ track
    def straights(self):
        out = []
        start = (0.0, 0.0)
        yaw = 0
        for i, s in enumerate(self.level["straights"]):
            st = Straight(i, start, yaw, s["length"])
            out.append(st)
            end = st.end
            start = (end[0] + CORNER_STEP[0], end[2] + CORNER_STEP[1])
            yaw = 90 if yaw == 0 else 0
        return out

    def ground(self, tracks):
        xs, zs = [], []
        for t in tracks:
            for p in (t.at(-12), t.at(t.length + 25)):
                xs += [p[0] - 25, p[0] + 25]
                zs += [p[2] - 25, p[2] + 25]
        cx, cz = (min(xs) + max(xs)) / 2, (min(zs) + max(zs)) / 2
        sx, sz = max(xs) - min(xs), max(zs) - min(zs)
        self.add({"id": "ground", "name": "Ground", "tag": "Floor", "layer": "Ground",
                  "position": r3([cx, -0.55, cz]),
                  "components": [{"type": "BoxCollider", "size": r3([sx, 1, sz])},
                                 {"type": "MeshRenderer", "shape": "Plane", "size": r3([sx, 0, sz]),
                                  "center": [0, 0.5, 0], "color": GRASS}]})

    def road(self, t, last):
        behind = 10 if t.index == 0 else 0
        tail = 14 if last else 6
        length = t.length + behind + tail
        mid = t.at((t.length + tail - behind) / 2, 0, -0.04)
        road_id = self.uid("road")
        self.add({"id": road_id, "name": f"Road {t.index + 1}", "position": mid, "rotation": t.rot(),
                  "components": [{"type": "MeshRenderer", "shape": "Box", "size": r3([8, 0.02, length]),
                                  "color": ROAD}],
                  "children": [
                      {"name": "Rail Left", "position": [-4.4, 0, 0],
                       "components": [{"type": "MeshRenderer", "shape": "Box", "size": r3([0.25, 0.5, length]),
                                       "center": [0, 0.25, 0], "color": RAIL}]},
                      {"name": "Rail Right", "position": [4.4, 0, 0],
                       "components": [{"type": "MeshRenderer", "shape": "Box", "size": r3([0.25, 0.5, length]),
                                       "center": [0, 0.25, 0], "color": RAIL}]}]})
        for d in range(8, int(t.length), 16):
            for side in (-5.5, 5.5):
                self.add({"template": "LevelLamp", "id": self.uid("lamp"), "position": t.at(d, side),
                          "rotation": t.rot()})

    def corner(self, t):
        c = t.end
        cid = self.uid("corner")
        if t.yaw == 0:
            self.add({"id": cid, "template": "CornerRight", "position": c, "rotation": [0, 0, 0]})
        else:
            self.add({"id": cid, "template": "CornerLeft", "position": c, "rotation": [0, 90, 0],
                      "override": {"Trigger/Turn.afterAxis": "Z"}})
        # The square the rig swings across.
        self.add({"id": self.uid("cornerPad"), "name": "Corner Pad", "position": r3([c[0] + 1.5, -0.03, c[2] + 1.5]),
                  "components": [{"type": "MeshRenderer", "shape": "Box", "size": [11, 0.02, 11], "color": ROAD}]})

    def sweepers(self, t, last):
        """Presses off the squad's path that crush the enemies nobody shot: one beyond the corner
        (where the spawn point runs past the straight's end) and one behind the straight's start
        (where enemies that ran past the squad end up)."""
        spots = [(-9, "Rear")]
        if not last:
            spots.append((t.length + 9, "Far"))
        for d, what in spots:
            press = {"template": "Squash", "id": self.uid("sweeper"), "name": f"Squash {what} {t.index + 1}",
                     "position": t.at(d), "rotation": t.rot(),
                     "override": {"Press/BoxCollider.size": [10, 0.5, 2], "Press/Translate.speed": 0.5}}
            # Behind the start no camera ever looks: that press works unseen.
            if t.index > 0 or what != "Rear":
                press["children"] = [{"name": "Look", "components": [
                    {"type": "MeshRenderer", "shape": "Box", "size": [10, 0.3, 2], "center": [0, 2.7, 0],
                     "color": [0.45, 0.45, 0.5, 1]}]}]
            self.add(press)

    def spawn_point(self, t, tuning):
        pid = self.uid("spawnPoint")
        self.points.append(pid)
        ov = {"DynamicSpawnPoint.lockAxis": "nZ" if t.yaw == 0 else "nX"}
        fields = {"otherPrefabs": tuning["enemies"], "spawnDelay": tuning["delay"], "minSpawnDelay": tuning["min"],
                  "maxSpawnDelay": tuning["max"], "enemyPerFriend": tuning["perFriend"],
                  "spawnPosOffset": [-1, 1], "axisRandom": "z" if t.yaw == 90 else "x"}
        for side in ("SpawnerLeft", "SpawnerRight"):
            for k, v in fields.items():
                ov[f"{side}/Dynamic_Spawner.{k}"] = v
        children = []
        spawners = [{"ref": f"{pid}/SpawnerLeft"}, {"ref": f"{pid}/SpawnerRight"}]
        # Harder straights run more spawners at the same point, further out on the lane.
        for i in range(tuning.get("spawners", 2) - 2):
            cid = f"{pid}Extra{i + 1}"
            spawners.append({"ref": cid})
            children.append({"id": cid, "name": f"SpawnerExtra{i + 1}", "position": [(-3.5, 3.5, 0)[i % 3], 0, 1.5],
                             "rotation": [0, 180, 0],
                             "components": [dict({"type": "Dynamic_Spawner"}, **fields)]})
        if children:
            ov["DynamicSpawnPoint.spawners"] = spawners
        self.add({"id": pid, "template": "DynamicSpawnPoint", "name": f"SpawnPoint Straight {t.index + 1}",
                  "position": t.at(SPAWN_AHEAD), "rotation": t.rot(), "override": ov, "children": children})

    # ------------------------------------------------------------------ plan check
    def plan(self):
        """Walks the track as the autopilot steers it and returns the squad a clean run reaches,
        with the problems found. The autopilot aims for the nearest gate row within its look-ahead,
        else the nearest hostage or pickup, and turns to its next target as soon as the rig is
        half a unit past the last one, while the leader is still behind it: so a target that comes
        into play then must be on the same side, and a gate row must be chosen right whether the
        squad already counts the last target or not."""
        look, drop = 24, 0.5
        problems = []
        n = 1
        for si, s in enumerate(self.level["straights"]):
            side = s.get("side", 1)
            targets = []  # (distance, side, item)
            for it in sorted(s.get("items", []), key=lambda it: it[1]):
                if it[0] == "side":
                    side = it[2]
                elif it[0] in ("gates", "hostage", "gun", "rate", "shield"):
                    tside = (1 if it[2] > 0 else -1) if it[0] == "hostage" and len(it) > 2 else side
                    targets.append((it[1], tside, it))

            def aim(p):
                rows = [t for t in targets if t[2][0] == "gates" and drop < t[0] - p < look]
                pool = rows or [t for t in targets if drop < t[0] - p < look]
                return min(pool, key=lambda t: t[0]) if pool else None

            where = {}  # the side the rig is on when the leader reaches each target
            current = None
            p = -1.0
            while p < s["length"]:
                nxt = aim(p)
                if nxt is not current:
                    if current is not None and nxt is not None and current[0] - p < drop + 0.05:
                        if nxt[1] != current[1]:
                            problems.append(f"straight {si + 1}: from the target at {current[0]} the autopilot "
                                            f"turns to the other side for the one at {nxt[0]}")
                        if nxt[2][0] == "gates":
                            where.setdefault("switch", []).append((current, nxt))
                    current = nxt
                for t in targets:
                    if abs(t[0] - p) < 0.05 and current is not None:
                        where[t[0]] = current[1]
                p = round(p + 0.1, 2)
            switched = {id(nxt[2]): cur for cur, nxt in where.get("switch", [])}
            before = {}  # the squad before each target
            for d, tside, it in targets:
                kind = it[0]
                before[id(it)] = n
                reached = where.get(d, tside) == tside
                if kind == "gates":
                    counts = {n}
                    cur = switched.get(id(it))
                    if cur is not None:
                        counts.add(before[id(cur[2])])
                    for count in counts:
                        if after(it[2], count) <= after(it[3], count):
                            problems.append(f"straight {si + 1} at {d}: {it[2]} is not better than {it[3]} "
                                            f"for a squad of {count}")
                    n = max(1, after(it[2], n), after(it[3], n))
                elif kind == "hostage":
                    if reached:
                        n += 1
                    else:
                        problems.append(f"straight {si + 1} at {d}: the hostage is on the far side")
        return n, problems

    # ------------------------------------------------------------------ items
    def item(self, t, it):
        kind = it[0]
        d = it[1]
        getattr(self, "item_" + kind)(t, d, *it[2:])

    def item_gates(self, t, d, better, worse):
        side = self.side
        for (action, factor), lat in ((better, side * GATE_SIDE), (worse, -side * GATE_SIDE)):
            good = action in ("Sum", "Multiple")
            self.add({"template": GATE_TEMPLATE[action], "id": self.uid("gate"),
                      "name": f"Gate {GATE_SIGN[action]}{factor}", "position": t.at(d, lat),
                      "rotation": t.rot(), "override": {"UpgradeGate.gateFactor": factor},
                      "children": [{"template": "LevelGateFrame", "name": "Frame",
                                    "override": {"Panel/MeshRenderer.color": GOOD if good else BAD}},
                                   # What the gate does, written above it for the player.
                                   {"name": "Label", "position": [0, 3.1, 0], "components": [
                                       {"type": "TextLabel", "text": f"{GATE_SIGN[action]}{factor}",
                                        "color": [1, 1, 1, 1], "fontSize": 48}]}]})

    def item_side(self, t, d, side):
        """From here on the squad is drawn to the other side of the lane."""
        self.side = side

    def item_hostage(self, t, d, lat=None):
        lat = self.side * HOSTAGE_SIDE if lat is None else lat
        self.add({"template": "Hostage", "id": self.uid("hostage"), "position": t.at(d, lat), "rotation": t.rot(180),
                  "override": {"Hostage._rotation": t.rot()}})

    def pickup_look(self, color):
        return [{"name": "Look", "components": [
            {"type": "MeshRenderer", "shape": "Box", "size": [6, 0.1, 0.6], "center": [0, 0.05, 0], "color": color}]},
            {"name": "Icon", "position": [0, 1, 0], "components": [
                {"type": "MeshRenderer", "shape": "Sphere", "size": [0.6, 0.6, 0.6], "color": color}]}]

    def item_gun(self, t, d, gun, ammo=0):
        self.add({"template": "GunPickup", "id": self.uid("gunPickup"), "name": f"{gun} Pickup",
                  "position": t.at(d, self.side * PICKUP_SIDE), "rotation": t.rot(),
                  "override": {"GunData.gun": gun, "GunData.ammo": ammo},
                  "children": self.pickup_look([0.95, 0.6, 0.1, 1])})

    def item_rate(self, t, d, pct=0.8):
        self.add({"template": "FireRatePickup", "id": self.uid("ratePickup"), "position": t.at(d, self.side * PICKUP_SIDE),
                  "rotation": t.rot(), "override": {"GunUpgrade.bulletPrecentage": pct},
                  "children": self.pickup_look([0.3, 1, 0.4, 1])})

    def item_shield(self, t, d):
        self.add({"template": "ShieldPickup", "id": self.uid("shieldPickup"), "position": t.at(d, self.side * PICKUP_SIDE),
                  "rotation": t.rot(), "children": self.pickup_look([0.3, 0.7, 1, 1])})

    def item_trap(self, t, d, where):
        """An "inner" trap stands just inside the leader's line and costs the squad the members on
        that side; a "far" one guards the other side of the lane."""
        if where == "inner":
            # The autopilot steps around a trap within 1.3 of where it wants to be, and where
            # the lane has no room on the outside it steps right across it: keep clear of that.
            lat = self.side * INNER_TRAP
            if leader_shift(t) and self.side < 0:
                lat = INNER_TRAP_SHIFTED  # the leader runs half a unit nearer the middle here
        elif where == "centre":
            lat = 0.0  # the middle of the lane: a squad nobody steers runs into it
        else:
            lat = -self.side * FAR_TRAP
        self.add({"template": "Trap", "id": self.uid("trap"), "position": t.at(d, lat), "rotation": t.rot(),
                  "components": [{"type": "MeshRenderer", "shape": "Box", "size": [2, 0.3, 1], "center": [0, 0.15, 0],
                                  "color": [0.7, 0.1, 0.1, 1]}]})

    def item_bumper(self, t, d, speed=1.5, duration=0.5):
        self.add({"template": "Bumper", "id": self.uid("bumper"), "position": t.at(d), "rotation": t.rot(),
                  "override": {"Bumper.bumperSpeed": speed, "Bumper.bumperDuration": duration},
                  "children": [{"template": "LevelBarrier", "name": "Look"}]})

    def item_speed(self, t, d, speed=4.0):
        self.add({"template": "SpeedZone", "id": self.uid("speedZone"), "position": t.at(d), "rotation": t.rot(),
                  "override": {"SpeedModifierCollider.otherSpeed": speed},
                  "components": [{"type": "MeshRenderer", "shape": "Plane", "size": [8, 0, 2], "center": [0, 0.01, 0],
                                  "color": [1, 0.5, 0.1, 1]}]})

    def item_target(self, t, d, speed=3.0):
        self.add({"template": "TargetZone", "id": self.uid("targetZone"), "position": t.at(d), "rotation": t.rot(),
                  "override": {"TargetModifierCollider.otherSpeed": speed},
                  "components": [{"type": "MeshRenderer", "shape": "Plane", "size": [8, 0, 2], "center": [0, 0.01, 0],
                                  "color": [0.8, 0.1, 0.6, 1]}]})

    def item_bomb(self, t, d):
        self.add({"template": "Bomb", "id": self.uid("bomb"), "position": t.at(d), "rotation": t.rot(),
                  "components": [{"type": "MeshRenderer", "shape": "Cylinder", "size": [0.8, 0.6, 0.8],
                                  "center": [4, 0.3, 0], "color": [0.1, 0.1, 0.1, 1]}]})

    def item_piano(self, t, d):
        self.add({"template": "PianoDrop", "id": self.uid("piano"), "position": t.at(d), "rotation": t.rot()})
        # A dark patch where the pianos come down.
        self.add({"id": self.uid("pianoMark"), "name": "Piano Mark", "position": t.at(d + 11, 0, -0.02),
                  "rotation": t.rot(),
                  "components": [{"type": "MeshRenderer", "shape": "Plane", "size": [5, 0, 4],
                                  "color": [0.15, 0.15, 0.2, 1]}]})

    def item_parkour(self, t, d, move):
        self.add({"template": PARKOUR_TEMPLATE[move], "id": self.uid("parkour"), "position": t.at(d),
                  "rotation": t.rot(),
                  "children": [{"template": "LevelCrate", "name": "Obstacle", "position": [-3.2, 0, 0]},
                               {"template": "LevelCrate", "name": "Obstacle", "position": [3.2, 0, 0]},
                               {"name": "Bar", "components": [
                                   {"type": "MeshRenderer", "shape": "Box", "size": [6, 0.15, 0.3],
                                    "center": [0, 0.4 if move in ("vault", "jogjump") else 1.9, 0],
                                    "color": [0.9, 0.5, 0.2, 1]}]}]})

    def item_static(self, t, d, limit, delay, enemies=None, side=0.0):
        sid = self.uid("staticSpawn")
        self.statics.append(sid)
        ov = {"Spawner/Enemy_Spawner.spawnLimit": limit, "Spawner/Enemy_Spawner.spawnDelay": delay,
              "Spawner/Enemy_Spawner.minSpawnDelay": delay[0], "Spawner/Enemy_Spawner.maxSpawnDelay": delay[1] * 2,
              "Spawner/Enemy_Spawner.otherPrefabs": enemies or ["Grunt"]}
        if t.yaw == 90:
            ov["Spawner/Enemy_Spawner.axisRandom"] = "z"
        self.add({"template": "StaticSpawnPoint", "id": sid, "position": t.at(d, side), "rotation": t.rot(),
                  "override": ov,
                  "children": [{"name": "Gate Arch", "position": [0, 0, 14], "components": [
                      {"type": "MeshRenderer", "shape": "Box", "size": [5, 0.4, 0.4], "center": [0, 3, 0],
                       "color": [0.5, 0.1, 0.1, 1]}]}]})

    def item_invasion(self, t, d, limit, delay, enemies=None):
        ov = {}
        for side in ("InvasionSpawnerLeft", "InvasionSpawnerRight"):
            ov[f"{side}/Enemy_Spawner.spawnLimit"] = limit
            ov[f"{side}/Enemy_Spawner.spawnDelay"] = delay
            ov[f"{side}/Enemy_Spawner.otherPrefabs"] = enemies or ["Grunt"]
            if t.yaw == 90:
                ov[f"{side}/Enemy_Spawner.axisRandom"] = "z"
        self.add({"template": "Invasion", "id": self.uid("invasion"), "position": t.at(d), "rotation": t.rot(),
                  "override": ov})

    def item_mover(self, t, d, speed=1.0):
        """A trap that slides to and fro across the far half of the lane: the side the squad is
        not drawn to, where a hostage or a tempting gate may still call it."""
        mid = self.uid("moverTrap")
        self.add({"id": mid, "name": "Sliding Trap", "position": t.at(d, -self.side * 2.6), "rotation": t.rot(),
                  "children": [{"id": f"{mid}A", "name": "A", "position": [-1.4, 0, 0]},
                               {"id": f"{mid}B", "name": "B", "position": [1.4, 0, 0]},
                               {"template": "Trap", "name": "Moving", "position": [-1.4, 0, 0],
                                "components": [{"type": "Translate", "PointA": {"ref": f"{mid}A"},
                                                "PointB": {"ref": f"{mid}B"}, "speed": speed},
                                               {"type": "MeshRenderer", "shape": "Box", "size": [2, 0.3, 1],
                                                "center": [0, 0.15, 0], "color": [0.85, 0.2, 0.1, 1]}]},
                               {"name": "Rail", "components": [
                                   {"type": "MeshRenderer", "shape": "Box", "size": [4.8, 0.04, 0.2],
                                    "color": [0.9, 0.8, 0.2, 1]}]}]})

    def item_cue(self, t, d):
        self.add({"template": "DynamicSpawnCue", "id": self.uid("spawnCue"), "position": t.at(d), "rotation": t.rot()})

    def item_playerturn(self, t, d, angle=20.0):
        self.add({"template": "PlayerTurn", "id": self.uid("playerTurn"), "position": t.at(d), "rotation": t.rot(),
                  "override": {"PlayerTurn._rotation": [0, angle, 0], "PlayerTurn.Duration": 0.8}})

    def item_decor(self, t, d, what):
        """Moving scenery beside the lane."""
        side = 7.5
        if what == "spinner":
            self.add({"template": "Spinner", "id": self.uid("spinner"), "name": "Windmill", "position": t.at(d, side),
                      "components": [{"type": "MeshRenderer", "shape": "Box", "size": [4, 0.3, 0.3], "center": [0, 3, 0],
                                      "color": [0.95, 0.95, 0.95, 1]}]})
        elif what == "slider":
            self.add({"template": "LevelShuttle", "id": self.uid("shuttle"), "position": t.at(d, -side),
                      "rotation": t.rot()})
        elif what == "turner":
            self.add({"template": "AngleTurner", "id": self.uid("angleTurner"), "name": "Turning Sign",
                      "position": t.at(d, side), "rotation": t.rot(),
                      "components": [{"type": "MeshRenderer", "shape": "Box", "size": [1.5, 1, 0.1], "center": [0, 2.5, 0],
                                      "color": [0.2, 0.8, 0.9, 1]}]})
        elif what == "crate":
            self.add({"template": "JumpingCrate", "id": self.uid("jumpingCrate"), "position": t.at(d, -side),
                      "rotation": t.rot(),
                      "components": [{"type": "MeshRenderer", "shape": "Box", "size": [1, 1, 1], "center": [0, 0.5, 0],
                                      "color": [0.6, 0.42, 0.22, 1]}]})

    # ------------------------------------------------------------------ the end
    def finish(self, t, finish_line):
        d = finish_line["at"]
        self.add({"template": "FinishLine", "id": "finish", "position": t.at(d), "rotation": t.rot(),
                  "components": [{"type": "MeshRenderer", "shape": "Plane", "size": [8, 0, 1], "center": [0, 0.02, 0],
                                  "color": [1, 1, 1, 1]}],
                  "children": [{"template": "Spinner", "name": "Finish Flag", "position": [4.2, 3, 0],
                                "components": [{"type": "MeshRenderer", "shape": "Box", "size": [1.2, 0.8, 0.05],
                                                "center": [0.6, 0, 0], "color": [0.1, 0.8, 0.3, 1]}]},
                               {"name": "Arch", "components": [
                                   {"type": "MeshRenderer", "shape": "Box", "size": [9, 0.4, 0.4], "center": [0, 3.4, 0],
                                    "color": [0.95, 0.95, 0.95, 1]}]}]})
        self.add({"id": "cover", "name": "Cover", "position": t.at(d + 3), "rotation": t.rot()})
        cam = t.at(d - 6, 7, 6)
        look = t.at(d + 4)
        dx, dy, dz = look[0] - cam[0], look[1] - cam[1], look[2] - cam[2]
        yaw = math.degrees(math.atan2(dx, dz))
        pitch = math.degrees(math.atan2(-dy, math.hypot(dx, dz)))
        self.add({"id": "endCam", "name": "EndCamera", "position": cam, "rotation": r3([pitch, yaw, 0]),
                  "components": [{"type": "VirtualCamera", "priority": 0}]})
        for i, titan in enumerate(finish_line.get("titans", [])):
            td, lat, health = titan
            self.enemies.append({"template": "Titan", "name": f"Titan {i + 1}", "position": t.at(d + td, lat),
                                 "rotation": t.rot(180), "override": {"Titan_Enemy.maxHealth": health}})
        if finish_line.get("titans"):
            # Titans that reach the squad's cover turn on it.
            self.add({"template": "TitanTurn", "id": "titanTurn", "position": t.at(d + 9), "rotation": t.rot(),
                      "override": {"TitanTurn.angle": t.rot(180), "BoxCollider.size": [10, 2, 4]}})
        if "chase" in finish_line:
            # Past the line, where the last enemies come from: they go for the squad in cover.
            self.item_target(t, d + 8, finish_line["chase"])
        # Enemies that get past the squad near the line are turned aside into a press.
        self.add({"template": "EnemyTurn", "id": "enemyTurnAside", "position": t.at(d - 6), "rotation": t.rot(),
                  "override": {"EnemyTurn.angle": t.rot(90), "BoxCollider.size": [10, 2, 3]}})
        self.add({"template": "Squash", "id": "sweeperAside", "name": "Squash Aside", "position": t.at(d - 6, 9),
                  "rotation": t.rot(90),
                  "override": {"Press/BoxCollider.size": [18, 0.5, 2], "Press/Translate.speed": 0.5},
                  "children": [{"name": "Look", "components": [
                      {"type": "MeshRenderer", "shape": "Box", "size": [18, 0.3, 2], "center": [0, 2.7, 0],
                       "color": [0.45, 0.45, 0.5, 1]}]}]})
        # And anything running on past the titans.
        self.add({"template": "Squash", "id": "sweeperBeyond", "name": "Squash Beyond", "position": t.at(d + 30),
                  "rotation": t.rot(),
                  "override": {"Press/BoxCollider.size": [14, 0.5, 2], "Press/Translate.speed": 0.5}})

    def extras(self, t):
        """The staging pieces that every build of the game carries somewhere in a level."""
        self.add({"id": "stage", "name": "Stage Tools",
                  "components": [{"type": "EnemyList"}, {"type": "Extensions"}, {"type": "TestCompression"}],
                  "children": [
                      {"id": "promoCam", "name": "Promo Camera", "position": t.at(t.length, -9, 4),
                       "components": [{"type": "CameraController"}, {"type": "CameraShake",
                                       "CamerShakeAnimator": {"ref": "promoCam"}},
                                      {"type": "Animator", "defaultState": "Still",
                                       "states": [{"name": "Still", "clipLength": 1},
                                                  {"name": "CameraShakeTrigger", "clipLength": 0.3, "loop": False,
                                                   "exitState": "Still"}]}]},
                      {"id": "confettiFx", "name": "Confetti Burst", "position": t.at(t.length, 0, 3),
                       "components": [{"type": "ParticleEffect", "effectName": "confetti", "duration": 1,
                                       "playOnAwake": False},
                                      {"type": "BulletParticle", "particleSystem": {"ref": "confettiFx"}}]},
                      {"id": "cannon", "name": "Confetti Cannon", "position": t.at(t.length + 6, 6),
                       "components": [{"type": "ShootForCPIVideo", "bullet": {"template": "LevelConfetti"},
                                       "muzzle": {"ref": "cannonMuzzle"}, "fireRate": 20},
                                      {"type": "MeshRenderer", "shape": "Cylinder", "size": [0.6, 1.2, 0.6],
                                       "center": [0, 0.6, 0], "color": [0.8, 0.2, 0.8, 1]}],
                       "children": [{"id": "cannonMuzzle", "name": "Muzzle", "position": [0, 1.4, 0]}]},
                      {"id": "watchPost", "name": "Watch Post", "position": t.at(t.length + 2, 0),
                       "components": [{"type": "PlayerFireRangeObject"},
                                      {"type": "BoxCollider", "isTrigger": True, "size": [8, 2, 8],
                                       "center": [0, 1, 0]}]}]})

    # ------------------------------------------------------------------ scene
    def build(self):
        level = self.level
        n = level["level"]
        tracks = self.straights()
        self.ground(tracks)
        for t, s in zip(tracks, level["straights"]):
            last = t.index == len(tracks) - 1
            self.road(t, last)
            self.sweepers(t, last)
            self.spawn_point(t, s.get("spawn", level["spawn"]))
            self.side = s.get("side", 1)
            for it in sorted(s.get("items", []), key=lambda it: it[1]):
                self.item(t, it)
            if not last:
                self.corner(t)
        self.finish(tracks[-1], level["finish"])
        self.extras(tracks[-1])

        managers = [
            {"id": "store", "template": "SaveStore"},
            {"id": "levels", "template": "Levels", "override": {
                "LevelManager.loading": {"ref": "ui/LoadingIndicator"}, "LevelManager.levelsCount": levels.COUNT}},
            {"id": "data", "template": "Registry"},
            {"id": "curves", "template": "Curves"},
            {"id": "uiAnimations", "template": "UIAnimations"},
            {"id": "ui", "template": "RunnerUI"},
            {"id": "cameras", "template": "Cameras", "override": {"CameraManager.vcam_EndGame": {"ref": "endCam"}}},
            # In cover the squad stands in rows across the last straight, a little over a unit apart.
            {"id": "formation", "template": "SquadFormation", "override": {
                "Formation.squareTarget": {"ref": "cover"}, "Formation.eachLevelSquareLength": SQUARE_SPACING,
                "Formation.isX": tracks[-1].yaw == 0}},
            {"id": "gm", "template": "Game", "override": {"GameManager.enemyParent": {"ref": "enemies"}}},
            {"id": "pools", "template": "Pools", "override": {"ObjectPooler.pools": self.pools()}},
            {"id": "spawnManager", "template": "SpawnManager", "override": {
                "SpawnManager.dynamicSpawners": [{"ref": p} for p in self.points],
                "SpawnManager.staticSpawners": [{"ref": p} for p in self.statics],
                "SpawnManager.distanceFromPlayer": SPAWN_AHEAD}},
            {"id": "mainCamera", "template": "MainCamera"},
            {"id": "launchers", "template": "StrikeLaunchers"},
        ]
        scene = {
            "include": INCLUDES,
            "templates": self.templates(),
            "objects": managers + self.objects + [{"id": "enemies", "name": "Enemies", "children": self.enemies}],
        }
        return scene

    def pools(self):
        pools = [
            {"tag": "Follower", "prefab": {"template": "FollowerSoldier"}, "size": 60},
            {"tag": "Bullet", "prefab": {"template": "Bullet"}, "size": 160},
            {"tag": "BazookaBullet", "prefab": {"template": "BazookaBullet"}, "size": 40},
            {"tag": "Mine", "prefab": {"template": "Mine"}, "size": 16},
        ]
        for tag, size in self.level["enemyPools"]:
            pools.append({"tag": tag, "prefab": {"template": tag}, "size": size})
        return pools

    def templates(self):
        out = {"LevelConfetti": {"name": "Confetti", "components": [
            {"type": "ParticleEffect", "effectName": "confetti", "duration": 1, "playOnAwake": True}]}}
        for name, base in self.level.get("enemyKinds", {}).items():
            out[name] = {"template": base["from"], "name": name, "override": base["override"]}
        return out


def after(gate, n):
    """The squad after a gate, leader included, as the autopilot reckons it (it may go below one;
    the game itself always keeps the leader)."""
    action, f = gate
    if action == "Sum":
        return n + max(f, 0)
    if action == "Multiple":
        return n + max((n - 1) * (f - 1), 0)
    if action == "Divide":
        return n // f if f else n
    return n - f


LINE = 160  # objects longer than this on one line get their children on lines of their own


def compact(value):
    return json.dumps(value, separators=(", ", ": "))


def object_lines(obj, indent):
    """One line per object; a long object with children opens them on lines of their own."""
    line = compact(obj)
    if len(line) <= LINE or not obj.get("children"):
        return [indent + line]
    head = compact({k: v for k, v in obj.items() if k != "children"})
    children = [object_lines(c, indent + "  ") for c in obj["children"]]
    out = [indent + head[:-1] + ', "children": [']
    for i, lines in enumerate(children):
        if i < len(children) - 1:
            lines[-1] += ","
        out += lines
    out.append(indent + "]}")
    return out


def scene_text(scene):
    """The scene in the layout a reviewer reads: the includes on one line, then a template or an
    object per line."""
    parts = []
    for key, value in scene.items():
        if key == "templates":
            rows = [f'  {compact(name)}: {compact(t)}' for name, t in value.items()]
            parts.append(f'"{key}": {{\n' + ",\n".join(rows) + "\n}")
        elif key == "objects":
            rows = ["\n".join(object_lines(o, "  ")) for o in value]
            parts.append(f'"{key}": [\n' + ",\n".join(rows) + "\n]")
        else:
            parts.append(f'"{key}": {compact(value)}')
    return "{\n" + ",\n".join(parts) + "\n}\n"


REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
SCENES = os.path.join(REPO, "content", "scenes")
# What the generator last wrote into content/scenes, by file: a file that no longer matches was
# edited by hand (in the view, say) and is never overwritten silently.
MANIFEST = os.path.join(HERE, "generated.json")
LENGTHS = (150, 450)  # metres of straights a level may have


def digest(text):
    return hashlib.sha256(text.encode()).hexdigest()


def kinds_of(level):
    """The kinds of object a level holds, as the table in the docs names them."""
    out = set()
    for s in level["straights"]:
        for it in s["items"]:
            kind = it[0]
            if kind == "gates":
                out |= {f"gate {it[2][0].lower()}", f"gate {it[3][0].lower()}"}
            elif kind == "gun":
                out.add(f"gun {it[2].lower()}")
            elif kind in ("parkour", "decor"):
                out.add(f"{kind} {it[2]}")
            elif kind == "trap":
                out.add(f"trap {it[2]}")
            elif kind in ("static", "invasion"):
                out.add(kind)
                out |= {f"enemy {t.lower()}" for t in (it[4] if len(it) > 4 else ["Grunt"])}
            else:
                out.add(kind)
    out |= {f"enemy {t.lower()}" for t in level["spawn"]["enemies"]}
    fin = level["finish"]
    if fin.get("titans"):
        out.add(f"titans x{len(fin['titans'])}")
    if "chase" in fin:
        out.add("chase zone")
    return sorted(out)


def track_length(level):
    return sum(s["length"] for s in level["straights"])


def sameness(all_levels):
    """Problems with the set as a whole: a level outside the lengths, or two levels alike."""
    problems, seen = [], {}
    for level in all_levels:
        n, length = level["level"], track_length(level)
        if not LENGTHS[0] <= length <= LENGTHS[1]:
            problems.append(f"level {n}: {length} m of track, not {LENGTHS[0]}-{LENGTHS[1]}")
        key = tuple(kinds_of(level))
        if key in seen:
            problems.append(f"level {n} holds the same kinds of object as level {seen[key]}")
        seen.setdefault(key, n)
    return problems


def kinds_table(all_levels):
    lines = ["| level | block | track (m) | kinds of object |", "|---|---|---|---|"]
    for level in all_levels:
        lines.append(f"| {level['level']} | {level['block']}: {level['idea']} | {track_length(level)} | "
                     + ", ".join(kinds_of(level)) + " |")
    return "\n".join(lines)


def read_manifest():
    try:
        with open(MANIFEST) as f:
            return json.load(f)
    except FileNotFoundError:
        return {}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=SCENES)
    ap.add_argument("--check", action="store_true", help="compare the level files with levels.py, write nothing")
    ap.add_argument("--knobs", default=levels.KNOBS_FILE, help="the tuner's knobs (default tools/levels/knobs.json)")
    ap.add_argument("--kinds", action="store_true", help="print the table of object kinds per level, write nothing")
    ap.add_argument("--discard-edits", default="", metavar="N,M",
                    help="levels whose hand edits in content/scenes may be overwritten")
    args = ap.parse_args()
    all_levels = levels.build_levels(levels.load_knobs(args.knobs))
    if args.kinds:
        print(kinds_table(all_levels))
        return 0
    failed = False
    for p in sameness(all_levels):
        print("problem: " + p)
        failed = True
    guarded = os.path.normpath(os.path.abspath(args.out)) == os.path.normpath(SCENES)
    manifest = read_manifest() if guarded else {}
    discard = {int(n) for n in args.discard_edits.split(",") if n.strip()}
    for level in all_levels:
        n = level["level"]
        name = f"level-{n}.json"
        path = os.path.join(args.out, name)
        if n in levels.HAND_MADE:
            print(f"level {n}: made by hand in {os.path.normpath(path)}; not generated")
            continue
        squad, problems = Builder(level).plan()
        print(f"level {n}: a perfect run ends with a squad of {squad}")
        for p in problems:
            print("  problem: " + p)
            failed = True
        scene = Builder(level).build()
        text = scene_text(scene)
        assert json.loads(text) == scene
        try:
            with open(path) as f:
                current = f.read()
        except OSError:
            current = None
        if args.check:
            if current != text:
                print(f"{os.path.normpath(path)} differs from tools/levels/levels.py: run python3 "
                      "tools/levels/make_levels.py and commit both (or, for an edit made in the scene file, "
                      f"add {n} to HAND_MADE in levels.py)")
                failed = True
            continue
        if current == text:
            if guarded:
                manifest[name] = digest(text)
            continue
        if guarded and current is not None and manifest.get(name) != digest(current) and n not in discard:
            print(f"{os.path.normpath(path)} was edited since it was generated: kept. Move the edit into "
                  f"levels.py, or add {n} to HAND_MADE there (the scene file is then the level's source), "
                  f"or run again with --discard-edits {n}")
            failed = True
            continue
        with open(path, "w") as f:
            f.write(text)
        if guarded:
            manifest[name] = digest(text)
        print(f"wrote {os.path.normpath(path)}")
    if guarded and not args.check:
        with open(MANIFEST, "w") as f:
            json.dump(dict(sorted(manifest.items(), key=lambda kv: int(kv[0][6:-5]))), f, indent=1)
            f.write("\n")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
