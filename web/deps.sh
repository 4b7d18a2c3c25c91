#!/usr/bin/env bash
# Builds the libraries the page links (Bullet, SDL2, SQLite, Dear ImGui) with emscripten, from
# Debian's own source packages, into a cache folder outside the checkout: built once per machine,
# and again only when this script or the compiler changes. Header-only libraries (GLM, nlohmann
# JSON, CLI11, stb) are copied from the installed Debian packages.
#
#   web/deps.sh CACHE_DIR    prints nothing on success but the prefix's path on its last line
set -euo pipefail

CACHE="${1:?usage: web/deps.sh CACHE_DIR}"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
PREFIX="$CACHE/prefix"
JOBS="${SQUADRUN_WEB_JOBS:-6}"

say() { printf 'squadrun web: %s\n' "$*" >&2; }

mkdir -p "$CACHE"
exec 9>"$CACHE/.lock"
flock 9  # one build of the cache at a time (a developer's and CI's may meet)

# sed reads to the end: head would close the pipe early and, under pipefail, fail on emcc's SIGPIPE
recipe="$( (cat "$HERE/deps.sh"; emcc --version | sed -n 1p) | sha256sum | cut -d' ' -f1)"
if [[ -f "$PREFIX/.recipe" && "$(cat "$PREFIX/.recipe")" == "$recipe" ]]; then
    echo "$PREFIX"
    exit 0
fi

start=$SECONDS
say "building the web libraries into $CACHE (once per machine)"
rm -rf "$PREFIX" "$CACHE/build"
mkdir -p "$PREFIX/include" "$PREFIX/lib" "$CACHE/build"

# A private apt configuration with source entries beside Debian's binary ones: the system's apt
# files stay as they are.
APTDIR="$CACHE/apt"
mkdir -p "$APTDIR/lists/partial" "$APTDIR/cache/archives/partial" "$APTDIR/sources.list.d"
found=0
for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f "$f" ]] || continue
    sed 's/^Types:.*\bdeb\b.*$/Types: deb deb-src/' "$f" >"$APTDIR/sources.list.d/${f##*/}"
    found=1
done
if [[ -f /etc/apt/sources.list ]]; then
    sed -n 's/^deb \(.*\)$/deb \1\ndeb-src \1/p' /etc/apt/sources.list >"$APTDIR/sources.list.d/main.list"
    [[ -s "$APTDIR/sources.list.d/main.list" ]] && found=1
fi
((found)) || { say "no apt sources found in /etc/apt"; exit 1; }
{
    echo "Dir::Etc::SourceList \"/dev/null\";"
    echo "Dir::Etc::SourceParts \"$APTDIR/sources.list.d\";"
    echo "Dir::State::Lists \"$APTDIR/lists\";"
    echo "Dir::Cache \"$APTDIR/cache\";"
    [[ "$(id -u)" -eq 0 ]] && echo 'APT::Sandbox::User "root";'
} >"$APTDIR/apt.conf"
export APT_CONFIG="$APTDIR/apt.conf"
apt-get update -q >"$CACHE/apt-update.log" 2>&1 || { cat "$CACHE/apt-update.log" >&2; exit 1; }

SRC="$CACHE/src"
rm -rf "$SRC"
mkdir -p "$SRC"
(cd "$SRC" && apt-get source -q bullet libsdl2 sqlite3 imgui >"$CACHE/apt-source.log" 2>&1) ||
    { cat "$CACHE/apt-source.log" >&2; exit 1; }
srcdir() { find "$SRC" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | sed -n 1p; }

export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"  # emcc's optimizer finds its modules there
CFLAGS_WEB=(-O2)

# Bullet: the three libraries the engine links, single precision as Debian's native build.
say "Bullet"
emcmake cmake -S "$(srcdir bullet)" -B "$CACHE/build/bullet" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
    -DBUILD_BULLET3=OFF -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON \
    -DUSE_DOUBLE_PRECISION=OFF -DBULLET2_MULTITHREADING=OFF >"$CACHE/build/bullet.log" 2>&1 ||
    { tail -30 "$CACHE/build/bullet.log" >&2; exit 1; }
