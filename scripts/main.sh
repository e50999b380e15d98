#!/usr/bin/env bash
# The main job: sets up the machine, builds the plug-ins for both targets and applies each filter with
# its defaults to the bundled sample image through the test host, writing out/<Plugin>.png (native)
# and out/win64/<Plugin>.png (the .8bf under wine); Sarnwick also once per edge style,
# out/Sarnwick-ED01.png to out/Sarnwick-ED13.png, and Quentrel once per symmetry, out/Quentrel-SY01.png to
# out/Quentrel-SY04.png; and a picture of Sarnwick's and Quentrel's open dialogs with their previews,
# out/win64/<Plugin>-dialog.png.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

plugins=(Sarnwick Drellmoor Quentrel Lussomer)
# The plug-ins whose dialog is pictured.
dialog_plugins=(Sarnwick Quentrel)
sample=tests/data/sample.png
# The scripting key each plug-in's variants set, and its values.
declare -A variant_key=([Sarnwick]=EDky [Quentrel]=SYky)
declare -A variants=([Sarnwick]="ED01 ED02 ED03 ED04 ED05 ED06 ED07 ED08 ED09 ED10 ED11 ED12 ED13"
                     [Quentrel]="SY01 SY02 SY03 SY04")

# apply_all RUNNER MODULE_DIR SUFFIX OUT_DIR: every plug-in with its defaults, then each of its variants.
apply_all() {
  local runner=$1 dir=$2 suffix=$3 outdir=$4 plugin module variant
  mkdir -p "$outdir"
  for plugin in "${plugins[@]}"; do
    module=$dir/$plugin$suffix
    if [ ! -f "$module" ]; then
      echo "main: $module was not built" >&2
      failed+=("$module")
      continue
    fi
    if $runner apply "$module" "$sample" "$outdir/$plugin.png" </dev/null; then
      echo "main: $outdir/$plugin.png"
    else
      echo "main: $module failed" >&2
      failed+=("$module")
    fi
    for variant in ${variants[$plugin]:-}; do
      if $runner apply "$module" "$sample" "$outdir/$plugin-$variant.png" "${variant_key[$plugin]}=$variant" \
          </dev/null; then
        echo "main: $outdir/$plugin-$variant.png"
      else
        echo "main: $module failed for ${variant_key[$plugin]}=$variant" >&2
        failed+=("$module:$variant")
      fi
    done
  done
}

"$root/scripts/setup.sh"
"$root/scripts/build.sh" native win64

host=build/native/host/qfhost
if [ ! -x "$host" ]; then
  echo "main: the test host $host was not built; cannot apply the plug-ins" >&2
  exit 1
fi

failed=()
apply_all "$host" build/native .so out

winhost=build/win64/host/qfhost.exe
if [ -f "$winhost" ]; then
  export WINEPREFIX="${WINEPREFIX:-$root/build/win64/wineprefix}"
  # shellcheck source=scripts/wine-env.sh
  . "$root/scripts/wine-env.sh"
  "$root/scripts/wine-setup.sh"
  qf_wine_start
  trap qf_wine_stop EXIT
  # Relative paths: wine maps the current folder, so they need no translation.
  apply_all "wine $winhost" build/win64 .8bf out/win64
  # The dialogs on a virtual display, each pictured once its preview is drawn; then its OK button.
  # A wine server of its own, started on that display, draws the windows.
  qf_wine_stop
  dialog_result=$(mktemp -d)
  for plugin in "${dialog_plugins[@]}"; do
    if xvfb-run -a -s "-screen 0 1280x1024x24" wine "$winhost" apply "build/win64/$plugin.8bf" "$sample" \
         "$dialog_result/result.png" --dialog --screenshot "out/win64/$plugin-dialog.png" </dev/null &&
       [ -s "out/win64/$plugin-dialog.png" ]; then
      echo "main: out/win64/$plugin-dialog.png"
    else
      echo "main: $plugin's dialog could not be pictured" >&2
      failed+=("$plugin-dialog")
    fi
    qf_wine_stop
  done
  rm -rf "$dialog_result"
else
  echo "main: $winhost was not built; the .8bf files were not applied" >&2
  failed+=(qfhost.exe)
fi

if [ ${#failed[@]} -ne 0 ]; then
  echo "main: failed: ${failed[*]}" >&2
  exit 1
fi
echo "main: every plug-in applied; results in out/"
