#!/bin/sh
# The whole program killed (SIGKILL) at each step of a pause, with a real app it pauses: in network
# namespaces of the test's own where the default route goes through a phone-hotspot gateway, an
# ordinary user's TrafficSender breaks a rule that pauses it. A preloaded library (KillPoint)
# counts the steps of the pause and ends the program at the one named, counted by step: the n-th
# SIGSTOP, resume-shell launch or save of suspended.json, just before or just after it.
#
# After each kill every process of the app runs, or is listed in suspended.json with a resume
# shell running that names it; after the next start and its quit the app runs and no resume shell
# is left.
#
# Usage: pause-kill-tests.sh <test> <program> <helpers> <KillPoint library>
#   one        one process: before and after each save, the shell's launch and the stop
#   two        two processes: between their stops and after the last
#   replaced   two paused processes, one of which ends: its app's shell gives way to another;
#              before and after that launch and its save
#   full-disk  the state directory full: the pause stops nothing, is told once however often the
#              rule tries again, and nothing is left behind; with room again the app is paused
#   held-resume  a second process's pause held on its way to the disk while the user resumes and
#              snoozes the app: once let go it stops nothing
#   once       a fast app is paused once: what it sent before its stop is no new breach
#   held-save  on one core, the passes go on while the pause's record is held on its way
#   resumed-by-its-shell  the resume shell's wait cut short: the app it continues is let go of,
#              then paused again by the rule after the cool-down
#   across-a-sleep  the program and the shell stopped while the program's wall clock moves on
#              40 minutes, as over a sleep of the machine: once awake the program resumes the app
#   clock-set-at-boot  a run that paused the app, then a run whose clock is 3 hours behind at its
#              start and set right seconds later: the first run's times are kept as they were
#   after-a-warning  a milder rule warns about the app first; the rule that pauses it still acts
#              as soon as it is crossed
#   clock-runs-in-a-row  the app set to always block: a run that asked about it, a run 3 hours
#              behind that asked too and quit in its settling minutes, then one still behind past
#              them: the second run's times stay where it stamped them, the first run's move back
#              to the third's start
#   user-stopped  two processes of the app stopped by the user (one whose main thread has
#              ended), another one paused by the rule, then paused again and a later process
#              paused in turn: the user's stay stopped after the pause's shell fires and after
#              quit; every process the program paused runs
#   user-stopped-notified  the same through Pause in the notification about the app
#   traced     an app sending as fast as it can under a tracer (strace -f), which stops it at each
#              system call: the rule pauses it within a pass or two, it holds still while paused,
#              and it runs on once its pause's shell fires, and again after quit
#   traced-notified  the same app paused through Pause in the notification about it, until quit
# Exit status 77 means skipped, with the reason on stderr.
set -u

here=$(cd "$(dirname "$0")" && pwd)
test_name=$1
program=$2
helpers=$3
preload=$4
work=${5:-}
. "$here/session.sh"

bus_config="$here/../session-bus.conf"
# Each process of the app moves this many bytes a second: the rule's 1 MB a minute is broken
# within a pass or two.
sender_rate=1048576

# Settings whose one rule pauses an app that moves 1 MB in a minute, sampling every second;
# with $2 = false the rule is off.
write_pausing_settings() {
    write_settings_with "$1" "$(rule_json 1048576 60 enforce "$2")" 1
}

# Settings whose one rule is off and in which the app is set to always block: it is asked about,
# never paused, once it moves a quarter mebibyte in a minute.
write_blocking_settings() {
    write_settings_with "$1" "$(rule_json 1048576 60 enforce false)" 1 \
        '"appPolicies": {"TrafficSender": "always"}'
}

# The file that holds the preloaded program's thread at the point it names.
holding="$work/hold"

# libfaketime's library, its build for threaded programs where there is one.
faketime_library() {
    for library in /usr/lib/*/faketime/libfaketimeMT.so.1 /usr/lib/*/faketime/libfaketime.so.1; do
        [ -f "$library" ] && echo "$library" && return 0
    done
    return 1
}
# From here on the wall clock of what this shell runs is off the real one by the offset the file
# $fake_clock holds, read at each reading of the clock; the monotonic clock is left alone.
use_fake_clock() {
    export LD_PRELOAD="${LD_PRELOAD:-} $(faketime_library)" FAKETIME_TIMESTAMP_FILE="$fake_clock" \
        FAKETIME_NO_CACHE=1 FAKETIME_DONT_FAKE_MONOTONIC=1
}

# Starts the program without a display on the state directory $1, its output in $work/$2.log;
# with $3, preloaded with KillPoint logging its steps to $3, killing at the point $4 names and
# holding at the one $holding names. Bound to the processor $pinned_cpu where that is set. On
# the clock $fake_clock sets where that is set, with the tools it runs.
start_program_offscreen() {
    (
        export QT_QPA_PLATFORM=offscreen TOLLWARD_STATE_DIR="$1"
        if [ -n "${3:-}" ]; then
            export LD_PRELOAD="$preload" TOLLWARD_KILL_EVENTS="$3" TOLLWARD_KILL_AT="$4" \
                TOLLWARD_HOLD_AT="$holding"
        fi
        [ -z "${fake_clock:-}" ] || use_fake_clock
        [ -z "${pinned_cpu:-}" ] || exec taskset -c "$pinned_cpu" "$program"
        exec "$program"
    ) >"$work/$2.log" 2>&1 &
    program_pid=$!
    track "$program_pid"
}

