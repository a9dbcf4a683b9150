#!/bin/sh
# The whole program while the default route changes under it, as the machine's network service
# changes it: in network namespaces of the test's own, root moves the route while the program
# runs offscreen as an ordinary user, on a private session bus with the stand-in notification
# server, and that user's TrafficSender sends to a far host, 256 kB a second unless told.
#
# Usage: route-tests.sh <test> <program> <helpers>
#   remembered-plan  plan A is remembered for tw0 and pauses an app that moves 1 MiB in a minute,
#              plan B, active, is remembered for tw2 and steps in on nothing: the route on tw2's
#              hotspot, then tw0 on an ordinary gateway, then tw0 on a phone hotspot: A becomes
#              active, the app is paused within a minute, A's budget counts tw0's traffic and
#              B's counts none of it
#   drops      the route on tw0's hotspot drops three times for 10 s while the app sends for
#              160 s: the plan's count and the app's usage are each within a few percent of
#              what tw0's own counters moved
#   gatewayless tw0 leaves the hotspot for a network without a gateway, sends 20 MB to a peer
#              there and joins the hotspot again, the app sending to the far host on both
#              hotspot stretches: the plan counts what tw0 moved on the hotspot and nothing of
#              the 20 MB
#   joins      an app sends 1 MiB a second while tw0 joins the hotspot from no route, then from
#              an ordinary router, each right after a pass: in the minute after each join the
#              plan counts at least 95 % of what tw0 moved
#   flaps      the route on tw0's hotspot goes and comes back every 0.2 s for 30 s: the program
#              starts about one pass a second, and one soon after the last change
#   flag-no-answer  tw0's gateway is no hotspot's but the stand-in NetworkManager flags its
#              connection metered, while the app sends 300 kB a second: one answer 1.5 s late,
#              then NetworkManager off the bus for 2 s, cost the plan and the app nothing and
#              leave no gap between passes; its answer "not metered" then leaves the hotspot
#              within a pass
#   flag-pause on that network a rule of 5 MiB in a minute that pauses, crossed right after an
#              answer 1.5 s late, pauses the app
# Exit status 77 means skipped, with the reason on stderr.
set -u

here=$(cd "$(dirname "$0")" && pwd)
test_name=$1
program=$2
helpers=$3
work=${4:-}
. "$here/session.sh"

bus_config="$here/../session-bus.conf"
system_bus_config="$here/../system-bus.conf"
# The address of a bus that stands in for the system bus, when the test runs one.
system_bus=""
state="$work/state"
far=203.0.113.10

# --- As the test user, on its session bus: the program until it ends ---

program_session() {
    start_notification_server
    (
        export QT_QPA_PLATFORM=offscreen TOLLWARD_STATE_DIR="$state"
        exec "$program"
    ) >"$work/program.log" 2>&1 &
    program_pid=$!
    track "$program_pid"
    echo "$program_pid" >"$work/program.pid"
    wait "$program_pid"
}

# --- As root, in the namespaces ---

# The session above, in the background; sets program_pid.
start_session() {
    chown -R "$test_uid:$test_uid" "$work"
    as_test_user ${system_bus:+env DBUS_SYSTEM_BUS_ADDRESS="$system_bus"} \
        dbus-run-session --config-file="$bus_config" -- \
        sh "$0" session "$program" "$helpers" "$work" &
    session=$!
    track "$session"
    wait_for 60 test -s "$work/program.pid" || fail "the program did not start"
    program_pid=$(cat "$work/program.pid")
}

# Ends the program with SIGTERM, which saves its state, and the session with it.
quit_program() {
    kill -TERM "$program_pid"
    wait_for 60 has_ended "$program_pid" || fail "SIGTERM did not end the program"
    wait "$session"
}

# The app, in a session of its own, sending $1 bytes a second when given; sets sender to its pid.
start_sender() {
    as_test_user setsid "$helpers/TrafficSender" "$far" 9000 "${1:-262144}" &
    track $!
    wait_for 30 pgrep -x TrafficSender || fail "the app did not start"
    sender=$(pgrep -x TrafficSender)
    track "$sender"
}

# The connections to the far host break, as those of a network left behind do; the app
# connects again over the route there is now.
break_connections() { ss -K -t dst "$far" >/dev/null || fail "cannot break the connections"; }

