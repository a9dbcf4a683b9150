# What the tests of the whole program (program-tests.sh) and bench/measure-program.sh share:
# a virtual X server with a tray host, the stand-in notification server, the program itself,
# its windows, and network namespaces in which the default route goes through a phone-hotspot
# gateway. POSIX sh; sourced, with `work` (a scratch directory) and `helpers` (the directory of
# the test helper programs) set by the caller.

say() { printf '%s\n' "$*" >&2; }
fail() {
    say "FAIL: $*"
    exit 1
}
# CTest counts exit status 77 as skipped.
skip() {
    say "SKIPPED: $*"
    exit 77
}

require_programs() {
    for required in "$@"; do
        command -v "$required" >/dev/null 2>&1 ||
            skip "needs $required (scripts/install-deps.sh installs it)"
    done
}

# wait_for <seconds> <command> [argument ...]: runs the command until it succeeds; false when
# it has not by then.
wait_for() {
    deadline=$(($(date +%s) + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}

# Processes started in the background, ended by end_started (the callers' EXIT trap); the X
# servers last.
started=""
displays=""
track() { started="$started $1"; }
# Ends each of the given processes and waits for them; a stopped one is continued to take its
# SIGTERM.
end_processes() {
    for pid in "$@"; do
        kill "$pid" 2>/dev/null
        kill -CONT "$pid" 2>/dev/null
    done
    for pid in "$@"; do
        wait "$pid" 2>/dev/null
    done
}
end_started() {
    end_processes $started
    started=""
    [ -n "$displays" ] || return 0
    # An X server that is ending removes its socket's file by name: no other may start meanwhile
    # and take its display number, or it would be left unreachable.
    lock_displays
    end_processes $displays
    displays=""
    unlock_displays
}

# Skips the test unless it runs as root and can make the network, mount and pid namespaces the
# tests build, with sysfs, a veth pair and mounts in them: a container may allow namespaces but
# not these.
require_namespaces() {
    [ "$(id -u)" -eq 0 ] || skip "needs root to make network namespaces and a test user"
    unshare -n -m -p -f --mount-proc sh -c '
        mount -t sysfs sysfs /sys && ip link add tw0 type veth peer name tw1 &&
            mount --bind /etc/passwd /etc/passwd && mount -t tmpfs tmpfs /mnt' >/dev/null 2>&1 ||
        skip "cannot make network, mount and pid namespaces with sysfs, veth and mounts here"
}

# --- The desktop ---

# The lock under which the X servers of every test on this machine start and end, held on
# descriptor 4.
display_lock=/tmp/tollward-test-displays.lock
lock_displays() {
    unlock_displays
    [ -e "$display_lock" ] || (umask 0 && : >>"$display_lock") 2>/dev/null
    exec 4<"$display_lock" && flock -w 60 4 || fail "cannot take $display_lock"
}
unlock_displays() { exec 4<&-; }

# Exports DISPLAY for a fresh virtual screen of 1280 × 800 (or the size $1, which also bounds
# what xrandr may make of it later) that a client has reached. The
# display numbers are the whole machine's: a server that cannot be reached once started keeps
# its number while another one starts, then ends; the test's output tells. The server never
# resets: by default it does when its last client leaves, and a client that connects meanwhile
# (the tray host, just after the check that reached it) is turned away.
start_display() {
    lock_displays
    unreachable=""
    for attempt in 1 2 3; do
        : >"$work/display"
        Xvfb -displayfd 3 -screen 0 "${1:-1280x800}x24" -nolisten tcp -noreset 3>"$work/display" 4<&- \
            2>>"$work/xvfb.log" &
        server=$!
        if ! wait_for 30 test -s "$work/display"; then
            end_processes $unreachable "$server"
            fail "Xvfb did not start: $(cat "$work/xvfb.log")"
        fi
        DISPLAY=":$(cat "$work/display")"
        export DISPLAY
        if wait_for 30 display_reachable "$server"; then
            displays="$displays $server"
            end_processes $unreachable
            unlock_displays
            return 0
        fi
        kill -0 "$server" 2>/dev/null && condition="still running" || condition="ended"
        say "the X server on $DISPLAY could not be reached, $condition (attempt $attempt)"
        unreachable="$unreachable $server"
    done
    end_processes $unreachable
    fail "no X server could be reached: $(cat "$work/xvfb.log")"
}
display_reachable() { kill -0 "$1" && xdotool getdisplaygeometry; }

# Exports DISPLAY for a virtual screen of this network and mount namespace's own; run as root in
# fresh ones. Its clients reach it through its abstract socket, which lives in the network
# namespace, and the directories of its socket file and compiled keymap are this namespace's
# own: no X server elsewhere on the machine can take its number, remove or replace its socket
# or overwrite its keymap, nor it theirs.
start_private_display() {
    mkdir -p -m 1777 /tmp/.X11-unix &&
        mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix &&
        mount -t tmpfs -o mode=0755 tmpfs /var/lib/xkb ||
        fail "cannot give the X server directories of its own"
    start_display "$@"
}

# A tray host along the top edge, on the right.
start_tray_host() {
    trayer --edge top --align right --widthtype request --height 24 --SetDockType true \
        >"$work/trayer.log" 2>&1 &
    track $!
    wait_for 30 xdotool search --onlyvisible --class trayer ||
        fail "the tray host did not show: $(cat "$work/trayer.log")"
}

# A window manager that frames windows and keeps the room panels reserve free of them.
start_window_manager() {
    openbox >"$work/openbox.log" 2>&1 &
    track $!
    # It tells the free area once it has started: a window mapped before may stay unmapped.
    wait_for 30 work_area_known ||
        fail "the window manager did not start: $(cat "$work/openbox.log")"
}

work_area_known() { xprop -root -notype _NET_WORKAREA | grep -q =; }

# The free area of the screen, as the window manager tells it: "<x> <y> <width> <height>".
work_area() { xprop -root -notype _NET_WORKAREA | sed -e 's/^[^=]*= *//' | tr -d , | cut -d ' ' -f 1-4; }

# "<x> <y> <width> <height>" of the window $1 with the frame the window manager put around it;
# fails while it has none.
window_frame() {
    extents=$(xprop -id "$1" -notype _NET_FRAME_EXTENTS 2>/dev/null) || return 1
    case "$extents" in *=*) ;; *) return 1 ;; esac
    set -- $(echo "${extents#*=}" | tr -d ,) $(xwininfo -id "$1" |
        awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
            /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
    echo $(($5 - $1)) $(($6 - $3)) $(($7 + $1 + $2)) $(($8 + $3 + $4))
}

# The rectangle "$1 $2 $3 $4" lies within "$5 $6 $7 $8" (x y width height each).
rectangle_within() {
    [ "$1" -ge "$5" ] && [ "$2" -ge "$6" ] && [ $(($1 + $3)) -le $(($5 + $7)) ] &&
        [ $(($2 + $4)) -le $(($6 + $8)) ]
}

# Closes the window $1 as its user does, with Alt+F4 through the window manager.
close_window() {
    xdotool windowactivate --sync "$1" key --clearmodifiers alt+F4
}

# The stand-in notification server on the session bus.
start_notification_server() {
    "$helpers/NotificationServerStandIn" >"$work/notification-server.log" 2>&1 &
    track $!
    wait_for 30 dbus-send --session --print-reply --dest=org.freedesktop.DBus \
        /org/freedesktop/DBus org.freedesktop.DBus.GetNameOwner \
        string:org.freedesktop.Notifications ||
        fail "the stand-in notification server did not start"
}

# Every call the notification server received, as its JSON record.
notification_calls() {
    dbus-send --session --print-reply=literal --dest=org.freedesktop.Notifications \
        /test/tollward/NotificationServer test.tollward.NotificationServer.RecordedCalls
}

# The id of the newest notification titled "$1" that offers the action key "$2"; fails when
# there is none.
notification_id() {
    notification_calls | awk -v title="\"summary\": \"$1\"" -v key="\"$2\"" '
        /"actions": \[/ { offers = 0 }
        index($0, key) { offers = 1 }
        /"id": [0-9]+/ { id = $0; gsub(/[^0-9]/, "", id) }
        index($0, title) && offers { found = id }
        END { if (found == "") exit 1; print found }'
}

# Answers notification $1 with the action key $2, as the user's click on its button.
invoke_notification_action() {
    dbus-send --session --print-reply --dest=org.freedesktop.Notifications \
        /test/tollward/NotificationServer test.tollward.NotificationServer.InvokeAction \
        "uint32:$1" "string:$2" >/dev/null
}

# The program's last log lines, for a failure's reader.
show_logs() {
    for log in "$work"/*.log; do
        [ -f "$log" ] || continue
        say "--- $(basename "$log")"
        tail -n 20 "$log" >&2
    done
}

# After a session: what failed is shown, then everything started is ended.
after_session() {
    if [ "$1" -ne 0 ] && [ "$1" -ne 77 ]; then
        [ -z "${DISPLAY:-}" ] || screenshot "failed-$test_name"
        show_logs
    fi
    end_started
}

# The desktop's own choice of font at $1 points, which qt6ct hands every Qt program.
choose_font_size() {
    mkdir -p "$work/config/qt6ct" || fail "no configuration directory"
    printf '[Fonts]\ngeneral="DejaVu Sans,%s,-1,5,50,0,0,0,0,0"\n' "$1" \
        >"$work/config/qt6ct/qt6ct.conf"
    export XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORMTHEME=qt6ct
}

# --- The program ---

# One rule of settings.json: $1 bytes within $2 seconds at the level $3, enabled when $4 is true.
rule_json() {
    printf '{"id": "%s", "windowSeconds": %s, "thresholdBytes": %s, "level": "%s", "enabled": %s}' \
        "$(tr a-f A-F </proc/sys/kernel/random/uuid)" "$2" "$1" "$3" "$4"
}

# Settings of a user who has been through onboarding in the directory $1, with the rules $2 (a
# list of rule_json), sampling every $3 seconds, pausing when stepping in; $4, when given, adds
# keys (such as the app policies).
write_settings_with() {
    mkdir -p -m 0700 "$1"
    cat >"$1/settings.json" <<SETTINGS
{"planGB": 2, "billingCycleStartDay": 1, "profile": "developer", "rules": [$2],
 "sampleInterval": $3, "meteredOnly": true, "notify": true, "enforcementAction": "suspend",${4:+
 $4,}
 "onboarded": true, "updateCheckConsent": "denied", "explainConsent": "denied"}
SETTINGS
}

# Settings with one rule quick to break: 1 MB in a minute asks the user. Sampling every $2
# seconds.
write_settings() {
    write_settings_with "$1" "$(rule_json 1048576 60 ask true)" "$2"
}


# Starts the program on the state directory $1, its output in $work/$2.log, in the time zone
# $3 when given; sets program_pid. Qt chooses the platform as the program does when a person
# starts it.
start_program() {
    (
        unset QT_QPA_PLATFORM
        [ -z "${3:-}" ] || export TZ="$3"
        TOLLWARD_STATE_DIR="$1" exec "$program"
    ) >"$work/$2.log" 2>&1 &
    program_pid=$!
    track "$program_pid"
}

# Waits until the program has ended and sets program_status.
wait_for_program_end() {
    wait_for 60 program_ended || fail "the program did not end"
    wait "$program_pid"
    program_status=$?
}
program_ended() { has_ended "$program_pid"; }

# "<window> <x> <y> <width> <height> <title>" for each visible window of the program.
program_windows() {
    for window in $(xdotool search --onlyvisible --class '^Tollward$' 2>/dev/null); do
        geometry=$(xdotool getwindowgeometry --shell "$window" 2>/dev/null) || continue
        eval "$geometry"
        printf '%s %s %s %s %s %s\n' "$window" "$X" "$Y" "$WIDTH" "$HEIGHT" \
            "$(xdotool getwindowname "$window" 2>/dev/null)"
    done
}

# The program's tray icon: its small window inside the tray host.
tray_icon() { program_windows | awk '$4 <= 48 && $5 <= 48 { print; found = 1 } END { exit !found }'; }

# The panel, as a pop-up or as the window that stands in for the tray: its content is 340
# pixels wide, with an edge around it. A toast is exactly 340 wide.
panel_window() { program_windows | awk '$4 > 340 && $4 <= 360 { print; found = 1 } END { exit !found }'; }
toast_window() { program_windows | awk '$4 == 340 { print; found = 1 } END { exit !found }'; }
panel_closed() { ! panel_window; }
# A context menu: wider than an icon, narrower than the panel.
context_menu() { program_windows | awk '$4 > 48 && $4 < 340 { found = 1 } END { exit !found }'; }

window_titled() {
    program_windows | awk -v title="$1" '
        { window = $1; for (i = 1; i <= 5; i++) sub(/^[^ ]* /, "") }
        $0 == title { print window; found = 1 }
        END { exit !found }'
}

# The window titled $1 carries the program's icon, as taskbars and Alt+Tab read it: at 16
# pixels and at 128, the largest that fits one request to the X server.
window_has_icon() {
    window=$(window_titled "$1" | head -n 1) && [ -n "$window" ] || return 1
    xprop -id "$window" _NET_WM_ICON >"$work/icon.txt" 2>&1 &&
        grep -q 'Icon (16 x 16)' "$work/icon.txt" && grep -q 'Icon (128 x 128)' "$work/icon.txt"
}

# Clicks the middle of the tray icon with mouse button $1.
click_tray_icon() {
    set -- "$1" $(tray_icon | head -n 1)
    [ $# -ge 6 ] || fail "no tray icon to click"
    xdotool mousemove --sync $(($3 + $5 / 2)) $(($4 + $6 / 2)) click "$1"
}

# The whole screen as $work/pictures/$1.png.
screenshot() { import -window root "$work/pictures/$1.png"; }

# --- Processes ---

# The state letter of /proc/<pid>/stat: R running, S sleeping, T stopped, Z zombie.
process_state() { sed -e 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1; }
is_stopped() { [ "$(process_state "$1")" = T ]; }
is_running() { case "$(process_state "$1")" in R | S | D) return 0 ;; *) return 1 ;; esac; }
# Gone, or a zombie not yet reaped.
has_ended() { case "$(process_state "$1")" in '' | Z) return 0 ;; *) return 1 ;; esac; }
# The pid of a process named $1 that has not ended, a child of $2 when given; fails when there
# is none.
running_named() {
    for stat in /proc/[0-9]*/stat; do
        read -r line 2>/dev/null <"$stat" || continue
        case "$line" in
        *"($1) "[!Z]" "${2:-[0-9]*}" "*)
            echo "${line%% *}"
            return 0
            ;;
        esac
    done
    return 1
}
# The pid of a resume shell that would continue the pid $1; fails when none runs.
resume_shell() {
    for cmdline in /proc/[0-9]*/cmdline; do
        case "$(tr '\0' ' ' <"$cmdline" 2>/dev/null)" in
        *"kill -CONT $1 "*)
            cmdline=${cmdline%/cmdline}
            echo "${cmdline#/proc/}"
            return 0
            ;;
        esac
    done
    return 1
}
has_resume_shell() { resume_shell "$1" >/dev/null; }

