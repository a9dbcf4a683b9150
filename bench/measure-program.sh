#!/bin/sh
# The running program's footprint: its resident memory after a minute, then its CPU use over
# two minutes (its own and that of the tools it runs), sampling every 5 s, once on a network
# whose default route goes through a phone hotspot (metered) and once through an ordinary
# gateway (not metered). Both runs go side by side, each in network, mount and pid namespaces
# of its own with a virtual desktop, as the whole-program tests do; so it needs root.
#
# With --apps, only the metered run, while that many apps (copies of the test's sender, each
# under a name of its own) send 1 KB/s each to the far host, and the memory figure is taken
# after --minutes (60 by default): the ledger then holds an hour of buckets for each app.
#
# Usage: bench/measure-program.sh [--apps <count> [--minutes <minutes>]] [build directory,
#        build/release by default]
set -u

here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/Tollward/program/session.sh"

bus_config="$here/../tests/Tollward/session-bus.conf"
measured_seconds=120

# utime + stime + cutime + cstime of /proc/<pid>/stat: the tools the program ran and waited
# for count as its own.
cpu_ticks() { sed -e 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 + $14 + $15 }'; }
resident_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
# The resident memory the program wrote itself (heap, stacks), without its libraries' pages.
anonymous_kib() { awk '/^Anonymous:/ { print $2 }' "/proc/$1/smaps_rollup"; }

# $apps apps, each a copy of the sender under a name of its own, sending 1 KB/s.
start_apps() {
    mkdir -p "$work/apps"
    count=0
    while [ "$count" -lt "$apps" ]; do
        count=$((count + 1))
        app="$work/apps/app-$count"
        cp "$helpers/TrafficSender" "$app" || fail "cannot copy the sender"
        setsid "$app" 203.0.113.10 9000 1024 >/dev/null 2>&1 &
        track $!
    done
}

# On the session bus of the namespace: the desktop, the program, then the figures.
measure_session() {
    start_tray_host
    start_notification_server
    write_settings "$work/state" 5
    start_apps
    start_program "$work/state" program
    sleep $((minutes * 60))
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended: $(tail -n 5 "$work/program.log")"
    resident=$(resident_kib "$program_pid")
    anonymous=$(anonymous_kib "$program_pid")
    before=$(cpu_ticks "$program_pid")
    sleep "$measured_seconds"
    after=$(cpu_ticks "$program_pid")
    awk -v label="$label" -v kib="$resident" -v own="$anonymous" -v minutes="$minutes" \
        -v ticks=$((after - before)) -v hz="$(getconf CLK_TCK)" -v seconds="$measured_seconds" '
        BEGIN {
            printf "%-12s resident %.1f MB (%.1f MB anonymous) after %d min; " \
                "CPU %.2f %% of one core over 2 min\n", label ":", kib / 1024, own / 1024,
                minutes, 100 * ticks / hz / seconds }'
}

case "${1:-}" in
measure-namespace)
    label=$2 program=$3 helpers=$4 work=$5
    trap 'end_started' EXIT
    start_private_display
    make_networks "$6"
    dbus-run-session --config-file="$bus_config" -- \
        sh "$0" measure-session "$label" "$program" "$helpers" "$work"
    ;;
measure-session)
    label=$2 program=$3 helpers=$4 work=$5
    trap 'end_started' EXIT
    measure_session
    ;;
*)
    apps=0
    minutes=1
    runs_wanted="metered 172.20.10.1|not-metered 192.0.2.1"
    if [ "${1:-}" = --apps ]; then
        apps=$2
        minutes=60
        runs_wanted="metered 172.20.10.1"
        shift 2
        if [ "${1:-}" = --minutes ]; then
            minutes=$2
            shift 2
        fi
    fi
    export apps minutes
    build=$(cd "${1:-$here/../build/release}" && pwd) || exit 1
    program="$build/bin/Tollward"
    helpers="$build/tests/helpers"
    [ -x "$program" ] && [ -x "$helpers/NotificationServerStandIn" ] ||
        fail "build the release preset first (no $program or its test helpers)"
    [ "$(id -u)" -eq 0 ] || fail "needs root to make network namespaces"
    scratch=$(mktemp -d) || exit 1
    trap 'end_started; rm -rf "$scratch"' EXIT
    IFS='|'
    for run in $runs_wanted; do
        IFS=' '
        set -- $run
        work="$scratch/$1"
        mkdir -p "$work"
        unshare -n -m -p -f --mount-proc \
            sh "$0" measure-namespace "$1" "$program" "$helpers" "$work" "$2" &
        runs="${runs:-} $!"
    done
    wait $runs
    ;;
esac
