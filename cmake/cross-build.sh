# Sourced by the cross-build scripts (build-*-win64.sh).

# qf_cross_build_arguments LABEL "$@": checks the arguments CACHE_DIR TOOLCHAIN_FILE and sets `cache`
# and `toolchain` to their absolute paths, making the cache folder.
qf_cross_build_arguments() {
  local label=$1
  shift
  if [ $# -ne 2 ]; then
    echo "usage: $0 CACHE_DIR TOOLCHAIN_FILE" >&2
    exit 2
  fi
  mkdir -p "$1"
  cache=$(cd "$1" && pwd)
  toolchain=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
  [ -f "$toolchain" ] || { echo "$label: no toolchain file $toolchain" >&2; exit 2; }
}

# qf_debian_source_index LABEL PACKAGE: makes Debian's source index ready for `apt-get source PACKAGE`: adds a deb-src entry for the Debian release this machine runs
# (from /etc/os-release) unless one is configured, and fetches the index when PACKAGE is not in it yet.
# Changing apt's sources needs root or sudo (CI runs as root); a machine that has them needs neither.

qf_as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    sudo -n "$@"
  else
    echo "'$*' needs root: run the build as root or with sudo rights, or add a deb-src entry for Debian's" >&2
    echo "source packages yourself and build again" >&2
    return 1
  fi
}

qf_debian_source_index() {
  local label=$1 package=$2 release
  if ! grep -rqsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*\bdeb-src\b)' \
    /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null; then
    release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [ -n "$release" ] || { echo "$label: cannot tell the Debian release from /etc/os-release" >&2; return 1; }
    echo "$label: adding a deb-src entry for $release main"
    printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' "Suites: $release" 'Components: main' \
      'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' |
      qf_as_root tee /etc/apt/sources.list.d/quillfen-src.sources >/dev/null
    qf_as_root apt-get update -qq
  fi
  # An entry whose index was never fetched (a fresh machine) still needs one update.
  if ! apt-cache showsrc "$package" 2>/dev/null | grep -q '^Package:'; then
    qf_as_root apt-get update -qq
  fi
}
