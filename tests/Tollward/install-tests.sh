#!/bin/sh
# `cmake --install` of a finished build into a temporary prefix, as a packager or a user runs
# it: the program with its tool stand-ins beside it, where it looks for them; a desktop entry
# that desktop-file-validate passes and that names the program and an installed icon; that icon
# in the hicolor theme at each size; and the installed program starting and ending cleanly.
#
# Usage: install-tests.sh <build directory> <cmake>, on a session bus of its own.
set -u
build=$1
cmake=$2
desktop_id=com.velnor.tollward
tools="nettop ps route ifconfig netstat networksetup"

say() { printf '%s\n' "$*" >&2; }
fail() {
    say "FAIL: $*"
    exit 1
}

prefix=$(mktemp -d "${TMPDIR:-/tmp}/tollward-install.XXXXXX") || fail "no temporary directory"
program_pid=""
cleanup() {
    [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null
    rm -rf "$prefix"
}
trap cleanup EXIT

"$cmake" --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$prefix.log")"
rm -f "$prefix.log"

# The program, and its stand-ins where the core looks for them: beside the running program.
[ -x "$prefix/bin/Tollward" ] || fail "bin/Tollward was not installed"
for tool in $tools; do
    [ -x "$prefix/bin/tollward-tools/$tool" ] || fail "bin/tollward-tools/$tool was not installed"
done
"$prefix/bin/tollward-tools/networksetup" -listallhardwareports >/dev/null ||
    fail "the installed networksetup stand-in does not run"
"$prefix/bin/tollward-tools/ifconfig" lo >/dev/null ||
    fail "the installed ifconfig stand-in does not run"

# The desktop entry.
entry="$prefix/share/applications/$desktop_id.desktop"
[ -f "$entry" ] || fail "share/applications/$desktop_id.desktop was not installed"
command -v desktop-file-validate >/dev/null 2>&1 ||
    fail "desktop-file-validate is missing (scripts/install-deps.sh installs desktop-file-utils)"
report=$(desktop-file-validate "$entry" 2>&1) && [ -z "$report" ] ||
    fail "desktop-file-validate: $report"
grep -qx 'Exec=Tollward' "$entry" || fail "the entry does not start bin/Tollward"
grep -qx "Icon=$desktop_id" "$entry" || fail "the entry does not name the installed icon"

# The icon at each size: a PNG as wide and as high as its folder says.
for size in 16 22 24 32 48 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$desktop_id.png"
    [ -f "$icon" ] || fail "no ${size}x${size} icon"
    set -- $(od -An -tu1 -j16 -N8 "$icon")
    [ $# -eq 8 ] && [ $(($1 * 16777216 + $2 * 65536 + $3 * 256 + $4)) -eq "$size" ] &&
        [ $(($5 * 16777216 + $6 * 65536 + $7 * 256 + $8)) -eq "$size" ] &&
        [ "$(od -An -c -j1 -N3 "$icon" | tr -d ' ')" = PNG ] ||
        fail "the ${size}x${size} icon is not a picture of that size"
done

# The installed program starts on its own files, runs the stand-ins beside it (it lists the
# hardware ports as it is built: a wrapper in the stand-in's place notes that) and ends on
# SIGTERM with status 0, having saved. It blocks the signal before it takes its lock, and takes
# it once it is built.
state="$prefix/state"
mkdir -m 0700 "$state"
tools_dir="$prefix/bin/tollward-tools"
mv "$tools_dir/networksetup" "$tools_dir/networksetup.installed"
printf '#!/bin/sh\n: >"%s"\nexec "%s" "$@"\n' "$prefix/ran-networksetup" \
    "$tools_dir/networksetup.installed" >"$tools_dir/networksetup"
chmod +x "$tools_dir/networksetup"
QT_QPA_PLATFORM=offscreen TOLLWARD_STATE_DIR="$state" "$prefix/bin/Tollward" \
    >"$prefix/program.log" 2>&1 &
program_pid=$!
deadline=$(($(date +%s) + 60))
until [ -e "$state/Tollward.lock" ]; do
    kill -0 "$program_pid" 2>/dev/null ||
        fail "the installed program ended: $(cat "$prefix/program.log")"
    [ "$(date +%s)" -lt "$deadline" ] ||
        fail "the installed program did not start: $(cat "$prefix/program.log")"
    sleep 0.2
done
kill -TERM "$program_pid"
wait "$program_pid"
status=$?
program_pid=""
[ "$status" -eq 0 ] || fail "SIGTERM ended the installed program with status $status"
[ -s "$state/ledger.json" ] || fail "the installed program saved no ledger at the end"
[ -e "$prefix/ran-networksetup" ] || fail "the installed program did not run the stand-ins beside it"