# The bytes the budget file $1 counted over its days.
budget_days() {
    grep -o '"bytes":[0-9]*' "$state/$1" | awk -F : '{ sum += $2 } END { print sum + 0 }'
}
# The budget file $1 holds a counter reading of the interface $2.
reads_interface() { grep -q "\"interfaceBaseline\":{\"interface\":\"$2\"" "$state/$1"; }
# The budget file $1 counted bytes and reads the interface $2.
counts_on() { reads_interface "$1" "$2" && [ "$(budget_days "$1")" -gt 0 ]; }
# The budget file $1 holds no counter reading.
reads_none() { [ -s "$state/$1" ] && ! grep -q '"interfaceBaseline"' "$state/$1"; }

# The bytes the plan counted, as its budget file was last saved.
plan_bytes() { [ -e "$state/budget.json" ] && budget_days budget.json || echo 0; }
# The budget file was saved at or after the Unix time $1.
budget_saved_since() { [ -e "$state/budget.json" ] && [ "$(stat -c %Y "$state/budget.json")" -ge "$1" ]; }

# In this mount namespace only, the program runs its stand-in tool $1 through the script $2,
# which finds the tool itself at $work/$1.
wrap_tool() {
    tools=$(dirname "$program")/tollward-tools
    cp "$tools/$1" "$work/$1" &&
        printf '%s\n' "$2" >"$work/$1-wrapper" &&
        chmod 0755 "$work/$1-wrapper" &&
        mount --bind "$work/$1-wrapper" "$tools/$1"
}

# Each pass of the program looks at the route once: its stand-in route writes the time of each
# of its runs to $work/route-runs, a line each.
count_passes() {
    : >"$work/route-runs" &&
        wrap_tool route "#!/bin/sh
date +%s.%N >>'$work/route-runs'
exec '$work/route' \"\$@\"" ||
        fail "cannot count the program's passes"
}
passes() { wc -l <"$work/route-runs"; }
more_passes_than() { [ "$(passes)" -gt "$1" ]; }
# The passes that began from the time $1 to the time $2, in seconds with fractions.
passes_between() {
    awk -v from="$1" -v to="$2" '$1 >= from && $1 <= to { n++ } END { print n + 0 }' "$work/route-runs"
}
# The time the first pass after the time $1 began; fails when none has.
pass_after() { awk -v after="$1" '$1 > after { print; found = 1; exit } END { exit !found }' "$work/route-runs"; }

# The longest time between two passes that began from the time $1 to the time $2, and when each
# wait of more than 6 s began, in seconds after $1.
longest_between_passes() {
    awk -v from="$1" -v to="$2" '$1 >= from && $1 <= to {
            if (n++) {
                if ($1 - last > most) most = $1 - last
                if ($1 - last > 6) at = at (at == "" ? "" : " and") sprintf(" %.0f s", last - from)
            }
            last = $1
        }
        END { printf "%.1f s%s", most, at == "" ? "" : ", waits of over 6 s from" at " on" }' "$work/route-runs"
}

# The bytes the ledger charged the app TrafficSender, as last saved.
app_bytes() {
    grep -o '"TrafficSender":[0-9]*' "$state/ledger.json" | awk -F : '{ sum += $2 } END { print sum + 0 }'
}

# --- NetworkManager ---

# A bus of the test's own in the place of the system bus, and on it the stand-in NetworkManager,
# which tells tw0's connection's Metered value $1 (3: guessed yes, as for a phone's hotspot).
# Sets system_bus, the address start_session hands the program and so its tools.
start_network_manager() {
    system_bus="unix:path=$work/system-bus"
    dbus-daemon --config-file="$system_bus_config" --address="$system_bus" --nofork \
        >"$work/system-bus.log" 2>&1 &
    track $!
    wait_for 30 system_bus_owner org.freedesktop.DBus || fail "the system bus did not start"
    DBUS_SYSTEM_BUS_ADDRESS="$system_bus" "$helpers/NetworkManagerStandIn" tw0 "$1" \
        >"$work/network-manager.log" 2>&1 &
    track $!
    wait_for 30 network_manager_on_bus || fail "the stand-in NetworkManager did not start"
}
system_bus_owner() {
    dbus-send --bus="$system_bus" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetNameOwner "string:$1"
}
network_manager_on_bus() { system_bus_owner org.freedesktop.NetworkManager; }

