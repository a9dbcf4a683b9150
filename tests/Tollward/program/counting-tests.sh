#!/bin/sh
# The whole program counting an app whose processes change under it: in network namespaces of
# the test's own where the default route goes through a phone-hotspot gateway, an ordinary
# user's TrafficSender sends to a far host while the program, as that user and without a
# display, samples every 2 s. The app is counted within 10 % of what tw0's own counters moved.
#
# Usage: counting-tests.sh <test> <program> <helpers>
#   handed-over  the app sends 3 MB, then forks and ends; its child sends on over the
#              connection it inherited
#   main-thread-ended  the app's main thread ends at once; another thread sends 50 kB a second
# Exit status 77 means skipped, with the reason on stderr.
set -u

here=$(cd "$(dirname "$0")" && pwd)
test_name=$1
program=$2
helpers=$3
work=${4:-}
. "$here/session.sh"

bus_config="$here/../session-bus.conf"
state="$work/state"
far=203.0.113.10

# Starts the program with no rule to step in and waits for its first pass on tw0: a connection
# opened after it counts from its first byte. Sets before to what tw0 had moved by then.
start_counting() {
    write_settings_with "$state" "" 2
    (
        export QT_QPA_PLATFORM=offscreen TOLLWARD_STATE_DIR="$state"
        exec "$program"
    ) >"$work/program.log" 2>&1 &
    program_pid=$!
    track "$program_pid"
    wait_for 60 grep -q '"interface":"tw0"' "$state/ledger.json" ||
        fail "the program does not count on tw0's hotspot"
    before=$(tw0_bytes)
}

# Stops the app's process $1, waits for a pass after that and quits the program: the app's
# usage, saved at the end, is within 10 % of what tw0 moved. $2 says what the app did.
check_counted() {
    kill -STOP "$1"
    stopped=$(date +%s)
    wait_for 60 ledger_saved_since $((stopped + 1)) || fail "no pass after the app stopped"
    kill -TERM "$program_pid"
    wait_for 60 has_ended "$program_pid" || fail "SIGTERM did not end the program"
    moved=$(tw0_moved_since "$before")
    app=$(grep -o '"TrafficSender":[0-9]*' "$state/ledger.json" |
        awk -F : '{ sum += $2 } END { print sum + 0 }')
    figures=$(awk -v app="$app" -v moved="$moved" \
        'BEGIN { printf "the app counted %d bytes, %.1f %% of the %d tw0 moved", app, 100 * app / moved, moved }')
    awk -v app="$app" -v moved="$moved" \
        'BEGIN { exit !(moved > 500000 && app >= 0.9 * moved && app <= 1.1 * moved) }' ||
        fail "$2: $figures"
    say "ok: $2: $figures"
}

# The process $1's main thread has ended while another thread runs on.
main_thread_ended() {
    [ "$(process_state "$1")" = Z ] && [ "$(ls "/proc/$1/task" | wc -l)" -gt 1 ]
}

handed_over_session() {
    start_counting
    # A session of its own: no process group of a protected tool around it.
    setsid "$helpers/TrafficSender" "$far" 9000 524288 hand-over 3000000 &
    parent=$!
    track "$parent"
    wait_for 60 has_ended "$parent" || fail "the app did not hand its connection over"
    child=$(running_named TrafficSender) || fail "no child of the app sends on"
    track "$child"
    sending_until $(($(date +%s) + 6))
    check_counted "$child" "3 MB, then 6 s by the child it handed its connection to"
}

main_thread_ended_session() {
    start_counting
    setsid "$helpers/TrafficSender" "$far" 9000 51200 thread &
    sender=$!
    track "$sender"
    wait_for 30 main_thread_ended "$sender" || fail "the app's main thread did not end"
    sending_until $(($(date +%s) + 20))
    check_counted "$sender" "20 s by a thread whose main thread had ended"
}

case "$test_name" in
handed-over | main-thread-ended)
    require_programs dbus-run-session dbus-send ip unshare nsenter ss setpriv mount
    require_namespaces
    work=$(mktemp -d) || fail "no scratch directory"
    trap 'status=$?; rm -rf "$work"; exit $status' EXIT
    unshare -n -m -p -f --mount-proc sh "$0" "$test_name-namespace" "$program" "$helpers" "$work"
    ;;
*-namespace)
    trap 'status=$?; end_started; exit $status' EXIT
    make_networks 172.20.10.1
    make_user
    chown -R "$test_uid:$test_uid" "$work"
    as_test_user test -x "$program" -a -x "$helpers/TrafficSender" ||
        skip "the test user cannot run $program and $helpers/TrafficSender"
    as_test_user dbus-run-session --config-file="$bus_config" -- \
        sh "$0" "${test_name%-namespace}-session" "$program" "$helpers" "$work"
    ;;
*-session)
    trap 'status=$?; [ "$status" -eq 0 ] || tail -n 20 "$work"/*.log >&2; end_started; exit $status' EXIT
    start_notification_server
    case "$test_name" in
    handed-over-session) handed_over_session ;;
    main-thread-ended-session) main_thread_ended_session ;;
    esac
    ;;
*)
    say "unknown test $test_name"
    exit 2
    ;;
esac
