#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs scripts/spdx on a small tree of its own (a git work tree in a temporary folder, with a
# copy of the script that lacks its own licence line) and checks which files get the licence
# line, where it goes, that --check tells the two states apart, that a second run changes
# nothing, and what it leaves alone.
#   check-spdx.sh SPDX_SCRIPT
set -euo pipefail

source_spdx=$1
command -v git >/dev/null || {
    echo "SKIP: git is missing"
    exit 77
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
tree=$scratch/tree
spdx=$tree/scripts/spdx
export HOME=$scratch GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

cpp='// SPDX-License-Identifier: GPL-3.0-or-later'
hash='# SPDX-License-Identifier: GPL-3.0-or-later'

mkdir -p "$tree"/{core,ui,docs,scripts,tests,fuzz/corpus/fuzz_a,build/gen,packaging}
cd "$tree"
git init -q .
printf '/build*/\n' >.gitignore
printf '#include <vector>\nint f();\n' >core/a.cpp
printf '#pragma once\n' >ui/b.h
printf '%s\n\n#pragma once\n' "$cpp" >ui/licensed.h
printf '// SPDX-License-Identifier: MIT\n#pragma once\n' >ui/other-licence.h
printf 'int d();\n' >docs/d.cpp
printf 'cmake_minimum_required(VERSION 3.25)\n' >CMakeLists.txt
printf '#!/usr/bin/env bash\n# Says hello.\necho hello\n' >scripts/hello
chmod 755 scripts/hello
# The script rewrites itself while it runs.
grep -vx '# SPDX-License-Identifier: GPL-3.0-or-later' "$source_spdx" >scripts/spdx
chmod 755 scripts/spdx
printf 'echo sourced\n' >tests/helper.sh
printf '#!/bin/sh\nnot a script but a seed\n' >fuzz/corpus/fuzz_a/seed
printf 'int generated();\n' >build/gen/g.cpp
printf '<svg/>\n' >packaging/icon.svg
: >core/empty.h
printf 'int spaced();\n' >"core/with space.cpp"
git add .
printf 'int untracked();\n' >core/new.cpp # not added: still a source file of the tree

lacking=("CMakeLists.txt" "core/a.cpp" "core/empty.h" "core/new.cpp" "core/with space.cpp"
         "scripts/hello" "scripts/spdx" "tests/helper.sh" "ui/b.h")
untouched=(ui/licensed.h ui/other-licence.h docs/d.cpp fuzz/corpus/fuzz_a/seed build/gen/g.cpp packaging/icon.svg)
snapshot() { (cd "$tree" && find . -path ./.git -prune -o -type f -print0 | sort -z | xargs -0 md5sum); }

# --- before: --check names exactly the files that lack the line ------------------------------

before=$(snapshot)
status=0
"$spdx" --check >"$scratch/check.out" || status=$?
[ "$status" -eq 1 ] || fail "--check on files without the line exits $status, not 1"
listed=$(sed -n 's/^  //p' "$scratch/check.out" | sort)
expected=$(printf '%s\n' "${lacking[@]}" | sort)
[ "$listed" = "$expected" ] || fail "--check lists"$'\n'"$listed"$'\n'"instead of"$'\n'"$expected"
[ "$(snapshot)" = "$before" ] || fail "--check changed a file"

# --- adding ---------------------------------------------------------------------------------

status=0
"$spdx" >"$scratch/add.out" || status=$?
[ "$status" -eq 0 ] || fail "adding exits $status"
[ "$(sort "$scratch/add.out")" = "$expected" ] || fail "adding names"$'\n'"$(cat "$scratch/add.out")"

is() {
    [ "$(cat "$1")" = "$2" ] || fail "$1 is"$'\n'"$(cat "$1")"$'\n'"instead of"$'\n'"$2"
}
is core/a.cpp "$cpp"$'\n\n#include <vector>\nint f();'
is ui/b.h "$cpp"$'\n\n#pragma once'
is core/empty.h "$cpp"
is "core/with space.cpp" "$cpp"$'\n\nint spaced();'
is core/new.cpp "$cpp"$'\n\nint untracked();'
is CMakeLists.txt "$hash"$'\n\ncmake_minimum_required(VERSION 3.25)'
is scripts/hello $'#!/usr/bin/env bash\n'"$hash"$'\n# Says hello.\necho hello'
is tests/helper.sh "$hash"$'\n\necho sourced'
[ "$(sed -n 2p scripts/spdx)" = "$hash" ] || fail "scripts/spdx's line 2 is '$(sed -n 2p scripts/spdx)'"
[ -x scripts/hello ] || fail "scripts/hello lost its execute bit"
for path in "${untouched[@]}"; do
    grep -qxF "$(md5sum "./$path")" <<<"$before" || fail "$path was changed"
done

# --- after: all present, and a second run changes nothing -----------------------------------

status=0
"$spdx" --check >"$scratch/check.out" || status=$?
[ "$status" -eq 0 ] || fail "--check after adding exits $status: $(cat "$scratch/check.out")"
after=$(snapshot)
status=0
"$spdx" >"$scratch/again.out" || status=$?
[ "$status" -eq 0 ] || fail "a second run exits $status"
[ ! -s "$scratch/again.out" ] || fail "a second run names $(cat "$scratch/again.out")"
[ "$(snapshot)" = "$after" ] || fail "a second run changed a file"

# --- a licence line below the top is neither doubled nor passed -----------------------------

printf '#include <map>\n\n%s\n' "$cpp" >core/late.cpp
status=0
"$spdx" --check >"$scratch/check.out" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "--check passes a file whose licence line is not its first"
grep -qx '  core/late.cpp' "$scratch/check.out" || fail "--check does not name core/late.cpp"
status=0
"$spdx" >/dev/null 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "adding beside a misplaced line exits $status, not 1"
is core/late.cpp $'#include <map>\n\n'"$cpp"

echo "$failures check(s) failed"
[ "$failures" -eq 0 ]