# Calls the method $1 of the stand-in's test interface with the arguments after it; prints the
# value it answers.
network_manager() {
    method=$1
    shift
    reply=$(dbus-send --bus="$system_bus" --print-reply=literal --dest=test.tollward.NetworkManager \
        /test/tollward/NetworkManager "test.tollward.NetworkManager.$method" "$@") || return 1
    echo "$reply" | awk '{ print $NF }'
}
# The stand-in has answered late at least once.
answered_late() { [ "$(network_manager LateAnswers)" -ge 1 ]; }

# The program's stand-in ifconfig writes the time of each of its runs to $work/ifconfig-runs, a
# line each, with "unflagged" where it did not find the connection metered.
log_flag_probes() {
    : >"$work/ifconfig-runs" &&
        wrap_tool ifconfig "#!/bin/sh
at=\$(date +%s.%N)
out=\$('$work/ifconfig' \"\$@\")
status=\$?
case \"\$out\" in *'metered: expensive'*) verdict=flagged ;; *) verdict=unflagged ;; esac
echo \"\$at \$verdict\" >>'$work/ifconfig-runs'
[ -z \"\$out\" ] || printf '%s\\n' \"\$out\"
exit \$status" ||
        fail "cannot log the program's probes of the flag"
}
# A probe that began from the time $1 to the time $2 did not find the connection metered.
unflagged_between() {
    awk -v from="$1" -v to="$2" '$1 >= from && $1 <= to && $2 == "unflagged" { found = 1 }
        END { exit !found }' "$work/ifconfig-runs"
}

# A plan profile of settings.json: $1 its id and $2 its name, $3 its budget file, $4 its rules.
profile_json() {
    printf '{"id": "%s", "name": "%s", "planGB": 2, "billingCycleStartDay": 1, ' "$1" "$2"
    printf '"usageProfile": "developer", "rules": [%s], "budgetFile": "%s"}' "$4" "$3"
}

remembered_plan() {
    make_networks 192.0.2.1
    # tw2, a second link to the far host, through phone B's hotspot; phone A's on tw0's far end.
    ip link add tw2 type veth peer name tw3 &&
        ip link set tw3 netns "$far_host" &&
        ip addr add 172.20.10.2/28 dev tw2 &&
        ip link set tw2 up &&
        nsenter -t "$far_host" -n sh -c '
            ip addr add 172.20.10.1/28 dev tw3 && ip link set tw3 up &&
            ip addr add 172.20.10.17/28 dev tw1' &&
        ip route replace default via 172.20.10.1 ||
        fail "cannot set up tw2"
    make_user
    a=$(tr a-f A-F </proc/sys/kernel/random/uuid)
    b=$(tr a-f A-F </proc/sys/kernel/random/uuid)
    b_file="budget-$b.json"
    write_settings_with "$state" "" 1 "\"profiles\": [
        $(profile_json "$a" A budget.json "$(rule_json 1048576 60 enforce true)"),
        $(profile_json "$b" B "$b_file" "")],
     \"activeProfileID\": \"$b\", \"lastProfileByInterface\": {\"tw0\": \"$a\", \"tw2\": \"$b\"}"
    start_session
    start_sender
    wait_for 60 counts_on "$b_file" tw2 || fail "plan B does not count tw2's hotspot"

    ip route replace default via 192.0.2.1 && break_connections
    wait_for 90 reads_none "$b_file" || fail "the program did not see tw0's ordinary network"
    counted_by_b=$(budget_days "$b_file")

    ip addr flush dev tw0 &&
        ip addr add 172.20.10.18/28 dev tw0 &&
        ip route replace default via 172.20.10.17 &&
        break_connections
    joined=$(date +%s)
    wait_for 60 is_stopped "$sender" || fail "the app was not paused within a minute of tw0's hotspot"
    paused_after=$(($(date +%s) - joined))
    quit_program

    grep -q "\"activeProfileID\":\"$a\"" "$state/settings.json" ||
        fail "plan A is not active on tw0's hotspot: $(grep -o '"activeProfileID":"[^"]*"' "$state/settings.json")"
    counts_on budget.json tw0 && [ "$(budget_days budget.json)" -ge 1048576 ] ||
        fail "plan A's budget does not count tw0's traffic: $(cat "$state/budget.json")"
    [ "$(budget_days "$b_file")" -eq "$counted_by_b" ] ||
        fail "plan B counted tw0's traffic: $counted_by_b bytes, then $(budget_days "$b_file")"
    say "ok: plan A active, the app paused $paused_after s after tw0 became the hotspot; A counted $(budget_days budget.json) bytes of tw0"
}

drops() {
    make_networks 172.20.10.1
    make_user
    write_settings_with "$state" "$(rule_json 1048576 60 enforce false)" 2
    start_session
    wait_for 60 reads_interface budget.json tw0 || fail "the budget does not count tw0's hotspot"
    before=$(tw0_bytes)
    start_sender
    began=$(date +%s)
    for drop in 20 65 110; do
        sending_until $((began + drop))
        ip route del default || fail "cannot drop the route"
        sending_until $((began + drop + 10))
        ip route add default via 172.20.10.1 || fail "cannot bring the route back"
        back=$(date +%s)
        wait_for 60 ledger_saved_since "$back" || fail "no pass counted after the route came back"
    done
    sending_until $((began + 160))
    kill -STOP "$sender"
    stopped=$(date +%s)
    wait_for 60 ledger_saved_since $((stopped + 1)) || fail "no pass after the app stopped sending"
    quit_program
    moved=$(tw0_moved_since "$before")

    # Each drop shows as a stretch of its 10 s without a sampled pass, where they are 2 s apart.
    seen=$(bucket_times | awk 'NR > 1 && $1 - last > 6 { seen++ } { last = $1 } END { print seen + 0 }')
    [ "$seen" -eq 3 ] || fail "the program saw $seen of the 3 drops"
    plan=$(budget_days budget.json)
    app=$(app_bytes)
    figures=$(awk -v plan="$plan" -v app="$app" -v moved="$moved" \
        'BEGIN { printf "the plan counted %.1f %% and the app %.1f %% of the %d bytes tw0 moved",
            100 * plan / moved, 100 * app / moved, moved }')
    awk -v plan="$plan" -v app="$app" -v moved="$moved" 'BEGIN {
        exit !(moved > 30000000 && plan >= 0.95 * moved && plan <= 1.01 * moved &&
            app >= 0.95 * moved && app <= 1.01 * moved) }' || fail "$figures"
    say "ok: across 3 drops $figures"
}

gatewayless() {
    make_networks 172.20.10.1
    make_user
    # Every network watched: passes with no route are saved too, every 30 s, so the test can
    # tell that the program has looked.
    write_settings_with "$state" "" 2
    sed -i 's/"meteredOnly": true/"meteredOnly": false/' "$state/settings.json"
    start_session
    wait_for 60 reads_interface budget.json tw0 || fail "the budget does not count tw0's hotspot"
    before=$(tw0_bytes)
    start_sender
    sending_until $(($(date +%s) + 20))

    # A camera's own access point: an address on its network and no default route.
    ip route del default &&
        ip addr flush dev tw0 &&
        ip addr add 192.168.50.2/24 dev tw0 &&
        nsenter -t "$far_host" -n ip addr add 192.168.50.1/24 dev tw1 ||
        fail "cannot leave the hotspot"
    left=$(date +%s)
    hotspot=$(tw0_moved_since "$before")
    # A pass saved a few seconds later looked at the route after the change.
    wait_for 60 ledger_saved_since $((left + 5)) || fail "no pass after tw0 left the hotspot"
    away_from=$(tw0_bytes)
    as_test_user setsid "$helpers/TrafficSender" 192.168.50.1 9000 8388608 &
    track $!
    wait_for 30 pgrep -f "TrafficSender 192.168.50.1" || fail "the sender to the peer did not start"
    peer_sender=$(pgrep -f "TrafficSender 192.168.50.1")
    track "$peer_sender"
    wait_for 60 tw0_moved_at_least "$away_from" 20971520 || fail "tw0 did not move 20 MB to the peer"
    end_processes "$peer_sender"
    sent=$(date +%s)
    away=$(tw0_moved_since "$away_from")
    wait_for 60 ledger_saved_since $((sent + 5)) || fail "no pass after the 20 MB"

    ip addr flush dev tw0 &&
        ip addr add 172.20.10.2/28 dev tw0 &&
        ip route add default via 172.20.10.1 ||
        fail "cannot join the hotspot again"
    back_from=$(tw0_bytes)
    sending_until $(($(date +%s) + 20))
    kill -STOP "$sender"
    stopped=$(date +%s)
    wait_for 60 ledger_saved_since $((stopped + 1)) || fail "no pass after the app stopped sending"
    quit_program
    hotspot=$((hotspot + $(tw0_moved_since "$back_from")))

    plan=$(budget_days budget.json)
    figures="the plan counted $plan bytes; tw0 moved $hotspot on the hotspot and $away without a gateway"
    # A little more than the hotspot's bytes: what a pass at either end of the stretch without a
    # gateway counts of the moment between it and the change.
    [ "$hotspot" -gt 4000000 ] && [ "$plan" -le $((hotspot + 65536)) ] &&
        awk -v plan="$plan" -v hotspot="$hotspot" 'BEGIN { exit !(plan >= 0.95 * hotspot) }' ||
        fail "$figures"
    say "ok: $figures"
}

# Runs the command $1 that joins tw0 to the hotspot from $2 while the app sends, and checks that
# the plan counts at least 95 % of what tw0 moves in the minute after. The app is stopped after
# that minute and continued before the next join.
join_counted() {
    before_plan=$(plan_bytes)
    before=$(tw0_bytes)
    $1 || fail "cannot join the hotspot from $2"
    joined=$(date +%s)
    sending_until $((joined + 60))
    kill -STOP "$sender"
    stopped=$(date +%s)
    wait_for 60 budget_saved_since $((stopped + 1)) || fail "no save after the minute on the hotspot"
    moved=$(tw0_moved_since "$before")
    plan=$(($(plan_bytes) - before_plan))
    figures=$(awk -v plan="$plan" -v moved="$moved" \
        'BEGIN { printf "the plan counted %.1f %% of the %d bytes tw0 moved", 100 * plan / moved, moved }')
    awk -v plan="$plan" -v moved="$moved" \
        'BEGIN { exit !(moved > 40000000 && plan >= 0.95 * moved && plan <= moved) }' ||
        fail "in the minute after joining from $2 $figures"
    say "ok: in the minute after joining from $2 $figures"
}

joins() {
    make_networks 172.20.10.1
    # The far end is also an ordinary router, on a second network of tw0's.
    ip addr add 192.0.2.2/28 dev tw0 &&
        nsenter -t "$far_host" -n ip addr add 192.0.2.1/28 dev tw1 &&
        ip route del default ||
        fail "cannot set up the ordinary network"
    make_user
    count_passes
    write_settings_with "$state" "" 2
    start_session
    start_sender 1048576
    wait_for 60 more_passes_than 0 || fail "the program made no pass"
    join_counted "ip route add default via 172.20.10.1" "no route"

    ip route replace default via 192.0.2.1 || fail "cannot move to the ordinary router"
    wait_for 60 reads_none budget.json || fail "the program did not see the ordinary router"
    kill -CONT "$sender"
    join_counted "ip route replace default via 172.20.10.1" "an ordinary router"
    quit_program
}

flaps() {
    make_networks 172.20.10.1
    make_user
    count_passes
    write_settings_with "$state" "" 5
    start_session
    wait_for 60 more_passes_than 0 || fail "the program made no pass"
    began=$(date +%s.%N)
    ends=$(($(date +%s) + 30))
    while :; do
        ip route del default && sleep 0.2 && ip route add default via 172.20.10.1 ||
            fail "cannot flap the route"
        last=$(date +%s.%N)
        [ "$(date +%s)" -lt "$ends" ] || break
        sleep 0.2
    done
    # The route is back to stay: a pass reads it within a second, or once the pass running
    # then has ended.
    wait_for 30 pass_after "$last" || fail "no pass after the last change"
    seen_after=$(awk -v at="$(pass_after "$last")" -v last="$last" 'BEGIN { printf "%.1f", at - last }')
    quit_program

    seconds=$(awk -v from="$began" -v to="$last" 'BEGIN { printf "%d", to - from + 0.5 }')
    count=$(passes_between "$began" "$last")
    figures="$count passes while the route flapped for $seconds s, the last change read $seen_after s after"
    awk -v count="$count" -v seconds="$seconds" -v after="$seen_after" \
        'BEGIN { exit !(count >= seconds / 3 && count <= seconds + 2 && after <= 3) }' ||
        fail "$figures"
    say "ok: $figures"
}

# A phone's hotspot that NetworkManager flags as metered, behind a gateway no hotspot range
# holds: only the flag makes it metered.
flagged_network() {
    make_networks 192.168.43.1
    make_user
    start_network_manager 3
}

# Starts the program with the rules $1 on the flagged network and, once it counts tw0, the app
# at 300 kB/s; sets before to what tw0 had moved until then.
send_on_the_flagged_network() {
    write_settings_with "$state" "$1" 2
    start_session
    wait_for 60 reads_interface budget.json tw0 || fail "the budget does not count tw0's flagged network"
    before=$(tw0_bytes)
    start_sender 307200
}

flag_no_answer() {
    flagged_network
    count_passes
    log_flag_probes
    send_on_the_flagged_network ""
    began=$(date +%s)

    sending_until $((began + 15))
    network_manager AnswerNextLate uint32:1500 >/dev/null || fail "cannot make NetworkManager late"
    wait_for 30 answered_late || fail "no pass asked NetworkManager"

    sending_until $((began + 50))
    left=$(date +%s.%N)
    network_manager LeaveBus uint32:2000 >/dev/null || fail "cannot send NetworkManager off the bus"
    wait_for 30 network_manager_on_bus || fail "NetworkManager did not come back"
    unflagged_between "$left" "$(date +%s.%N)" || fail "no pass asked while NetworkManager was off the bus"

    sending_until $((began + 85))
    network_manager SetMetered uint32:2 >/dev/null || fail "cannot take the flag away"
    flag_gone=$(date +%s.%N)
    moved=$(tw0_moved_since "$before")
    # Counting on would charge the 4.5 MB the app sends meanwhile.
    sending_until $((began + 100))
    quit_program

    plan=$(budget_days budget.json)
    app=$(app_bytes)
    gaps=$(longest_between_passes "$began" "$flag_gone")
    gap=${gaps%% *}
    figures=$(awk -v plan="$plan" -v app="$app" -v moved="$moved" -v gaps="$gaps" 'BEGIN {
        printf "of the %d bytes tw0 moved while flagged the plan counted %.1f %% and the app %.1f %%; passes at most %s apart",
            moved, 100 * plan / moved, 100 * app / moved, gaps }')
    # Within two passes' worth (2 s at 300 kB a second each): the last pass before the flag went
    # may have read up to a pass before it, and the one that finds it gone just after it.
    awk -v plan="$plan" -v app="$app" -v moved="$moved" -v gap="$gap" -v pass=614400 'BEGIN {
        exit !(moved > 20000000 && plan >= moved - 2 * pass && plan <= moved + 2 * pass &&
            app >= moved - 2 * pass && app <= moved + 2 * pass && gap <= 6) }' || fail "$figures"
    say "ok: $figures"
}