# --- State files, in the state directory $state ---

# The times of the ledger's buckets, in seconds since 2001, one a line in time order.
bucket_times() { tr -d ' \n' <"$state/ledger.json" | grep -o '"at":[^,}]*' | cut -d : -f 2 | sort -n; }
# The saved ledger holds a pass made at or after the Unix time $1.
ledger_saved_since() {
    newest=$(bucket_times | tail -n 1)
    [ -n "$newest" ] &&
        awk -v at="$newest" -v since="$1" 'BEGIN { exit !(at + 978307200 >= since) }'
}

# --- Networks ---

# A second network namespace holding the far host at 203.0.113.10, joined to this one by a
# veth pair, whose default route goes through the gateway $1 (a phone hotspot's 172.20.10.1
# makes the route metered). Run as root inside a fresh network and mount namespace. Mounts sysfs
# afresh so that the interface tools see this namespace's interfaces, and starts the far host's
# sink on port 9000, returning once it listens.
make_networks() {
    mount -t sysfs sysfs /sys || fail "cannot mount sysfs"
    ip link set lo up
    unshare -n sleep 100000 &
    far_host=$!
    track "$far_host"
    wait_for 30 namespace_differs "$far_host" || fail "the far host's namespace did not appear"
    ip link add tw0 type veth peer name tw1 &&
        ip link set tw1 netns "$far_host" &&
        ip addr add "${1%.*}.2/28" dev tw0 &&
        ip link set tw0 up &&
        ip route add default via "$1" &&
        nsenter -t "$far_host" -n sh -c "
            ip link set lo up && ip addr add $1/28 dev tw1 && ip link set tw1 up &&
            ip addr add 203.0.113.10/32 dev lo" ||
        fail "cannot set up the networks"
    nsenter -t "$far_host" -n "$helpers/TrafficSink" 9000 &
    track $!
    wait_for 30 sink_listening || fail "the far host's sink does not listen"
}
namespace_differs() { [ "$(readlink "/proc/$1/ns/net")" != "$(readlink /proc/self/ns/net)" ]; }
sink_listening() { nsenter -t "$far_host" -n ss -Hltn 'sport = :9000' | grep -q .; }
# The bytes tw0 received and sent so far, by its own counters.
tw0_bytes() {
    echo $(($(cat /sys/class/net/tw0/statistics/rx_bytes) +
        $(cat /sys/class/net/tw0/statistics/tx_bytes)))
}
# The bytes tw0 moved since its counters stood at $1.
tw0_moved_since() { echo $(($(tw0_bytes) - $1)); }
# tw0 moved at least $2 bytes since its counters stood at $1.
tw0_moved_at_least() { [ "$(tw0_moved_since "$1")" -ge "$2" ]; }
# Waits until the Unix time $1: the app sends meanwhile.
sending_until() { while [ "$(date +%s)" -lt "$1" ]; do sleep 1; done; }

