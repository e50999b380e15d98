#!/usr/bin/env bash
# The main job: sets up the machine, builds the plug-ins for both targets and applies each filter with
# its defaults to the bundled sample image through the test host, writing out/<Plugin>.png (native)
# and out/win64/<Plugin>.png (the .8bf under wine).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

plugins=(Sarnwick Drellmoor Quentrel Lussomer)
sample=tests/data/sample.png

"$root/scripts/setup.sh"
"$root/scripts/build.sh" native win64

host=build/native/host/qfhost
if [ ! -x "$host" ]; then
  echo "main: the test host $host was not built; cannot apply the plug-ins" >&2
  exit 1
fi

failed=()
mkdir -p out
for plugin in "${plugins[@]}"; do
  module=build/native/$plugin.so
  if [ ! -f "$module" ]; then
    echo "main: $module was not built" >&2
    failed+=("$plugin")
    continue
  fi
  if "$host" apply "$module" "$sample" "out/$plugin.png"; then
    echo "main: out/$plugin.png"
  else
    echo "main: $plugin failed natively" >&2
    failed+=("$plugin")
  fi
done

winhost=build/win64/host/qfhost.exe
if [ -f "$winhost" ]; then
  export WINEPREFIX="${WINEPREFIX:-$root/build/win64/wineprefix}"
  # shellcheck source=scripts/wine-env.sh
  . "$root/scripts/wine-env.sh"
  "$root/scripts/wine-setup.sh"
  qf_wine_start
  trap qf_wine_stop EXIT
  mkdir -p out/win64
  for plugin in "${plugins[@]}"; do
    module=build/win64/$plugin.8bf
    if [ ! -f "$module" ]; then
      echo "main: $module was not built" >&2
      failed+=("$plugin.8bf")
      continue
    fi
    # Relative paths: wine maps the current folder, so they need no translation.
    if wine "$winhost" apply "$module" "$sample" "out/win64/$plugin.png" </dev/null; then
      echo "main: out/win64/$plugin.png"
    else
      echo "main: $plugin.8bf failed under wine" >&2
      failed+=("$plugin.8bf")
    fi
  done
else
  echo "main: $winhost was not built; the .8bf files were not applied" >&2
  failed+=(qfhost.exe)
fi

if [ ${#failed[@]} -ne 0 ]; then
  echo "main: failed: ${failed[*]}" >&2
  exit 1
fi
echo "main: every plug-in applied; results in out/"
