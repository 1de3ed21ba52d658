#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from a build tree and checks it as Debian and a user's desktop would
# meet it: lintian (pedantic, and no hardening tag), the hardening of its program, the files it
# holds, its licence, changelog and manual page, its dependencies,
# the desktop entry and metainfo, and that its program starts, shows its main window and ends by
# the window system's close, storing its settings. Checks too that `cmake --install` installs the
# manual page, copyright and changelog files.
#   check-package.sh BUILD_DIR CPACK APP_ID VERSION CMAKE hardened|unhardened
# "unhardened" (the sanitizer build, a Debug one) leaves out the checks of the hardening.
# Exits 77 (skipped) when a tool it needs is missing; scripts/setup installs them. Under CI
# (CI=true) a missing tool fails the check instead, so that no package goes unchecked there.
set -euo pipefail

build=$1
cpack=$2
app_id=$3
version=$4
cmake=$5
hardening=${6:-hardened}
title="QuorVane Ver $version"

missing=()
for tool in dpkg-deb dpkg-shlibdeps dpkg-parsechangelog file lintian readelf man desktop-file-validate \
            appstreamcli Xvfb openbox wmctrl xdotool; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
    if [ "${CI:-}" = true ]; then
        echo "FAIL: missing ${missing[*]} (scripts/setup installs them)"
        exit 1
    fi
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

# Every tool below runs with a home folder of its own, never the user's.
home=$scratch/home
mkdir -p "$home/.config" "$home/runtime" "$scratch/work" "$scratch/tmp"
chmod 700 "$home/runtime"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache XDG_DATA_HOME=$home/.local/share
export XDG_RUNTIME_DIR=$home/runtime TMPDIR=$scratch/tmp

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

# Debian's own checker: no error and no warning. Informational and pedantic tags (I:, P:) are
# allowed, except those that say the program lacks a hardening feature.
lintian_status=0
lintian --pedantic --display-info --fail-on error,warning --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1 ||
    lintian_status=$?
echo "--- lintian --pedantic (exit $lintian_status)"
grep -v '^running with root privileges' "$scratch/lintian.log" || true
echo "---"
if grep -qE '^[EW]: ' "$scratch/lintian.log"; then
    fail "lintian reports errors or warnings"
elif [ "$lintian_status" -ne 0 ]; then
    fail "lintian ended with exit code $lintian_status"
fi
if [ "$hardening" = hardened ] && grep -qE '^[EWIPX]: [^ ]+ hardening-' "$scratch/lintian.log"; then
    fail "lintian finds a hardening feature missing"
