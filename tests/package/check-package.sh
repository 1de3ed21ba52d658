#!/usr/bin/env bash
# Builds the Debian package from a build tree and checks it as a user's desktop would meet it:
# the files it holds, its dependencies, the desktop entry and metainfo, and that its program
# starts, shows its main window and ends by the window system's close, storing its settings.
#   check-package.sh BUILD_DIR CPACK APP_ID VERSION
# Exits 77 (skipped) when a tool it needs is missing; scripts/setup installs them.
set -euo pipefail

build=$1
cpack=$2
app_id=$3
version=$4
title="QuorVane Ver $version"

missing=()
for tool in dpkg-deb dpkg-shlibdeps file desktop-file-validate appstreamcli Xvfb openbox wmctrl xdotool; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "SKIP: missing ${missing[*]} (scripts/setup installs them)"
    exit 77
fi

scratch=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
    local tries=$1
    shift
    for ((i = 0; i < tries; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# --- the package ----------------------------------------------------------------------------

"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log"
    echo "FAIL: cpack"
    exit 1
}
debs=("$scratch"/out/*.deb)
deb=${debs[0]}
[ -f "$deb" ] || {
    echo "FAIL: cpack made no .deb"
    exit 1
}
echo "package: $(basename "$deb")"

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
icons=./usr/share/icons/hicolor
expected=(./usr/bin/quorvane
          "./usr/share/applications/$app_id.desktop"
          "./usr/share/metainfo/$app_id.metainfo.xml"
          "$icons/scalable/apps/$app_id.svg")
for size in 16 32 48; do
    expected+=("$icons/${size}x${size}/apps/$app_id.png")
done
for path in "${expected[@]}"; do
    grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins; do
    grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package"
done
if grep -qE -- '-dev( |,|$)' <<<"$depends"; then
    fail "Depends names a development package"
fi

# --- what the desktop reads from it ---------------------------------------------------------

root=$scratch/root
dpkg-deb -x "$deb" "$root"
desktop=$root/usr/share/applications/$app_id.desktop
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml

desktop-file-validate "$desktop" || fail "desktop-file-validate"
# validate-tree checks the metainfo and that its launchable names the packaged desktop entry.
appstreamcli validate-tree --no-net --explain "$root" || fail "appstreamcli validate-tree"

entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Name)" = QuorVane ] || fail "desktop entry Name is '$(entry Name)'"
[ "$(entry Categories)" = "Utility;FileTools;" ] || fail "desktop entry Categories is '$(entry Categories)'"
[ -x "$root/usr/bin/$(entry Exec)" ] || fail "desktop entry Exec '$(entry Exec)' is not a program of the package"
[ "$(entry Icon)" = "$app_id" ] || fail "desktop entry Icon '$(entry Icon)' is not the packaged icon"
grep -qF "<release version=\"$version\"" "$metainfo" || fail "metainfo has no release $version"
grep -qF '<screenshot type="default">' "$metainfo" || fail "metainfo has no screenshot"

# Each PNG must be drawn at the size its folder claims (PNG header: width, height at byte 16).
for png in "$root"/usr/share/icons/hicolor/*x*/apps/"$app_id".png; do
    size=$(basename "$(dirname "$(dirname "$png")")")
    read -r width height < <(od -An -tu4 --endian=big -j16 -N8 "$png")
    [ "${width}x${height}" = "$size" ] || fail "$png is ${width}x${height}"
done
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/$app_id.svg" || fail "the scalable icon is no SVG"

# --- the packaged program, closed by the window system --------------------------------------

home=$scratch/home
mkdir -p "$home/.config" "$home/runtime" "$scratch/work"
chmod 700 "$home/runtime"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache XDG_DATA_HOME=$home/.local/share
export XDG_RUNTIME_DIR=$home/runtime QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
wait_for 100 test -s "$scratch/display" || {
    cat "$scratch/xvfb.log"
    echo "FAIL: Xvfb did not start"
    exit 1
}
DISPLAY=:$(cat "$scratch/display")
export DISPLAY

# A window manager: it turns the close request into the WM_DELETE_WINDOW message that a click
# on the close box sends.
openbox >"$scratch/openbox.log" 2>&1 &
pids+=($!)
wait_for 100 wmctrl -m || {
    cat "$scratch/openbox.log"
    echo "FAIL: openbox did not start"
    exit 1
}

(cd "$scratch/work" && exec "$root/usr/bin/quorvane") >"$scratch/quorvane.log" 2>&1 &
program=$!
pids+=("$program")

if wait_for 200 xdotool search --onlyvisible --name "^$title\$"; then
    echo "window shown: $title"
    wmctrl -F -c "$title"
    for ((i = 0; i < 150; i++)); do
        kill -0 "$program" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$program" 2>/dev/null; then
        fail "quorvane still runs 15 s after its window was closed"
    else
        status=0
        wait "$program" || status=$?
        [ "$status" -eq 0 ] || fail "quorvane ended with exit code $status"
        settings=$XDG_CONFIG_HOME/Peltomark.conf
        if [ -f "$settings" ]; then
            grep -qx '\[Quorvane\]' "$settings" || fail "the settings hold no [Quorvane] group"
            grep -qx 'FileType=Mp3' "$settings" || fail "the settings hold no FileType=Mp3"
        else
            fail "quorvane stored no settings at $settings"
        fi
    fi
else
    fail "no visible window named '$title' within 20 s"
fi
if [ "$failures" -gt 0 ]; then
    echo "--- quorvane's output"
    cat "$scratch/quorvane.log"
fi

echo "$failures check(s) failed"
[ "$failures" -eq 0 ]