flag_pause() {
    flagged_network
    send_on_the_flagged_network "$(rule_json 5242880 60 enforce true)"
    wait_for 60 tw0_moved_at_least "$before" 3670016 || fail "the app did not send 3.5 MiB"
    network_manager AnswerNextLate uint32:1500 >/dev/null || fail "cannot make NetworkManager late"
    wait_for 30 answered_late || fail "no pass asked NetworkManager"
    late=$(tw0_moved_since "$before")
    [ "$late" -lt 5242880 ] || fail "tw0 moved $late bytes, more than the rule's 5 MiB, before the late answer"
    wait_for 20 is_stopped "$sender" ||
        fail "the app was not paused within 20 s of NetworkManager's late answer, after $(tw0_moved_since "$before") bytes"
    paused=$(tw0_moved_since "$before")
    quit_program
    say "ok: NetworkManager answered late after $late bytes; the app was paused after $paused"
}

case "$test_name" in
remembered-plan | drops | gatewayless | joins | flaps | flag-no-answer | flag-pause)
    require_programs dbus-run-session dbus-daemon dbus-send ip unshare nsenter ss setpriv mount pgrep
    require_namespaces
    work=$(mktemp -d) || fail "no scratch directory"
    trap 'status=$?; rm -rf "$work"; exit $status' EXIT
    unshare -n -m -p -f --mount-proc sh "$0" "$test_name-namespace" "$program" "$helpers" "$work"
    ;;
*-namespace)
    trap 'status=$?; [ "$status" -eq 0 ] || tail -n 20 "$work"/*.log >&2; end_started; exit $status' EXIT
    case "$test_name" in
    remembered-plan-namespace) remembered_plan ;;
    drops-namespace) drops ;;
    gatewayless-namespace) gatewayless ;;
    joins-namespace) joins ;;
    flaps-namespace) flaps ;;
    flag-no-answer-namespace) flag_no_answer ;;
    flag-pause-namespace) flag_pause ;;
    esac
    ;;
session)
    trap 'status=$?; end_started; exit $status' EXIT
    program_session
    ;;
*)
    say "unknown test $test_name"
    exit 2
    ;;
esac
