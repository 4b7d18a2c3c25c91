#!/usr/bin/env bash
# Installs the built game into a scratch prefix and shows that it runs from there on the content
# installed beside it, not on the source tree's. Run by CTest: install_check.sh BUILD_DIR
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/squadrun"
test -f "$prefix/share/squadrun/content/project.json"
# Stripped: no symbol table or debug sections in the installed binary.
if readelf -S "$prefix/bin/squadrun" | grep -qE '\.(symtab|debug_info)'; then
    echo "the installed binary is not stripped"; exit 1
fi
# Only shipped content: project.json, the build list's scenes and the templates.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
expected="$(cd "$root/content" && { echo project.json; ls templates/*.json;
    python3 -c 'import json,sys; print("\n".join(json.load(open("project.json"))["scenes"].values()))'; } | sort -u)"
installed="$(cd "$prefix/share/squadrun/content" && find . -type f | sed 's#^\./##' | sort)"
if [[ "$expected" != "$installed" ]]; then
    echo "installed content differs from what ships:"; diff <(echo "$expected") <(echo "$installed"); exit 1
fi
# A scene removed from the installed copy alone must be missed: the installed content is the one read.
rm "$prefix/share/squadrun/content/scenes/demo.json"
if out="$(env -u SQUADRUN_CONTENT "$prefix/bin/squadrun" check Demo 2>&1)"; then
    echo "check passed on an installed content folder with demo.json removed:"; echo "$out"; exit 1
fi
grep -q "scenes/demo.json" <<<"$out" || { echo "check failed for another reason:"; echo "$out"; exit 1; }
env -u SQUADRUN_CONTENT "$prefix/bin/squadrun" check "Level 1" >/dev/null
echo "installed game runs from $prefix on its own content"