cmake --build "$CACHE/build/bullet" --parallel "$JOBS" \
    --target BulletDynamics BulletCollision LinearMath >>"$CACHE/build/bullet.log" 2>&1 ||
    { tail -30 "$CACHE/build/bullet.log" >&2; exit 1; }
mkdir -p "$PREFIX/include/bullet"
(cd "$(srcdir bullet)/src" && find . -name '*.h' -exec cp --parents {} "$PREFIX/include/bullet/" \;)
find "$CACHE/build/bullet" -name 'lib*.a' -exec cp {} "$PREFIX/lib/" \;

# SDL2: window, events (touch), audio and the WebGL context.
say "SDL2"
emcmake cmake -S "$(srcdir libsdl2)" -B "$CACHE/build/sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    >"$CACHE/build/sdl2.log" 2>&1 || { tail -30 "$CACHE/build/sdl2.log" >&2; exit 1; }
cmake --build "$CACHE/build/sdl2" --parallel "$JOBS" >>"$CACHE/build/sdl2.log" 2>&1 &&
    cmake --install "$CACHE/build/sdl2" >>"$CACHE/build/sdl2.log" 2>&1 ||
    { tail -30 "$CACHE/build/sdl2.log" >&2; exit 1; }

# SQLite: the amalgamation generated from the source tree (needs tclsh), one thread.
say "SQLite"
mkdir -p "$CACHE/build/sqlite3"
(cd "$CACHE/build/sqlite3" && "$(srcdir sqlite3)/configure" --disable-tcl >/dev/null && make -s sqlite3.c) \
    >"$CACHE/build/sqlite3.log" 2>&1 || { tail -30 "$CACHE/build/sqlite3.log" >&2; exit 1; }
emcc "${CFLAGS_WEB[@]}" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c \
    "$CACHE/build/sqlite3/sqlite3.c" -o "$CACHE/build/sqlite3/sqlite3.o"
emar rcs "$PREFIX/lib/libsqlite3.a" "$CACHE/build/sqlite3/sqlite3.o"
cp "$CACHE/build/sqlite3/sqlite3.h" "$PREFIX/include/"

# Dear ImGui: the core; its SDL2 and OpenGL3 backends are built with the game (as natively).
say "Dear ImGui"
IMGUI="$(srcdir imgui)"
mkdir -p "$CACHE/build/imgui" "$PREFIX/include/imgui/backends"
objs=()
for f in imgui imgui_draw imgui_tables imgui_widgets imgui_demo; do
    em++ "${CFLAGS_WEB[@]}" -c "$IMGUI/$f.cpp" -I"$IMGUI" -o "$CACHE/build/imgui/$f.o"
    objs+=("$CACHE/build/imgui/$f.o")
done
emar rcs "$PREFIX/lib/libimgui.a" "${objs[@]}"
cp "$IMGUI"/*.h "$PREFIX/include/imgui/"
cp "$IMGUI"/backends/imgui_impl_sdl.* "$IMGUI"/backends/imgui_impl_opengl3* "$PREFIX/include/imgui/backends/"

# Header-only libraries from the installed Debian packages, and stb's PNG writer compiled once.
say "headers"
cp -r /usr/include/glm /usr/include/nlohmann /usr/include/CLI "$PREFIX/include/"
mkdir -p "$PREFIX/include/stb"
cp /usr/include/stb/stb_image_write.h /usr/include/stb/stb_image.h "$PREFIX/include/stb/"
printf '#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include "stb_image_write.h"\n' >"$CACHE/build/stb.c"
emcc "${CFLAGS_WEB[@]}" -I"$PREFIX/include/stb" -c "$CACHE/build/stb.c" -o "$CACHE/build/stb.o"
emar rcs "$PREFIX/lib/libstb.a" "$CACHE/build/stb.o"

echo "$recipe" >"$PREFIX/.recipe"
say "web libraries built in $((SECONDS - start)) s"
echo "$PREFIX"