# An ordinary user, known in this mount namespace only: its name and group go into copies of
# /etc/passwd and /etc/group mounted over the real ones. Sets test_uid.
make_user() {
    test_uid=4242
    while getent passwd "$test_uid" >/dev/null || getent group "$test_uid" >/dev/null; do
        test_uid=$((test_uid + 1))
    done
    cp /etc/passwd "$work/passwd" && cp /etc/group "$work/group" &&
        echo "tollward-test:x:$test_uid:$test_uid:Tollward test:$work/home:/bin/sh" >>"$work/passwd" &&
        echo "tollward-test:x:$test_uid:" >>"$work/group" &&
        mount --bind "$work/passwd" /etc/passwd &&
        mount --bind "$work/group" /etc/group ||
        fail "cannot make the test user"
    mkdir -p -m 0700 "$work/home" && chown "$test_uid:$test_uid" "$work/home"
}

# Runs a command as the test user, with a clean environment.
as_test_user() {
    setpriv --reuid="$test_uid" --regid="$test_uid" --clear-groups \
        env -i PATH="$PATH" HOME="$work/home" USER=tollward-test LANG=C.UTF-8 \
        XDG_RUNTIME_DIR="$work/home" ${DISPLAY:+DISPLAY="$DISPLAY"} "$@"
}

# A fresh scratch directory, removed at the end after its pictures are copied out.
make_work() {
    work=$(mktemp -d) || fail "no scratch directory"
    mkdir -p "$work/pictures" "$pictures" || fail "no directory for the pictures"
    trap 'status=$?; end_started; cp "$work"/pictures/*.png "$pictures/" 2>/dev/null; rm -rf "$work"
        exit $status' EXIT
}
