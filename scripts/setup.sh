#!/usr/bin/env bash
# Installs what a fresh Debian machine (bookworm or later) lacks to build and test both targets.
# Needs root (or sudo) only when something is missing; a complete machine is left untouched.
set -euo pipefail

packages=(
  build-essential cmake ninja-build
  g++-mingw-w64-x86-64-posix mingw-w64-tools   # the win64 cross toolchain and windres
  nasm dpkg-dev                                # cross-building libjpeg-turbo, zlib and libpng from Debian's sources
  wine64 wine xvfb xauth                       # running the win64 tests, dialogs on a virtual display
  fonts-liberation2                            # the dialogs' Arial labels under wine
  libjpeg62-turbo-dev libpng-dev               # image files natively and in the test host
  libgtest-dev googletest libbenchmark-dev     # tests (googletest's sources build the win64 gtest) and benchmarks
  clang-14 libclang-rt-14-dev                  # the fuzz target of the test host's descriptor reader (libFuzzer)
  libopencv-dev python3-skimage imagemagick    # independent readers and references for tests and benchmarks
  libimage-exiftool-perl python3-psd-tools python3-html5lib libjpeg-turbo-progs   # readers of exported files
  libmagickcore-6.q16-dev                      # the PSD writer's peer in its benchmark
  chromium                                     # headless, loads the HTML pages the plug-ins export
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null || ! sudo -n true 2>/dev/null; then
    echo "setup: these Debian packages are missing: ${missing[*]}" >&2
    echo "setup: installing them needs root: run this script as root or with sudo rights, or install them" >&2
    echo "setup: yourself (apt-get install ${missing[*]}) and run it again" >&2
    exit 1
  fi
  sudo=(sudo -n)
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq "${missing[@]}" </dev/null