# The program reads SIGTERM on its main loop once it blocks it: only then does SIGTERM mean Quit.
takes_sigterm() {
    mask=$(awk '/^SigBlk:/ { print $2 }' "/proc/$program_pid/status" 2>/dev/null)
    [ -n "$mask" ] && [ $((0x${mask#????????} & 0x4000)) -ne 0 ]
}

start_senders() {
    senders=""
    for _ in $(seq "$1"); do
        # A session of its own: no process group of a protected tool around it.
        setsid "$helpers/TrafficSender" 203.0.113.10 9000 "$sender_rate" &
        senders="$senders $!"
        track $!
    done
}

all_stopped() {
    for pid in "$@"; do is_stopped "$pid" || return 1; done
}
# Every process runs and no resume shell is left for any.
all_running_unwatched() {
    for pid in "$@"; do
        is_running "$pid" && ! has_resume_shell "$pid" || return 1
    done
}
# suspended.json lists the pid.
listed() {
    tr -d ' \n' <"$state/suspended.json" 2>/dev/null |
        grep -Eq "\"pids\":\[([0-9]+,)*$1(,[0-9]+)*\]"
}

# What a kill must leave: each process runs, or is listed with a shell running that names it.
check_covered() {
    for pid in "$@"; do
        is_running "$pid" && continue
        is_stopped "$pid" || fail "$point: process $pid is neither running nor stopped"
        listed "$pid" || fail "$point: stopped process $pid is not in suspended.json: $(cat "$state/suspended.json" 2>&1)"
        has_resume_shell "$pid" || fail "$point: no resume shell runs for stopped process $pid"
    done
}

# The lines of the steps logged so far, of the step $1 ("<step> <n>", without " done").
steps_so_far() { grep -c "^$1 [0-9]*\$" "$events"; }
# The last $1 lines logged of the pause's steps, without the sampling passes around them.
last_pause_steps() { grep -v '^sample ' "$events" | tail -n "$1"; }
# The pause is complete: its last step, the save after the stops, has landed.
pause_complete() { all_stopped "$@" && last_pause_steps 1 | grep -q '^save [0-9]* done$'; }

# The next start takes over what the killed run left, and its quit leaves the app running with
# no resume shell. The rule is off: nothing is paused again meanwhile.
check_next_start() {
    [ -z "${1:-}" ] || write_pausing_settings "$state" false
    start_program_offscreen "$state" "$cycle-next"
    wait_for 60 all_running_unwatched $senders ||
        fail "$point: the next start left a process stopped or a resume shell running"
    wait_for 30 takes_sigterm || fail "$point: the next start never blocked SIGTERM"
    kill -TERM "$program_pid"
    wait_for_program_end
    [ "$program_status" -eq 0 ] || fail "$point: the next run ended with status $program_status"
    all_running_unwatched $senders || fail "$point: Quit left a process stopped or a shell running"
    [ ! -e "$state/suspended.json" ] || [ "$(tr -d ' \n' <"$state/suspended.json")" = "[]" ] ||
        fail "$point: paused apps left after Quit: $(cat "$state/suspended.json")"
}

# Pauses the app's $1 processes and kills the program at the step $2 ("<step> <n> <when>"). With
# $3 = replaced, once all are paused one process ends, and n counts from then on.
cycle=0
killed_pause() {
    cycle=$((cycle + 1))
    state="$work/state-$cycle"
    events="$work/events-$cycle"
    killing="$work/point-$cycle"
    point=$2
    write_pausing_settings "$state" true
    start_senders "$1"
    [ "${3:-}" = replaced ] || echo "$point" >"$killing"
    start_program_offscreen "$state" "$cycle" "$events" "$killing"
    if [ "${3:-}" = replaced ]; then
        wait_for 90 pause_complete $senders || fail "$point: the app was not paused"
        set -- $point
        point="$1 $(($(steps_so_far "$1") + $2)) $3"
        echo "$point" >"$killing"
        set -- $senders
        kill -KILL "$1"
        wait "$1" 2>/dev/null
        shift
        senders="$*"
    fi
    wait_for 90 program_ended || fail "$point was never reached: $(last_pause_steps 5 2>&1)"
    wait "$program_pid"
    status=$?
    [ "$status" -eq 137 ] || fail "$point: the program ended with status $status, not by SIGKILL"
    [ "$(last_pause_steps 1)" = "kill $point" ] || fail "$point: killed elsewhere: $(last_pause_steps 3)"
    check_covered $senders
    check_next_start rule-off
    end_processes $senders
    say "ok: killed at $point"
}

one_session() {
    for point in "save 1 before" "save 1 after" "launch 1 before" "launch 1 after" \
        "stop 1 before" "stop 1 after" "save 2 before" "save 2 after"; do
        killed_pause 1 "$point"
    done
}

two_session() {
    for point in "stop 1 after" "stop 2 before" "stop 2 after"; do
        killed_pause 2 "$point"
    done
}

replaced_session() {
    for point in "launch 1 before" "launch 1 after" "save 1 before" "save 1 after"; do
        killed_pause 2 "$point" replaced
    done
}

# The record's save began, and the save after its failure, for $1 pauses.
records_tried() { [ "$(grep -c '^write [0-9]* done$' "$events" 2>/dev/null)" -ge $(($1 * 2)) ]; }
# The number of notifications titled $1 posted so far.
notices_titled() { notification_calls | grep -cF "\"summary\": \"$1\""; }

# The state directory (a full file system of its own) has no room for the pause's record. The
# rule tries again after each cool-down; the user is told once. With room, the app is paused.
full_disk_session() {
    cycle=full
    state="$work/full"
    events="$work/events-full"
    point="a full disk"
    write_pausing_settings "$state" true
    dd if=/dev/zero of="$state/filler" bs=4096 2>/dev/null
    start_senders 1
    start_program_offscreen "$state" full "$events" "$work/no-point"
    wait_for 120 records_tried 4 || fail "the rule did not try four times: $(last_pause_steps 5)"
    ! grep -q '^stop\|^launch\|^save' "$events" ||
        fail "a pause whose record could not be saved went on: $(last_pause_steps 20)"
    all_running_unwatched $senders || fail "the app was paused without a record"
    told=$(notices_titled "TrafficSender could not be paused")
    [ "$told" -eq 1 ] || fail "told $told times that the app could not be paused: $(notification_calls)"
    rm "$state/filler"
    wait_for 60 pause_complete $senders || fail "with room the app was not paused: $(last_pause_steps 5)"
    check_covered $senders
    kill -KILL "$program_pid"
    wait_for_program_end
    check_covered $senders
    check_next_start rule-off
    end_processes $senders
    say "ok: nothing paused without room for its record, told once; paused once there was room"
}

# Holds the preloaded program's thread at the point $1 names until release_hold.
hold_at() { echo "$1" >"$holding"; }
release_hold() { rm -f "$holding"; }
# The point $1 holds a thread.
held() { grep -qx "hold $1" "$events"; }
# At least $2 lines "<step> <n> done" of the step $1.
done_at_least() { [ "$(grep -c "^$1 [0-9]* done\$" "$events")" -ge "$2" ]; }
# Waits up to $2 seconds for $1 more sampling passes to begin: each begins once the one before it
# has ended.
wait_for_passes() { wait_for "$2" passes_begun $(($(steps_so_far sample) + $1)); }
passes_begun() { [ "$(steps_so_far sample)" -ge "$1" ]; }

# Ends the program with SIGTERM, which resumes what it paused.
quit_program() {
    kill -TERM "$program_pid"
    wait_for_program_end
    [ "$program_status" -eq 0 ] || fail "$point: the program ended with status $program_status"
}

# The app's first process paused by the rule; the record of a second one's pause held on its way
# to the disk while the user answers the first pause's notification with "Resume + snooze". Once
# the record lands nothing of the app is stopped, not then and not in the passes after it.
held_resume_session() {
    state="$work/held"
    events="$work/events-held"
    point="a pause held while its app was resumed"
    write_pausing_settings "$state" true
    start_senders 1
    first=$senders
    start_program_offscreen "$state" held "$events" "$work/no-point"
    wait_for 90 pause_complete $first || fail "the app's first process was not paused"
    wait_for 30 notification_id "TrafficSender was paused" resumeAndSnooze ||
        fail "no notification of the pause offers Resume + snooze: $(notification_calls)"
    notice=$(notification_id "TrafficSender was paused" resumeAndSnooze)
    record=$(($(steps_so_far write) + 1))
    stops=$(steps_so_far stop)
    hold_at "write $record before"
    start_senders 1
    senders="$first $senders"
    wait_for 60 held "write $record before" ||
        fail "the second process's pause did not begin: $(last_pause_steps 5)"
    invoke_notification_action "$notice" resumeAndSnooze
    wait_for 30 is_running $first || fail "Resume + snooze did not resume the paused process"
    release_hold
    # The held record lands, then the save of the resume queued behind it; the passes after
    # those would pause the app again but for the snooze.
    wait_for 30 done_at_least save $((record + 1)) ||
        fail "the saves after the held one did not land: $(last_pause_steps 5)"
    wait_for_passes 3 30 || fail "the sampling passes stopped"
    [ "$(steps_so_far stop)" -eq "$stops" ] ||
        fail "the resumed app was stopped again: $(last_pause_steps 12)"
    all_running_unwatched $senders || fail "a process of the resumed app is stopped or watched"
    [ "$(tr -d ' \n' <"$state/suspended.json")" = "[]" ] ||
        fail "the resumed app is still listed: $(cat "$state/suspended.json")"
    quit_program
    end_processes $senders
    say "ok: a pause on its way yielded to Resume + snooze"
}

# An app sending 16 MiB a second is paused once, in each of two runs: what it sent before its
# stop, counted in the passes after it, is no new breach once the rule's cool-down has passed.
once_session() {
    sender_rate=16777216
    for run in 1 2; do
        cycle=once-$run
        state="$work/$cycle"
        events="$work/events-$cycle"
        point="run $run"
        write_pausing_settings "$state" true
        posted=$(notices_titled "TrafficSender was paused")
        start_senders 1
        start_program_offscreen "$state" "$cycle" "$events" "$work/no-point"
        wait_for 90 pause_complete $senders || fail "$point: the app was not paused"
        # Twice the cool-down of 10 s after an attempt, at a pass a second.
        wait_for_passes 20 90 || fail "$point: the sampling passes stopped"
        [ "$(steps_so_far stop)" -eq 1 ] ||
            fail "$point: paused again: $(grep '^stop' "$events" | tr '\n' ' ')"
        told=$(($(notices_titled "TrafficSender was paused") - posted))
        [ "$told" -eq 1 ] || fail "$point: told $told times that the app was paused"
        records=$(grep -o '"app"' "$state/enforcement-history.json" | wc -l)
        [ "$records" -eq 1 ] ||
            fail "$point: $records records of enforcement: $(cat "$state/enforcement-history.json")"
        quit_program
        end_processes $senders
        say "ok: $point paused the app once"
    done
}

# The processors the process $1 may run on, as a list like "0-3,6".
allowed_cpus() { awk '/^Cpus_allowed_list:/ { print $2 }' "/proc/$1/status"; }

# Bound to one processor, the program goes on sampling while the record of a pause is held on
# its way to the disk for seconds.
held_save_session() {
    state="$work/one-core"
    events="$work/events-one-core"
    point="a record held on one processor"
    pinned_cpu=$(allowed_cpus self | cut -d , -f 1 | cut -d - -f 1)
    write_pausing_settings "$state" true
    # The first save of suspended.json is the first pause's record.
    hold_at "write 1 before"
    start_senders 1
    start_program_offscreen "$state" one-core "$events" "$work/no-point"
    wait_for 90 held "write 1 before" || fail "no pause began: $(last_pause_steps 5)"
    [ "$(allowed_cpus "$program_pid")" = "$pinned_cpu" ] ||
        fail "the program is not bound to processor $pinned_cpu"
    wait_for_passes 4 30 || fail "no sampling pass ended while the record was held"
    release_hold
    wait_for 30 pause_complete $senders || fail "the pause did not end once its record landed"
    quit_program
    end_processes $senders
    say "ok: the passes went on while a record was held"
}

# The process runs, is not listed in suspended.json, and no resume shell names it.
let_go() { is_running "$1" && ! listed "$1" && ! has_resume_shell "$1"; }
# A second pause of the app's one process has landed.
paused_again() {
    [ "$(steps_so_far stop)" -ge 2 ] && pause_complete "$1" && listed "$1" && has_resume_shell "$1"
}

# Cuts short the wait of the resume shell that would continue $1, as when its 30 minutes are up,
# and waits until it has continued $1.
end_pause_by_its_shell() {
    shell=$(resume_shell "$1") || fail "$point: no resume shell runs for the paused app"
    wait_for 30 running_named sleep "$shell" || fail "$point: the resume shell $shell does not sleep"
    kill -TERM "$(running_named sleep "$shell")"
    wait_for 30 is_running "$1" || fail "$point: the resume shell did not continue the app"
}

# The rule pauses the app; its resume shell's wait is cut short, as when its 30 minutes are up,
# and the shell continues the app. The program lets go of it within a few passes; the app, still
# sending, is paused again once the rule's cool-down of 10 s after the first pause is over.
resumed_by_its_shell_session() {
    state="$work/resumed"
    events="$work/events-resumed"
    point="a pause its shell ended"
    write_pausing_settings "$state" true
    start_senders 1
    start_program_offscreen "$state" resumed "$events" "$work/no-point"
    wait_for 90 pause_complete $senders || fail "the app was not paused: $(last_pause_steps 5)"
    end_pause_by_its_shell $senders
    # Well within the cool-down, before which nothing pauses the app again.
    wait_for 30 let_go $senders ||
        fail "the app its shell continued was not let go, with $(steps_so_far stop) stops: $(cat "$state/suspended.json")"
    wait_for 60 paused_again $senders ||
        fail "the app was not paused again: $(last_pause_steps 8); $(cat "$state/suspended.json")"
    quit_program
    end_processes $senders
    say "ok: the app its shell continued was let go, then paused again"
}

# The pause is over: its shell has ended, and the app runs unlisted with no shell naming it, or
# has been paused anew since the wake (by $1 stops), which only a running, unlisted app can be.
woken_free() {
    has_ended "$shell" &&
        { let_go $senders || [ "$(steps_so_far stop)" -gt "$1" ]; }
}

# The rule pauses the app; then the machine sleeps past the pause's 30 minutes: the program and
# the resume shell's process group are stopped while the program's wall clock moves on 40
# minutes, and continued. The shell's wait counts only time awake, as over a real sleep, so
# resuming the app is the program's: within a few passes the app runs, is no longer listed, and
# its shell is ended.
across_a_sleep_session() {
    state="$work/asleep"
    events="$work/events-asleep"
    point="a sleep of the machine"
    fake_clock="$work/clock"
    echo +0 >"$fake_clock"
    write_pausing_settings "$state" true
    start_senders 1
    start_program_offscreen "$state" asleep "$events" "$work/no-point"
    wait_for 90 pause_complete $senders || fail "the app was not paused: $(last_pause_steps 5)"
    shell=$(resume_shell $senders) || fail "no resume shell runs for the paused app"
    # The shell is on the real clock: the 40 minutes pass for the program alone.
    ! grep -q faketime "/proc/$shell/maps" || fail "the resume shell runs on the program's clock"
    group=$(sed -e 's/^.*) //' "/proc/$shell/stat" | cut -d ' ' -f 3)
    kill -STOP "$program_pid" "-$group"
    wait_for 30 all_stopped "$program_pid" "$shell" || fail "the program and the shell did not stop"
    echo +40m >"$fake_clock.new" && mv "$fake_clock.new" "$fake_clock"
    moved=$(($(use_fake_clock && date +%s) - $(date +%s)))
    [ "$moved" -ge 2390 ] || fail "the fake clock moved on $moved s, not 40 minutes"
    stops=$(steps_so_far stop)
    passes=$(steps_so_far sample)
    kill -CONT "-$group" "$program_pid"
    # Watched from the wake on: an app that still sends may soon be paused anew.
    wait_for 30 woken_free "$stops" ||
        fail "the app's pause outlasted a sleep past its 30 minutes, $(($(steps_so_far sample) - passes)) passes after the wake: app state $(process_state $senders), shell state $(process_state "$shell"); $(cat "$state/suspended.json")"
    quit_program
    end_processes $senders
    say "ok: the program resumed the app it paused once awake past its pause"
}

# The times kept in the state files: the ledger's buckets and the enforcement records, one a line.
kept_times() {
    cat "$state/ledger.json" "$state/enforcement-history.json" | tr '{' '\n' |
        grep -o '"at":[^,}]*' | sort
}

# A run pauses the app and quits. The next starts on a clock 3 hours behind, as a hardware clock
# kept in local time west of UTC reads after a boot, and network time sets it right a few passes
# later: every time the first run kept is still there as it was, none moved back by the 3 hours.
clock_set_at_boot_session() {
    state="$work/boot"
    events="$work/events-boot"
    point="a clock set right at boot"
    fake_clock="$work/clock"
    echo +0 >"$fake_clock"
    write_pausing_settings "$state" true
    start_senders 1
    start_program_offscreen "$state" boot-1 "$events" "$work/no-point"
    wait_for 90 pause_complete $senders || fail "the app was not paused: $(last_pause_steps 5)"
    quit_program
    kept_times >"$work/kept-before"
    grep -q . "$work/kept-before" || fail "the first run kept no times"
    # Nothing is paused in the second run: what it keeps is the first run's and its own buckets.
    write_pausing_settings "$state" false
    echo -3h >"$fake_clock"
    behind=$(($(date +%s) - $(use_fake_clock && date +%s)))
    [ "$behind" -ge 10790 ] || fail "the fake clock is $behind s behind, not 3 hours"
    # Its steps are logged after the first run's.
    start_program_offscreen "$state" boot-2 "$events" "$work/no-point"
    wait_for_passes 3 60 || fail "the second run did not sample"
    echo +0 >"$fake_clock.new" && mv "$fake_clock.new" "$fake_clock"
    wait_for_passes 3 60 || fail "the second run stopped sampling once its clock was set right"
    quit_program
    kept_times >"$work/kept-after"
    missing=$(comm -23 "$work/kept-before" "$work/kept-after")
    [ -z "$missing" ] ||
        fail "the first run's times moved: $(echo "$missing" | wc -l) of $(wc -l <"$work/kept-before") are gone, such as $(echo "$missing" | head -n 2 | tr '\n' ' ')"
    end_processes $senders
    say "ok: a clock set right at boot kept the last run's times"
}

# The bytes of the enforcement record of the app's pause.
paused_bytes() {
    tr -d ' \n' <"$state/enforcement-history.json" | grep -o '"bytes":[0-9]*' | head -n 1 |
        cut -d : -f 2
}

warned_of_usage() { [ "$(notices_titled "TrafficSender is using a lot of data")" -ge 1 ]; }

# Two rules: a notify at 500 kB a minute, and a pause at 3 MiB in two minutes. The app sends
# 200 kB a second: it is warned about within seconds, and paused as soon as it crosses 3 MiB,
# not once the warning's five minutes of cool-down are over.
after_a_warning_session() {
    state="$work/warned"
    events="$work/events-warned"
    point="a pause after a warning"
    write_settings_with "$state" \
        "$(rule_json 512000 60 notify true), $(rule_json 3145728 120 enforce true)" 1
    sender_rate=204800
    start_senders 1
    start_program_offscreen "$state" warned "$events" "$work/no-point"
    wait_for 60 warned_of_usage || fail "the app was not warned about: $(notification_calls)"
    # 3 MiB takes about 16 s at this rate; a minute more is ample for a pass to see it.
    wait_for 75 pause_complete $senders ||
        fail "the app was not paused within a minute of crossing 3 MiB: $(last_pause_steps 5)"
    bytes=$(paused_bytes)
    [ -n "$bytes" ] && [ "$bytes" -lt $((3145728 + 60 * sender_rate)) ] ||
        fail "paused only after $bytes bytes: $(cat "$state/enforcement-history.json")"
    quit_program
    end_processes $senders
    say "ok: paused after $bytes bytes, though a milder rule had warned first"
}

# The process $1 runs the app: its start has gone as far as the exec.
runs_the_app() { [ "$(cat "/proc/$1/comm" 2>/dev/null)" = TrafficSender ]; }

# Every thread of the process $1 that has not ended is stopped, and one has not: the process is
# stopped, also one whose main thread has ended.
threads_stopped() {
    live=0
    for stat in /proc/"$1"/task/*/stat; do
        case "$(sed -e 's/^.*) //' "$stat" 2>/dev/null | cut -c1)" in
        T) live=$((live + 1)) ;;
        Z | X | '') ;;
        *) return 1 ;;
        esac
    done
    [ "$live" -gt 0 ]
}

# The main thread of the process $1 has ended; its other threads may run on.
main_thread_ended() { [ "$(process_state "$1")" = Z ]; }

# The user stops the process $1 of the app, as Ctrl+Z in its terminal does.
stop_as_the_user() {
    wait_for 30 runs_the_app "$1" || fail "$point: $1 does not run the app"
    kill -STOP "$1"
    wait_for 30 threads_stopped "$1" || fail "$point: kill -STOP did not stop $1"
}

# The process $1, which the user stopped, is neither listed nor named by a resume shell.
left_to_the_user() {
    ! listed "$1" || fail "$point: the process the user stopped is listed: $(cat "$state/suspended.json")"
    ! has_resume_shell "$1" || fail "$point: a resume shell would continue the process the user stopped"
}

# The process $1 the user stopped is still stopped after $2.
still_theirs() {
    threads_stopped "$1" || fail "$point: after $2: user-stopped $1: $(process_state "$1")"
}

# A process of the app sends a little for a few passes, then the user stops it (kill -STOP, as
# Ctrl+Z does), and one whose main thread has ended too; another one then breaks the rule. Only
# the other is paused and listed: once its pause's shell fires the user's processes are still
# stopped. The rule pauses the other again, and a process of the app that starts after that is
# paused in turn. After quit every process the program paused runs, and the user's are still
# stopped.
user_stopped_session() {
    state="$work/theirs"
    events="$work/events-theirs"
    point="a process the user stopped, and a rule"
    write_pausing_settings "$state" true
    start_program_offscreen "$state" theirs "$events" "$work/no-point"
    wait_for 60 passes_begun 2 || fail "the program did not sample"
    # Well below the rule's 1 MB a minute alone.
    sender_rate=102400
    start_senders 1
    theirs=${senders# }
    setsid "$helpers/TrafficSender" 203.0.113.10 9000 10240 thread &
    threaded=$!
    track $threaded
    wait_for_passes 3 30 || fail "the sampling passes stopped"
    stop_as_the_user "$theirs"
    wait_for 30 main_thread_ended "$threaded" || fail "$point: the main thread of $threaded runs on"
    stop_as_the_user "$threaded"
    sender_rate=1048576
    start_senders 1
    first=${senders# }
    wait_for 60 pause_complete "$first" || fail "the app was not paused: $(last_pause_steps 5)"
    left_to_the_user "$theirs"
    left_to_the_user "$threaded"
    end_pause_by_its_shell "$first"
    still_theirs "$theirs" "the pause ended"
    still_theirs "$threaded" "the pause ended"
    wait_for 60 paused_again "$first" ||
        fail "the app was not paused again: $(last_pause_steps 8); $(cat "$state/suspended.json")"
    start_senders 1
    second=${senders# }
    wait_for 60 pause_complete "$first" "$second" ||
        fail "the process started later was not paused: $(last_pause_steps 5)"
    listed "$first" && listed "$second" ||
        fail "the app paused twice is not listed whole: $(cat "$state/suspended.json")"
    left_to_the_user "$theirs"
    left_to_the_user "$threaded"
    quit_program
    all_running_unwatched "$first" "$second" || fail "quit left a process of the app paused twice stopped"
    still_theirs "$theirs" "quit"
    still_theirs "$threaded" "quit"
    end_processes "$theirs" "$threaded" "$first" "$second"
    say "ok: the process the user stopped stayed stopped; what the program paused, twice, runs"
}

# A process of the app stopped by the user, another sending: the user's Pause from the
# notification about the app stops and lists only the other; after its pause's shell fires and
# after quit the user's process is still stopped and the other runs.
user_stopped_notified_session() {
    state="$work/theirs-notified"
    events="$work/events-theirs-notified"
    point="a process the user stopped, and Pause from a notification"
    write_settings_with "$state" "$(rule_json 1048576 60 ask true)" 1
    start_senders 1
    theirs=${senders# }
    stop_as_the_user "$theirs"
    start_senders 1
    sender=${senders# }
    start_program_offscreen "$state" theirs-notified "$events" "$work/no-point"
    wait_for 60 notification_id "TrafficSender is using a lot of data" suspend ||
        fail "no notification about the app offers Pause: $(notification_calls)"
    invoke_notification_action "$(notification_id "TrafficSender is using a lot of data" suspend)" suspend
    wait_for 30 pause_complete "$sender" || fail "Pause did not pause the app: $(last_pause_steps 5)"
    left_to_the_user "$theirs"
    end_pause_by_its_shell "$sender"
    still_theirs "$theirs" "the pause ended"
    quit_program
    is_running "$sender" || fail "quit left the app stopped"
    still_theirs "$theirs" "quit"
    end_processes "$theirs" "$sender"
    say "ok: Pause from a notification left the process the user stopped to them"
}

# --- An app under a tracer ---

# The pid of the python3 that the tracer $1 traces; fails until it runs python3.
traced_python() {
    for status in /proc/[0-9]*/status; do
        grep -qx "TracerPid:	$1" "$status" 2>/dev/null || continue
        pid=${status#/proc/}
        pid=${pid%/status}
        case "$(readlink "/proc/$pid/exe")" in */python3*)
            echo "$pid"
            return 0
            ;;
        esac
    done
    return 1
}

# Starts an app that sends to the far host as fast as it can, a python3 under `strace -f`, which
# stops it at every system call it makes. Sets traced (its pid) and app (its name, as the
# program names it).
start_traced_app() {
    cat >"$work/flat-out.py" <<'PYTHON'
import socket
import sys

connection = socket.create_connection((sys.argv[1], int(sys.argv[2])))
block = b"x" * 65536
while True:
    connection.sendall(block)
PYTHON
    # A session of its own: no process group of a protected tool around it.
    setsid strace -f -o /dev/null python3 "$work/flat-out.py" 203.0.113.10 9000 &
    tracer=$!
    track "$tracer"
    wait_for 30 traced_python "$tracer" || fail "$point: strace did not start python3"
    traced=$(traced_python "$tracer")
    track "$traced"
    app=$(basename "$(readlink "/proc/$traced/exe")")
}

# How often the process $1 has been switched out so far. A traced process that runs is, at
# each of its tracer's stops; one held in a stop is not at all.
switches_of() {
    awk '/^(non)?voluntary_ctxt_switches:/ { sum += $2 } END { print sum + 0 }' "/proc/$1/status"
}
switched_since() { [ "$(switches_of "$1")" -gt "$2" ]; }

# What tw0 moves in a second of the traced app sending, measured over three: a pass's worth,
# at a pass a second.
bytes_a_second() {
    from=$(tw0_bytes)
    began=$(date +%s.%N)
    sending_until $(($(date +%s) + 3))
    awk -v moved="$(tw0_moved_since "$from")" -v began="$began" -v now="$(date +%s.%N)" \
        'BEGIN { printf "%d\n", moved / (now - began) }'
}

# The app runs: it is switched in and out, and moves at least 1 MB over tw0.
check_traced_runs() {
    count=$(switches_of "$traced")
    from=$(tw0_bytes)
    wait_for 30 switched_since "$traced" "$count" && wait_for 30 tw0_moved_at_least "$from" 1048576 ||
        fail "$point: after $1 the app does not run: $(process_state "$traced"), tw0 moved $(tw0_moved_since "$from") bytes"
}

# The pause of the app has landed: $1 stops at least, the save after the last, and it is listed
# with a resume shell that names it.
traced_pause_landed() {
    [ "$(steps_so_far stop)" -ge "$1" ] && last_pause_steps 1 | grep -q '^save [0-9]* done$' &&
        listed "$traced" && has_resume_shell "$traced"
}

# The paused app holds still: over the two passes after its pause landed and five more, tw0
# moves no more than the app sends in a pass ($1 bytes), the tail of what it sent before its
# stop; over the five, at every look it is stopped and has not been switched since (the two let
# its tracer pass the stop on). It stays listed.
check_traced_still() {
    from=$(tw0_bytes)
    wait_for_passes 2 30 || fail "$point: the sampling passes stopped"
    count=$(switches_of "$traced")
    until_pass=$(($(steps_so_far sample) + 5))
    deadline=$(($(date +%s) + 60))
    until passes_begun "$until_pass"; do
        case "$(process_state "$traced")" in t | T) ;; *)
            fail "$point: the paused app runs: $(process_state "$traced")" ;;
        esac
        [ "$(switches_of "$traced")" -eq "$count" ] ||
            fail "$point: the paused app was switched $(($(switches_of "$traced") - count)) times"
        [ "$(date +%s)" -lt "$deadline" ] || fail "$point: the sampling passes stopped"
        sleep 0.2
    done
    moved=$(tw0_moved_since "$from")
    [ "$moved" -le "$1" ] || fail "$point: $moved bytes crossed tw0 while the app was paused, a pass's worth is $1"
    listed "$traced" && has_resume_shell "$traced" ||
        fail "$point: the paused app is no longer listed: $(cat "$state/suspended.json")"
}

# An app under `strace -f` sends as fast as it can before the program starts with a rule that
# pauses it. The program's first pass lays a baseline, its second sees the rule crossed: the
# pause lands before its fifth begins. The app holds still while paused; once its pause's shell
# fires it runs, the rule pauses it again after its cool-down, and after quit it runs.
traced_session() {
    state="$work/traced"
    events="$work/events-traced"
    point="an app under a tracer, and a rule"
    write_pausing_settings "$state" true
    start_traced_app
    per_pass=$(bytes_a_second)
    start_program_offscreen "$state" traced "$events" "$work/no-point"
    wait_for 90 traced_pause_landed 1 ||
        fail "$point: the app was not paused: $(last_pause_steps 5)"
    pass=$(awk '/^sample [0-9]+$/ { pass = $2 } /^stop / { print pass; exit }' "$events")
    [ "${pass:-0}" -le 4 ] ||
        fail "$point: paused only in pass $pass: $(grep -v '^sample' "$events" | head -n 8 | tr '\n' ' ')"
    check_traced_still "$per_pass"
    end_pause_by_its_shell "$traced"
    check_traced_runs "the pause's shell fired"
    wait_for 60 traced_pause_landed 2 ||
        fail "$point: the app was not paused again: $(last_pause_steps 8); $(cat "$state/suspended.json")"
    quit_program
    check_traced_runs "quit"
    say "ok: the traced app was paused in pass $pass and held still; it ran on after its pause and quit"
}

# The same app and a rule that asks about it: Pause in the notification about it pauses it, it
# holds still while paused, and runs on after quit.
traced_notified_session() {
    state="$work/traced-notified"
    events="$work/events-traced-notified"
    point="an app under a tracer, and Pause from a notification"
    write_settings_with "$state" "$(rule_json 1048576 60 ask true)" 1
    start_traced_app
    per_pass=$(bytes_a_second)
    start_program_offscreen "$state" traced-notified "$events" "$work/no-point"
    wait_for 60 notification_id "$app is using a lot of data" suspend ||
        fail "$point: no notification about $app offers Pause: $(notification_calls)"
    invoke_notification_action "$(notification_id "$app is using a lot of data" suspend)" suspend
    wait_for 30 traced_pause_landed 1 ||
        fail "$point: Pause did not pause the app: $(last_pause_steps 5); $(tail -n 3 "$work/traced-notified.log")"
    check_traced_still "$per_pass"
    quit_program
    check_traced_runs "quit"
    say "ok: Pause from a notification paused the traced app, which held still and ran on after quit"
}

# The ledger's buckets that count the app's usage, as "<at> <bytes>", one a line.
traffic_times() {
    tr -d ' \n' <"$state/ledger.json" | sed 's/{"at":/\n/g' | grep '"TrafficSender":[0-9]' |
        sed -E 's/^([^,]*),.*"TrafficSender":([0-9]+).*$/\1 \2/' | sort
}
# The times of the enforcement records, one a line.
record_times() {
    tr -d ' \n' <"$state/enforcement-history.json" | grep -o '"at":[^,}]*' | cut -d : -f 2 | sort
}
# The enforcement history no longer holds a record at $1.
record_gone() { ! grep -qF "\"at\":$1," "$state/enforcement-history.json"; }
# The program's wall clock now, in seconds since 1970, whole.
fake_now() { (use_fake_clock && date +%s); }
# How far the wall clock is past the time the machine has been up. It changes when the wall
# clock is slewed or stepped, as a virtual machine's is after the host held it, which the time a
# run counts awake does not follow.
wall_past_uptime() { awk -v wall="$(date +%s.%N)" '{ printf "%.3f\n", wall - $1 }' /proc/uptime; }
# Lines of the file $1 that the file $2 lacks.
missing_from() { comm -23 "$1" "$2"; }
# How far the lines "<at> <bytes>" of the file $1 moved back to those of the file $2, taken in
# time order, when all moved by one step and kept their bytes; fails otherwise.
one_step() {
    sort -n "$1" >"$1.in-order"
    sort -n "$2" >"$2.in-order"
    paste -d ' ' "$1.in-order" "$2.in-order" | awk '
        NR == 1 { first = $1 - $3 }
        { step = $1 - $3; if ($2 != $4 || step - first > 0.01 || first - step > 0.01) bad = 1 }
        END { if (bad || NR == 0) exit 1; printf "%.3f\n", first }'
}
# $2 lies $3 seconds before $1.
moved_by() {
    awk -v from="$1" -v to="$2" -v step="$3" \
        'BEGIN { off = from - step - to; exit !(off < 0.01 && off > -0.01) }'
}
# $1 lies between $2 and $3.
between() { awk -v at="$1" -v from="$2" -v to="$3" 'BEGIN { exit !(at >= from && at <= to) }'; }

# The enforcement history holds $1 records.
records_kept() { [ "$(record_times | wc -l)" -eq "$1" ]; }

# The app, set to always block, sends 20 kB a second. A run at the true time asks about it and
# quits. The next, its clock 3 hours behind, asks too; the app ends 55 s after its start, having
# sent about 1.1 MB, and the run quits at 120 s, within its settling minutes. The one after starts
# at once, the clock still behind, and runs past its settling minutes: the second run's usage and
# record stay where it stamped them; the first run's, later than the third's start, move back by
# one step, their latest to that start.
clock_runs_in_a_row_session() {
    state="$work/rows"
    events="$work/events-rows"
    point="runs in a row"
    fake_clock="$work/clock"
    echo +0 >"$fake_clock"
    sender_rate=20000
    write_blocking_settings "$state"
    start_senders 1
    start_program_offscreen "$state" rows-1 "$events" "$work/no-point"
    wait_for 90 records_kept 1 || fail "the first run did not ask about the app"
    quit_program
    traffic_times >"$work/traffic-1"
    record_times >"$work/records-1"
    first_latest=$(bucket_times | tail -n 1)
    [ -s "$work/traffic-1" ] || fail "the first run kept no usage: $(head -c 300 "$state/ledger.json")"

    echo -3h >"$fake_clock"
    behind=$(($(date +%s) - $(fake_now)))
    [ "$behind" -ge 10790 ] || fail "the fake clock is $behind s behind, not 3 hours"
    second_began=$(date +%s)
    start_program_offscreen "$state" rows-2 "$events" "$work/no-point"
    wait_for 90 records_kept 2 || fail "the second run did not ask about the app"
    # Its settling lasts 300 s awake; it quits at 120 s. The app is quiet for its last minute, so
    # the next run has nothing new to ask about.
    while [ "$(date +%s)" -lt $((second_began + 55)) ]; do sleep 1; done
    end_processes $senders
    while [ "$(date +%s)" -lt $((second_began + 120)) ]; do sleep 1; done
    quit_program
    [ "$(date +%s)" -lt $((second_began + 240)) ] || fail "the second run outlasted 240 s"
    traffic_times >"$work/traffic-2-all"
    missing_from "$work/traffic-2-all" "$work/traffic-1" >"$work/traffic-2"
    record_times >"$work/records-2-all"
    missing_from "$work/records-2-all" "$work/records-1" >"$work/records-2"
    [ -z "$(missing_from "$work/traffic-1" "$work/traffic-2-all")" ] ||
        fail "the first run's usage moved within the second run"
    sent=$(awk '{ sum += $2 } END { print sum + 0 }' "$work/traffic-2")
    [ "$sent" -ge 262144 ] || fail "the second run counted only $sent bytes of the app"
    between "$(head -n 1 "$work/traffic-2" | cut -d ' ' -f 1)" \
        $((second_began - behind - 978307200 - 5)) $((second_began - behind - 978307200 + 130)) ||
        fail "the second run's usage is not stamped 3 hours behind: $(head -n 3 "$work/traffic-2")"

    third_began=$(fake_now)
    wall_then=$(wall_past_uptime)
    start_program_offscreen "$state" rows-3 "$events" "$work/no-point"
    wait_for_passes 1 60 || fail "the third run did not sample"
    sampled=$(fake_now)
    # Once settled the first run's record moves, and the history is saved.
    wait_for 480 record_gone "$(cat "$work/records-1")" ||
        fail "the third run never settled its clock: $(cat "$state/enforcement-history.json")"
    wall_moved=$(awk -v then="$wall_then" -v now="$(wall_past_uptime)" 'BEGIN { printf "%.3f", now - then }')
    quit_program
    traffic_times >"$work/traffic-3"
    record_times >"$work/records-3"
    missing=$(missing_from "$work/traffic-2" "$work/traffic-3")
    [ -z "$missing" ] ||
        fail "the second run's usage moved: $(echo "$missing" | wc -l) of $(wc -l <"$work/traffic-2") buckets are gone, such as $(echo "$missing" | head -n 2 | tr '\n' ' ')"
    [ -z "$(missing_from "$work/records-2" "$work/records-3")" ] ||
        fail "the second run's record moved: $(cat "$work/records-3")"
    # The rest is the first run's, moved by one step that takes its latest time to the start.
    missing_from "$work/traffic-3" "$work/traffic-2" >"$work/traffic-1-moved"
    missing_from "$work/records-3" "$work/records-2" >"$work/records-1-moved"
    step=$(one_step "$work/traffic-1" "$work/traffic-1-moved") ||
        fail "the first run's usage did not move by one step: $(wc -l <"$work/traffic-1-moved") of $(wc -l <"$work/traffic-1") buckets, such as $(head -n 2 "$work/traffic-1-moved" | tr '\n' ' ')"
    start=$(awk -v latest="$first_latest" -v step="$step" 'BEGIN { printf "%.3f", latest - step + 978307200 }')
    # The run's start is its reading less its time awake: a wall clock slewed meanwhile shifts it.
    earliest=$(awk -v at="$third_began" -v moved="$wall_moved" 'BEGIN { printf "%.3f", at + (moved < 0 ? moved : 0) }')
    latest=$(awk -v at="$((sampled + 1))" -v moved="$wall_moved" 'BEGIN { printf "%.3f", at + (moved > 0 ? moved : 0) }')
    between "$start" "$earliest" "$latest" ||
        fail "the first run's latest time moved to $start, not to the third run's start ($third_began to $sampled, the wall clock slewed by $wall_moved s)"
    [ "$(wc -l <"$work/records-1-moved")" -eq 1 ] &&
        moved_by "$(cat "$work/records-1")" "$(cat "$work/records-1-moved")" "$step" ||
        fail "the first run's record lies at $(cat "$work/records-1-moved"), not moved by $step s from $(cat "$work/records-1")"
    say "ok: a run that ended while settling kept its times in the next; the one before moved back"
}

# Root, in fresh network, mount and pid namespaces: the networks, the user (and for the full disk
# its small file system), then the session as that user.
in_namespace() {
    make_networks 172.20.10.1
    make_user
    if [ "$test_name" = full-disk ]; then
        mkdir -p "$work/full" &&
            mount -t tmpfs -o "size=256k,mode=0700,uid=$test_uid,gid=$test_uid" tmpfs "$work/full" ||
            fail "cannot make a small file system"
    fi
    chown -R "$test_uid:$test_uid" "$work"
    as_test_user test -x "$program" -a -x "$helpers/TrafficSender" ||
        skip "the test user cannot run $program and $helpers/TrafficSender"
    as_test_user dbus-run-session --config-file="$bus_config" -- \
        sh "$0" "$test_name-session" "$program" "$helpers" "$preload" "$work"
}

case "$test_name" in
one | two | replaced | full-disk | held-resume | once | held-save | resumed-by-its-shell | across-a-sleep | clock-set-at-boot | clock-runs-in-a-row | after-a-warning | user-stopped | user-stopped-notified | traced | traced-notified)
    require_programs dbus-run-session dbus-send ip unshare nsenter ss setpriv mount timeout taskset
    case "$test_name" in traced*)
        require_programs strace python3
        strace -f -o /dev/null true >/dev/null 2>&1 || skip "strace cannot trace here" ;;
    esac
    case "$test_name" in across-a-sleep | clock-set-at-boot | clock-runs-in-a-row)
        faketime_library >/dev/null || skip "needs libfaketime (scripts/install-deps.sh installs it)" ;;
    esac
    require_namespaces
    work=$(mktemp -d) || fail "no scratch directory"
    trap 'status=$?; end_started; rm -rf "$work"; exit $status' EXIT
    unshare -n -m -p -f --mount-proc sh "$0" "$test_name-namespace" "$program" "$helpers" \
        "$preload" "$work"
    ;;
*-namespace)
    test_name=${test_name%-namespace}
    trap 'status=$?; end_started; exit $status' EXIT
    in_namespace
    ;;
*-session)
    trap 'status=$?; [ "$status" -eq 0 ] || tail -n 20 "$work"/*.log >&2; release_hold; end_started; exit $status' EXIT
    start_notification_server
    case "$test_name" in
    one-session) one_session ;;
    two-session) two_session ;;
    replaced-session) replaced_session ;;
    full-disk-session) full_disk_session ;;
    held-resume-session) held_resume_session ;;
    once-session) once_session ;;
    held-save-session) held_save_session ;;
    resumed-by-its-shell-session) resumed_by_its_shell_session ;;
    across-a-sleep-session) across_a_sleep_session ;;
    clock-set-at-boot-session) clock_set_at_boot_session ;;
    after-a-warning-session) after_a_warning_session ;;
    clock-runs-in-a-row-session) clock_runs_in_a_row_session ;;
    user-stopped-session) user_stopped_session ;;
    user-stopped-notified-session) user_stopped_notified_session ;;
    traced-session) traced_session ;;
    traced-notified-session) traced_notified_session ;;
    esac
    ;;
*)
    say "unknown test $test_name"
    exit 2
    ;;
esac
