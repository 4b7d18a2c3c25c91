#!/usr/bin/env bash
# The tuner on a small level: level 7, which the autopilot always wins as composed, given a target
# of 40% in a copy of the content (level 1 no longer serves: its opening ignores pressure and its two
# other straights cannot make a squad of its size lose). Its pressure knob must rise and the win rate it measures must come
# down toward the target; the repo's own knobs and level files are left alone.
# Usage: tune_levels_test.sh SQUADRUN_EXE SOURCE_DIR
set -euo pipefail
exe=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$src/content" "$work/content"
echo '{"pressure": {}}' > "$work/knobs.json"
echo '{"levels": [{"level": 7, "winRate": 40, "tolerance": 5}]}' > "$work/target.json"
before=$(sha256sum "$src/tools/levels/knobs.json" "$src/content/scenes/level-7.json")
python3 "$src/tools/levels/tune_levels.py" --levels 7 --runs 8 --jobs 2 --rounds 5 --exe "$exe" \
    --content "$work/content" --knobs "$work/knobs.json" --target "$work/target.json" | tee "$work/out.txt"
fail() { echo "FAIL: $*"; exit 1; }
rates=$(sed -n 's/^round [0-9]*: level 7: won \([0-9.]*\)%.*/\1/p' "$work/out.txt")
[ "$(echo "$rates" | wc -l)" -ge 2 ] || fail "fewer than two rounds measured"
first=$(echo "$rates" | head -1)
best=$(echo "$rates" | tail -n +2 | sort -g | head -1)
python3 -c "import sys; sys.exit(0 if $best < $first else 1)" || fail "win rate did not come down from $first%"
python3 - "$work/knobs.json" <<'PY' || fail "the knob did not rise"
import json, sys
sys.exit(0 if json.load(open(sys.argv[1]))["pressure"]["7"] > 1 else 1)
PY
grep -q '^| 7 | 1 | ' "$work/out.txt" || fail "no report of the change"
cmp -s "$work/content/scenes/level-7.json" "$src/content/scenes/level-7.json" && fail "the copy's level was not rewritten"
[ "$before" = "$(sha256sum "$src/tools/levels/knobs.json" "$src/content/scenes/level-7.json")" ] ||
    fail "the repo's knobs or level file changed"
echo "tuner moved level 7 from $first% toward 40% (best $best%)"
