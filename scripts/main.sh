#!/usr/bin/env bash
# The main job: sets up the machine, builds the plug-ins for both targets and applies each filter of
# plugins.txt with its defaults to the bundled sample image through the test host, writing out/<Plugin>.png
# (native) and out/win64/<Plugin>.png (the .8bf under wine); Sarnwick also once per edge style,
# out/Sarnwick-ED01.png to out/Sarnwick-ED13.png, Quentrel also once per symmetry, out/Quentrel-SY01.png to
# out/Quentrel-SY04.png, Drellmoor and Lussomer also once per named setting of
# tests/data/drellmoor_settings.txt and tests/data/lussomer_settings.txt, out/<Plugin>-<name>.png;
# pictures of the open dialogs of Sarnwick, Drellmoor, Quentrel and Lussomer with their previews,
# out/win64/<Plugin>-dialog.png; Sarnwick's render exported through its dialog's PSD button as
# out/win64/Sarnwick.psd (8 bits) and out/win64/Sarnwick-16.psd (16 bits), and a page of a few presets saved
# through its dialog, out/win64/presets/Sarnwick presets.html with its pictures in web_images.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

sample=tests/data/sample.png
# The plug-ins of plugins.txt, and the runs each adds to its defaults: a key's codes or "settings" (the
# regression lock reads the same list).
plugins=()
runs=()
while read -r name _filter more; do
  case $name in '' | '#'*) continue ;; esac
  plugins+=("$name")
  runs+=("$more")
done <plugins.txt

# apply_one RUNNER MODULE OUT WHAT [KEY=VALUE...]: one apply of the module to the sample with the keys into
# OUT; WHAT names the case when it fails.
apply_one() {
  local runner=$1 module=$2 out=$3 what=$4
  shift 4
  if $runner apply "$module" "$sample" "$out" "$@" </dev/null; then
    echo "main: $out"
  else
    echo "main: $module failed${what:+ for $what}" >&2
    failed+=("$module${what:+:$what}")
  fi
}

# apply_named RUNNER MODULE PLUGIN OUT_DIR: the plug-in once per named setting of its file.
apply_named() {
  local runner=$1 module=$2 plugin=$3 outdir=$4 name keys
  while read -r name keys; do
    case $name in '' | '#'*) continue ;; esac
    # shellcheck disable=SC2086  # the keys are separate arguments
    apply_one "$runner" "$module" "$outdir/$plugin-$name.png" "the setting $name" $keys
  done <"tests/data/${plugin,,}_settings.txt"
}

# apply_all RUNNER MODULE_DIR SUFFIX OUT_DIR: every plug-in with its defaults, then once per code of its key
# (every edge style, every symmetry) or per named setting.
apply_all() {
  local runner=$1 dir=$2 suffix=$3 outdir=$4 i plugin module key code
  mkdir -p "$outdir"
  for i in "${!plugins[@]}"; do
    plugin=${plugins[i]}
    module=$dir/$plugin$suffix
    if [ ! -f "$module" ]; then
      echo "main: $module was not built" >&2
      failed+=("$module")
      continue
    fi
    apply_one "$runner" "$module" "$outdir/$plugin.png" ""
    # shellcheck disable=SC2086  # the key and its codes are separate words
    set -- ${runs[i]}
    [ $# -gt 0 ] || continue
    key=$1
    shift
    if [ "$key" = settings ]; then
      apply_named "$runner" "$module" "$plugin" "$outdir"
      continue
    fi
    for code in "$@"; do
      apply_one "$runner" "$module" "$outdir/$plugin-$code.png" "$key=$code" "$key=$code"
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
  for plugin in "${plugins[@]}"; do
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
  # Sarnwick's default render exported through its dialog's PSD button, from the sample at 8 bits and
  # at 16 bits per channel; each run ends with OK.
  convert "$sample" -define png:bit-depth=16 -depth 16 "PNG48:$dialog_result/sample16.png"
  # drive IMAGE SCRIPT RESULT WHAT: Sarnwick's dialog on IMAGE, driven by SCRIPT, on a wine server of its
  # own on a virtual display; RESULT is the file the script leaves, WHAT names it in the messages.
  drive() {
    qf_wine_stop
    if xvfb-run -a -s "-screen 0 1280x1024x24" wine "$winhost" apply build/win64/Sarnwick.8bf "$1" \
         "$dialog_result/result.png" --dialog --drive "$2" </dev/null && [ -s "$3" ]; then
      echo "main: $3"
    else
      echo "main: $4 could not be made" >&2
      failed+=("$3")
    fi
  }
  for export in "$sample:out/win64/Sarnwick.psd" "$dialog_result/sample16.png:out/win64/Sarnwick-16.psd"; do
    psd=${export#*:}
    rm -f "$psd"
    drive "${export%%:*}" "click 117; file $psd; wait; ok" "$psd" "Sarnwick's render as a PSD file"
  done
  # A folder of presets saved through the dialog's save button, one per edge style picked in its list,
  # and the page of that folder through its presets-page button: out/win64/presets/.
  presets=out/win64/presets
  rm -rf "$presets"
  mkdir -p "$presets"
  script=
  for preset in 1:blurry 4:chrome 6:halo 9:racetrack 12:checker; do
    script+="pick 33 ${preset%%:*}; click 9; file $presets/${preset#*:}.q4t; "
  done
  script+="click 150; file $presets/blurry.q4t; file $presets/Sarnwick presets.html; wait; ok"
  drive "$sample" "$script" "$presets/Sarnwick presets.html" "The page of Sarnwick's presets"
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
