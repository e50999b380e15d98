#!/usr/bin/env bash
# Cross-builds a static libjpeg-turbo for x64 Windows from Debian's own source package, once, into CACHE_DIR:
#   CACHE_DIR/lib/libjpeg.a
#   CACHE_DIR/include/{jpeglib.h,jconfig.h,jmorecfg.h,jerror.h}
# Usage: build-libjpeg-win64.sh CACHE_DIR TOOLCHAIN_FILE
# Safe to re-run: returns at once when the library is already there; concurrent runs wait on a lock.
# Adding a deb-src entry needs root or sudo (CI runs as root); a machine that has one needs neither.
set -euo pipefail
# shellcheck source=cmake/cross-build.sh
. "$(dirname "${BASH_SOURCE[0]}")/cross-build.sh"
qf_cross_build_arguments libjpeg "$@"

have_library() {
  [ -f "$cache/lib/libjpeg.a" ] && [ -f "$cache/include/jpeglib.h" ] && [ -f "$cache/include/jconfig.h" ] &&
    [ -f "$cache/include/jmorecfg.h" ] && [ -f "$cache/include/jerror.h" ]
}
have_library && exit 0

# One builder at a time: a second configure of the cross build waits, then finds the library.
exec 9>"$cache/.lock"
flock 9
have_library && exit 0

for tool in cmake nasm dpkg-source apt-get; do
  command -v "$tool" >/dev/null || { echo "libjpeg: '$tool' is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

# Debian's source index, for the release this machine runs.
qf_debian_source_index libjpeg libjpeg-turbo

work="$cache/work"
rm -rf "$work"
mkdir -p "$work"
cd "$work"
echo "libjpeg: fetching Debian's libjpeg-turbo source"
apt-get source -qq libjpeg-turbo >source.log 2>&1 || { cat source.log >&2; exit 1; }
src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)
if [ -z "$src" ] || [ ! -f "$src/CMakeLists.txt" ]; then
  echo "libjpeg: source tree not found in $work" >&2
  exit 1
fi

# Only the static library is needed: the tools and TurboJPEG stay unbuilt. The 6b API (JPEG_LIB_VERSION 62).
echo "libjpeg: configuring $(basename "$src") for win64"
cmake -S "$src" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$work/stage" \
  -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
  -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF -DWITH_JPEG7=OFF \
  -DWITH_SIMD=ON -DREQUIRE_SIMD=ON -DCMAKE_ASM_NASM_COMPILER=nasm \
  -DWITH_JAVA=OFF >"$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; exit 1; }
echo "libjpeg: building"
cmake --build "$work/build" --target jpeg-static -j "${QF_JOBS:-3}" >"$work/build.log" 2>&1 ||
  { tail -n 60 "$work/build.log" >&2; exit 1; }
grep -q '^#define JPEG_LIB_VERSION  *62' "$work/build/jconfig.h" ||
  { echo "libjpeg: the build is not the 6b API" >&2; exit 1; }

# Copy into place with the library last: its presence is what marks the cache complete.
mkdir -p "$cache/include" "$cache/lib"
cp "$work/build/jconfig.h" "$cache/include/jconfig.h"
for h in jpeglib.h jmorecfg.h jerror.h; do
  cp "$src/$h" "$cache/include/$h"
done
cp "$work/build/libjpeg.a" "$cache/lib/libjpeg.a.tmp"
mv "$cache/lib/libjpeg.a.tmp" "$cache/lib/libjpeg.a"
basename "$src" >"$cache/VERSION"
rm -rf "$work"
echo "libjpeg: installed into $cache"
