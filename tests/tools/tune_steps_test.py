"""The tuner's steps, without playing: which way each knob moves from a measured win rate, and
what a gifts knob does to a level's gates."""
import math
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "levels"))
import levels  # noqa: E402
import tune_levels as tune  # noqa: E402


class GiftsStep(unittest.TestCase):
    def test_gifts_move_only_when_pressure_is_at_its_end(self):
        high, low = tune.HIGH, tune.LOW
        rows = [
            # gifts, pressure, win rate, goal, tolerance -> the next gifts (None: pressure moves)
            ("too easy at the top", 1.0, high, 100, 90, 5, 1.0 - tune.GIFTS_STEP),
            ("too easy below the top", 1.0, 2.0, 100, 90, 5, None),
            ("inside at the top", 1.0, high, 93, 90, 5, None),
            ("too hard at the top", 1.0, high, 50, 90, 5, None),
            ("too easy at the floor of gifts", tune.GIFTS_LOW, high, 100, 90, 5, None),
            ("too hard at the bottom, gifts cut", 0.7, low, 10, 60, 5, 0.7 + tune.GIFTS_STEP),
            ("too hard at the bottom, gifts whole", 1.0, low, 10, 60, 5, None),
        ]
        for name, gifts, knob, rate, goal, tol, want in rows:
            with self.subTest(name):
                got = tune.next_gifts(gifts, knob, rate, goal, tol)
                if want is None:
                    self.assertIsNone(got)
                else:
                    self.assertAlmostEqual(got, want)

    def test_pressure_steps_toward_the_target(self):
        rows = [("too easy", 95, 80, 1), ("too hard", 40, 80, -1)]
        for name, rate, goal, sign in rows:
            with self.subTest(name):
                new = tune.next_knob([(math.log(1.5), rate)], 1.5, rate, goal)
                self.assertGreater((new - 1.5) * sign, 0)

    def test_fewer_gifts_leave_a_smaller_squad_and_keep_the_kinds(self):
        whole, cut = levels.compose(4, 1.0, 1.0), levels.compose(4, 1.0, 0.7)

        def sums(level):
            return [it[2][1] for s in level["straights"] for it in s["items"]
                    if it[0] == "gates" and it[2][0] == "Sum"]

        self.assertLess(sum(sums(cut)), sum(sums(whole)))
        self.assertTrue(all(v >= 1 for v in sums(cut)))
        kinds = lambda level: sorted({it[0] for s in level["straights"] for it in s["items"]})  # noqa: E731
        self.assertEqual(kinds(cut), kinds(whole))


    def test_a_jump_over_the_whole_tolerance_within_a_hair_is_a_cliff(self):
        p = math.log(1.58)
        rows = [
            ("jump within 1%", [(p, 90.5), (p + 0.005, 68)], 1.58),
            ("jump over a wider gap", [(p, 90.5), (p + 0.05, 68)], None),
            ("the easy side is inside", [(p, 82), (p + 0.005, 68)], None),
            ("the hard side is inside", [(p, 90.5), (p + 0.005, 74)], None),
            ("nothing too hard yet", [(p, 90.5), (p + 0.005, 88)], None),
        ]
        for name, seen, want in rows:
            with self.subTest(name):
                self.assertEqual(tune.cliff(seen, 78, 6), want)

    def test_the_history_counts_only_runs_of_the_same_size_and_gifts(self):
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "history.json")
            first = tune.History(path, 200)
            first.add(10, 1.5, 1.0, 80.0)
            first.add(10, 1.6, 0.85, 60.0)
            tune.History(path, 60).add(10, 1.7, 1.0, 50.0)
            again = tune.History(path, 200)
            self.assertEqual(again.seen(10, 1.0), [(math.log(1.5), 80.0)])
            self.assertEqual(again.seen(10, 0.85), [(math.log(1.6), 60.0)])
            self.assertEqual(again.seen(11, 1.0), [])


class LevelList(unittest.TestCase):
    def test_levels_are_a_span_or_a_list(self):
        for text, want in [("4-30", list(range(4, 31))), ("8,10,12-14", [8, 10, 12, 13, 14]),
                           ("5", [5]), ("14,8,8", [8, 14])]:
            with self.subTest(text):
                self.assertEqual(tune.parse_levels(text), want)
        for text in ["a", "3-1", "1,,2", "-4"]:
            with self.subTest(text), self.assertRaises(SystemExit):
                tune.parse_levels(text)


if __name__ == "__main__":
    unittest.main()