fi

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
icons=./usr/share/icons/hicolor
expected=(./usr/bin/quorvane
          ./usr/share/man/man1/quorvane.1.gz
          ./usr/share/doc/quorvane/copyright
          ./usr/share/doc/quorvane/changelog.gz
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
for package in libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins libblkid1 libmount1; do
    grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package"
done
if grep -qE -- '-dev( |,|$)' <<<"$depends"; then
    fail "Depends names a development package"
fi
# Without Qt's Wayland plugin a session without an X server cannot start the program.
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "Recommends: $recommends"
grep -qE "(^|, )qt6-wayland( |,|$)" <<<"$recommends" || fail "Recommends lacks qt6-wayland"

root=$scratch/root
dpkg-deb -x "$deb" "$root"

# The hardening lintian looks for, read from the program itself: relocations read-only after
# start (relro) and all bound then (bind-now), a position-independent executable, the stack
# protector; and every source compiled with fortified libc calls.
program=$root/usr/bin/quorvane
if [ "$hardening" = hardened ]; then
    # Read whole first: grep -q leaving early would break the pipe under pipefail.
    elf=$(readelf -hldW --dyn-syms "$program")
    grep -q 'GNU_RELRO' <<<"$elf" || fail "the program has no read-only relocations (relro)"
    grep -qE 'FLAGS.*BIND_NOW|FLAGS_1.*NOW' <<<"$elf" || fail "the program binds late (no bind-now)"
    grep -qE 'Type: +DYN' <<<"$elf" || fail "the program is not position-independent"
    grep -q '__stack_chk_fail' <<<"$elf" || fail "the program has no stack protector"
    if [ -f "$build/compile_commands.json" ]; then
        unfortified=$(grep -E '"command": ' "$build/compile_commands.json" | grep -cv -- '-D_FORTIFY_SOURCE=' || true)
        [ "$unfortified" -eq 0 ] || fail "$unfortified sources compiled without -D_FORTIFY_SOURCE"
    else
        fail "the build tree has no compile_commands.json to tell how its sources were compiled"
    fi
else
    echo "not a hardened build: its hardening is not checked"
fi

# --- what the desktop reads from it ---------------------------------------------------------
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
grep -qF '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" || fail "metainfo names no GPL-3.0-or-later"

# --- licence, changelog and manual page -----------------------------------------------------

docs=$root/usr/share/doc/quorvane
copyright=$docs/copyright
[ "$(head -n1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "the copyright file is not in the machine-readable format"
# The paragraph for all files names the licence, and a stand-alone paragraph gives its text.
awk '/^Files: \*$/ { all = 1 } all && /^License:/ { print; exit }' "$copyright" | grep -qx 'License: GPL-3.0+' ||
    fail "the copyright file does not put every file under GPL-3.0+"
awk 'BEGIN { RS = ""; FS = "\n" } $1 == "License: GPL-3.0+" && NF > 1 { found = 1 } END { exit !found }' \
    "$copyright" || fail "the copyright file has no stand-alone GPL-3.0+ paragraph with its text"
grep -qF '/usr/share/common-licenses/GPL-3' "$copyright" || fail "the copyright file does not point at GPL-3"

if ! gzip -t "$docs/changelog.gz" 2>/dev/null; then
    fail "changelog.gz is no gzip file"
else
    zcat "$docs/changelog.gz" >"$scratch/changelog"
    [ "$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)" = "$version" ] ||
        fail "the changelog's newest entry is not $version"
    [ "$(dpkg-parsechangelog -l "$scratch/changelog" -S Maintainer)" = "$(dpkg-deb -f "$deb" Maintainer)" ] ||
        fail "the changelog's newest entry is not signed by the package's maintainer"
fi

page=$root/usr/share/man/man1/quorvane.1.gz
manual=$(MANWIDTH=80 man -l "$page" 2>"$scratch/man.log") || fail "man cannot show quorvane(1)"
if [ -s "$scratch/man.log" ]; then
    fail "man warns about quorvane(1): $(cat "$scratch/man.log")"
fi
# Justified lines stretch the blanks between words: one blank stands for any run of them.
words=$(tr -s ' ' <<<"$manual")
for text in "quorvane - " "Peltomark.conf" "~/.config/Peltomark.conf" "no options" "QuorVane $version"; do
    grep -qF -- "$text" <<<"$words" || fail "quorvane(1) does not say '$text'"
done

# The same files from a plain install.
"$cmake" --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" 2>&1 || {
    cat "$scratch/install.log"
    fail "cmake --install"
}
for path in share/man/man1/quorvane.1.gz share/doc/quorvane/copyright share/doc/quorvane/changelog.gz; do
    cmp -s "$scratch/prefix/$path" "$root/usr/$path" || fail "cmake --install puts no $path like the package's"
done

# Each PNG must be drawn at the size its folder claims (PNG header: width, height at byte 16).
for png in "$root"/usr/share/icons/hicolor/*x*/apps/"$app_id".png; do
    size=$(basename "$(dirname "$(dirname "$png")")")
    read -r width height < <(od -An -tu4 --endian=big -j16 -N8 "$png")
    [ "${width}x${height}" = "$size" ] || fail "$png is ${width}x${height}"
done
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/$app_id.svg" || fail "the scalable icon is no SVG"

# --- the packaged program, closed by the window system --------------------------------------

export QT_QPA_PLATFORM=xcb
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
