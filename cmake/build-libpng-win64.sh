#!/usr/bin/env bash
# Cross-builds static zlib and libpng for x64 Windows from Debian's own source packages, once, into
# CACHE_DIR, for the test host (the plug-ins never link them):
#   CACHE_DIR/lib/{libz.a,libpng.a}
#   CACHE_DIR/include/{zlib.h,zconf.h,png.h,pngconf.h,pnglibconf.h}
# Usage: build-libpng-win64.sh CACHE_DIR TOOLCHAIN_FILE
# Safe to re-run: returns at once when the libraries are there; concurrent runs wait on a lock.
# The source packages come from the Debian release this machine runs; adding a deb-src entry for it
# needs root or sudo (CI runs as root), a machine that has one needs neither.
set -euo pipefail
# shellcheck source=cmake/cross-build.sh
. "$(dirname "${BASH_SOURCE[0]}")/cross-build.sh"
qf_cross_build_arguments libpng "$@"

have_libraries() {
  local f
  for f in lib/libz.a lib/libpng.a include/zlib.h include/zconf.h include/png.h include/pngconf.h \
    include/pnglibconf.h; do
    [ -f "$cache/$f" ] || return 1
  done
}
have_libraries && exit 0

exec 9>"$cache/.lock"
flock 9
have_libraries && exit 0

for tool in cmake dpkg-source apt-get; do
  command -v "$tool" >/dev/null || { echo "libpng: '$tool' is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

qf_debian_source_index libpng libpng1.6
qf_debian_source_index libpng zlib

work="$cache/work"
rm -rf "$work"
mkdir -p "$work"
cd "$work"
echo "libpng: fetching Debian's zlib and libpng1.6 sources"
apt-get source -qq zlib libpng1.6 >source.log 2>&1 || { cat source.log >&2; exit 1; }
zsrc=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'zlib-*' | head -n 1)
psrc=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)
for src in "$zsrc" "$psrc"; do
  if [ -z "$src" ] || [ ! -f "$src/CMakeLists.txt" ]; then
    echo "libpng: a source tree is missing in $work" >&2
    exit 1
  fi
done

# build NAME SOURCE TARGET [CMAKE ARGS...]: configures and builds one static library target.
build() {
  local name=$1 src=$2 target=$3
  shift 3
  echo "libpng: configuring and building $(basename "$src") for win64"
  cmake -S "$src" -B "$work/$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON "$@" >"$work/$name-configure.log" 2>&1 ||
    { cat "$work/$name-configure.log" >&2; exit 1; }
  cmake --build "$work/$name" --target "$target" -j "${QF_JOBS:-3}" >"$work/$name-build.log" 2>&1 ||
    { tail -n 60 "$work/$name-build.log" >&2; exit 1; }
}

stage="$work/stage"
mkdir -p "$stage/include" "$stage/lib"
build zlib "$zsrc" zlibstatic
cp "$zsrc/zlib.h" "$work/zlib/zconf.h" "$stage/include/"
cp "$work/zlib/libzlibstatic.a" "$stage/lib/libz.a"

build libpng "$psrc" png_static -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_INCLUDE_DIR="$stage/include" -DZLIB_LIBRARY="$stage/lib/libz.a"
cp "$psrc/png.h" "$psrc/pngconf.h" "$work/libpng/pnglibconf.h" "$stage/include/"
cp "$(find "$work/libpng" -maxdepth 1 -name 'libpng*.a' | head -n 1)" "$stage/lib/libpng.a"

# Copy into place with libpng.a last: its presence is what marks the cache complete.
mkdir -p "$cache/include" "$cache/lib"
cp "$stage/include/"* "$cache/include/"
cp "$stage/lib/libz.a" "$cache/lib/libz.a"
cp "$stage/lib/libpng.a" "$cache/lib/libpng.a.tmp"
mv "$cache/lib/libpng.a.tmp" "$cache/lib/libpng.a"
echo "$(basename "$zsrc") $(basename "$psrc")" >"$cache/VERSION"
rm -rf "$work"
echo "libpng: installed into $cache"
