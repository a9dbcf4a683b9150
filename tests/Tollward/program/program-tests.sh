#!/bin/sh
# The whole program as a person runs it: under a virtual X server with a tray host, on a
# private session bus with the stand-in notification server and a temporary state directory,
# with the system-tool stand-ins found beside it.
#
# Usage: program-tests.sh <test> <program> <helpers> <pictures>
#   desktop    a first start: the icon in the tray, its panel under it, onboarding, no HTTP
#              library loaded before a request, a second instance refused, SIGTERM ending the
#              program with status 0 and the state saved
#   no-tray    without a tray host the panel shows as a window
#   late-tray  started before the tray host, the panel shows as a window: closing it ends the
#              program while no tray host runs; once one started later and took the icon,
#              closing it leaves the program running, its icon opens the panel and its menu's
#              Quit ends the program
#   hostile-state  pipes in place of the settings and the ledger, and a temporary file a killed
#              save left: the program starts, shows its icon, sweeps the temporary file and ends
#              on SIGTERM with status 0
#   unsafe-state   a state directory that others may write, or (as root) that belongs to
#              another user: the program refuses it in one line and leaves it untouched
#   main-road  (root) in network namespaces of the test's own, where the default route goes
#              through a phone-hotspot gateway: an app of an ordinary user that sends too much
#              to a far host is warned about (toast and notification), paused from the
#              notification, listed as paused, and resumed by Quit; a new start keeps the
#              usage counted before it, and the app is paused from the toast; the program is killed, and a start in another time zone
#              resumes the app and ends the resume shell the killed run left; paused from the
#              toast again, it is resumed by SIGTERM, its ledger saved up to the end, and no
#              resume shell is left
#   apps-keys  twelve apps never limited: in the settings' Apps tab, reached by keys alone, Down
#              Down on the first app's policy blocks that app and changes no other
#   large-font the desktop's font at 14 points (through qt6ct, as a desktop sets it for Qt): the
#              settings window grows past its drawn 520 x 480, stays on the screen, and each of
#              its tabs is left as a screenshot
#   apps-click twelve apps blocked: right after the second is set to follow the global rules by
#              a key, one click on the fourth's Remove button removes that app and changes no other
#   double-clicks  twelve apps blocked, three plan profiles of four rules: a double click (two
#              clicks 120 ms apart) on the fourth app's Remove removes that app alone; one on a
#              button of the Add app picker sets that app alone, with a row of the settings
#              beneath; one on a rule's Delete deletes that rule alone; one on Delete this
#              profile deletes the active profile alone
# Screenshots go to <pictures>. Exit status 77 means skipped, with the reason on stderr.
set -u

here=$(cd "$(dirname "$0")" && pwd)
test_name=$1
program=$2
helpers=$3
pictures=$4
work=${5:-}
. "$here/session.sh"

bus_config="$here/../session-bus.conf"
sender_title="TrafficSender is using a lot of data"

panel_height() { panel_window | awk 'NR == 1 { print $5 }'; }
panel_taller_than() { [ "$(panel_height)" -gt "$1" ]; }

# The panel is on screen, as wide as documented and under the tray icon.
check_panel_under_icon() {
    set -- $(panel_window | head -n 1)
    [ "$4" -eq 342 ] || fail "the panel is $4 pixels wide, not 340 with its edge"
    panel_x=$2 panel_y=$3 panel_width=$4
    set -- $(tray_icon | head -n 1)
    icon_middle=$(($2 + $4 / 2))
    [ "$panel_y" -ge $(($3 + $5)) ] && [ "$panel_x" -le "$icon_middle" ] &&
        [ $((panel_x + panel_width)) -ge "$icon_middle" ] ||
        fail "the panel at $panel_x,$panel_y is not under the icon at $2,$3"
}

# Ends the program with SIGTERM after removing the files its clean-up saves, and checks that it
# ended with status 0 and saved them.
terminate_and_check_saved() {
    rm -f "$state/ledger.json" "$state/liveness.json" "$state/budget.json"
    terminated_at=$(date +%s)
    kill -TERM "$program_pid"
    wait_for_program_end
    [ "$program_status" -eq 0 ] || fail "SIGTERM ended the program with status $program_status"
    for file in ledger.json liveness.json budget.json; do
        [ -s "$state/$file" ] || fail "$file was not saved at the end"
    done
}

# The ledger saved at the end holds the passes of the last seconds before SIGTERM, not only
# those of the last periodic save, and what the sender moved earlier.
check_ledger_saved_to_the_end() {
    newest=$(grep -o '"at":[-0-9.e+]*' "$state/ledger.json" | tail -n 1 | cut -d: -f2)
    [ -n "$newest" ] || fail "the ledger saved at the end holds no pass"
    awk -v at="$newest" -v end="$terminated_at" 'BEGIN { exit !(at + 978307200 >= end - 10) }' ||
        fail "the newest pass of the saved ledger is more than 10 s older than SIGTERM"
    grep -q '"TrafficSender":' "$state/ledger.json" ||
        fail "the ledger saved at the end lost the sender's traffic"
}

# The first bucket of the saved ledger that counted the sender, as written.
sender_bucket() {
    grep -o '{"at":[-0-9.e+]*,"usage":{[^}]*"TrafficSender":[0-9]*' "$state/ledger.json" |
        head -n 1
}

desktop_session() {
    start_display
    start_tray_host
    start_notification_server
    state="$work/state"
    start_program "$state" program

    wait_for 60 window_titled "Welcome to Tollward" || fail "no onboarding on a first start"
    window_has_icon "Welcome to Tollward" ||
        fail "the onboarding window carries no icon: $(head -c 300 "$work/icon.txt")"
    wait_for 60 tray_icon || fail "no icon in the tray"
    click_tray_icon 1
    wait_for 30 panel_window || fail "a click on the tray icon opened no panel"
    check_panel_under_icon
    screenshot first-start
    # The HTTP library waits for a request: a run that sends none does not carry it.
    ! grep -q libcurl "/proc/$program_pid/maps" || fail "libcurl was loaded with no request sent"

    (
        unset QT_QPA_PLATFORM
        TOLLWARD_STATE_DIR="$state" exec timeout 60 "$program"
    ) >"$work/second-instance.log" 2>&1
    second=$?
    [ "$second" -eq 1 ] || fail "a second instance ended with status $second"
    grep -q "already running" "$work/second-instance.log" ||
        fail "a second instance did not say why it ended: $(cat "$work/second-instance.log")"

    terminate_and_check_saved
}

no_tray_session() {
    start_display
    start_notification_server
    state="$work/state"
    write_settings "$state" 5
    start_program "$state" program
    wait_for 60 panel_window || fail "without a tray no window shows the panel"
    window_titled Tollward >/dev/null || fail "the panel's window is not titled Tollward"
    window_has_icon Tollward || fail "the panel's window carries no icon: $(head -c 300 "$work/icon.txt")"
    screenshot without-tray
    terminate_and_check_saved
}

# Closes the panel's window with Alt+F4.
close_panel_window() {
    set -- $(panel_window | head -n 1)
    close_window "$1"
}

late_tray_session() {
    start_display
    start_window_manager
    start_notification_server
    state="$work/state"
    write_settings "$state" 5

    start_program "$state" alone
    wait_for 60 panel_window || fail "without a tray no window shows the panel"
    close_panel_window
    wait_for_program_end
    [ "$program_status" -eq 0 ] ||
        fail "closing the only window ended the program with status $program_status"

    start_program "$state" program
    wait_for 60 panel_window || fail "without a tray no window shows the panel"
    start_tray_host
    wait_for 60 tray_icon || fail "the tray host started later shows no icon"
    close_panel_window
    wait_for 30 panel_closed || fail "Alt+F4 left the panel's window open"
    click_tray_icon 1
    wait_for 30 panel_window || fail "after its window closed, the icon opened no panel"
    ! program_ended || fail "closing the panel's window ended the program though its icon shows"
    screenshot late-tray-panel
    xdotool key Escape
    wait_for 30 panel_closed || fail "Escape left the panel open"
    click_tray_icon 3
    wait_for 30 context_menu || fail "a right click on the tray icon opened no menu"
    xdotool key Up Return
    wait_for_program_end
    [ "$program_status" -eq 0 ] || fail "Quit ended the program with status $program_status"
}

hostile_state_session() {
    start_display
    start_tray_host
    start_notification_server
    state="$work/state"
    mkdir -m 0700 "$state" && mkfifo "$state/settings.json" "$state/ledger.json" ||
        fail "cannot make the pipes"
    stale="$state/ledger.json.0123456789abcdef.tmp"
    other="$state/notes.json.0123456789abcdef.tmp"
    echo '{}' >"$stale" && echo '{}' >"$other" || fail "cannot plant the temporary files"
    start_program "$state" program
    wait_for 60 tray_icon || fail "no icon in the tray with pipes for state files"
    [ ! -e "$stale" ] || fail "the temporary file of a killed save was left"
    [ -e "$other" ] || fail "a file that is not a temporary file of ours was removed"
    screenshot hostile-state
    terminate_and_check_saved
}

# Starts the program on the state directory $1 without a display; it must refuse the directory
# with status 1 and one line naming it, creating nothing in it.
check_refused() {
    (
        QT_QPA_PLATFORM=offscreen TOLLWARD_STATE_DIR="$1" exec timeout 60 "$program"
    ) >"$work/refused.log" 2>&1
    refused=$?
    [ "$refused" -eq 1 ] || fail "the program ended with status $refused on $1"
    [ "$(wc -l <"$work/refused.log")" -eq 1 ] && grep -qF "$1" "$work/refused.log" ||
        fail "no single line naming $1: $(cat "$work/refused.log")"
    [ -z "$(ls -A "$1")" ] || fail "the program wrote into $1: $(ls -A "$1")"
}

unsafe_state() {
    mkdir -m 0777 "$work/open-to-all" || fail "no directory"
    chmod 0777 "$work/open-to-all"
    check_refused "$work/open-to-all"
    if [ "$(id -u)" -eq 0 ]; then
        mkdir -m 0700 "$work/another-owner" && chown 65534:65534 "$work/another-owner" ||
            fail "cannot give a directory to another user"
        check_refused "$work/another-owner"
    fi
}

main_road_session() {
    start_tray_host
    start_notification_server
    state="$work/state"
    write_settings "$state" 2
    # A session of its own: no process group of a protected tool around it.
    setsid "$helpers/TrafficSender" 203.0.113.10 9000 262144 &
    sender=$!
    track "$sender"

    start_program "$state" first-run
    wait_for 60 tray_icon || fail "no icon in the tray"
    click_tray_icon 1
    wait_for 30 panel_window || fail "a click on the tray icon opened no panel"
    wait_for 90 notification_id "$sender_title" suspend ||
        fail "no notification with a Pause button for the app over its limit"
    first=$(notification_id "$sender_title" suspend)
    wait_for 30 toast_window || fail "no toast for the app over its limit"
    screenshot toast-over-panel

    before=$(panel_height)
    invoke_notification_action "$first" suspend
    wait_for 30 is_stopped "$sender" || fail "pausing from the notification did not stop the app"
    grep -q TrafficSender "$state/suspended.json" || fail "the paused app was not saved"
    wait_for 30 panel_taller_than "$before" || fail "the panel shows no paused section"
    screenshot paused

    xdotool key Escape
    wait_for 30 panel_closed || fail "Escape did not close the panel"
    click_tray_icon 3
    wait_for 30 context_menu || fail "a right click on the tray icon opened no menu"
    # The last item of the menu: Quit.
    xdotool key Up Return
    wait_for_program_end
    [ "$program_status" -eq 0 ] || fail "Quit ended the program with status $program_status"
    wait_for 30 is_running "$sender" || fail "Quit did not resume the paused app"
    [ "$(tr -d ' \n' <"$state/suspended.json")" = "[]" ] || fail "paused apps left after Quit"
    counted=$(sender_bucket)
    [ -n "$counted" ] || fail "the ledger saved at Quit holds none of the sender's traffic"

    restarted_at=$(date +%s)
    start_program "$state" second-run America/New_York
    # A start on the same network keeps what was counted before it.
    wait_for 60 ledger_saved_since "$restarted_at" || fail "the new start saved no pass of its own"
    grep -qF "$counted" "$state/ledger.json" ||
        fail "a start on the same network threw away the usage counted before it"
    wait_for 90 newer_notification "$first" || fail "no warning after a new start"
    second=$(notification_id "$sender_title" suspend)
    wait_for 30 toast_window || fail "no toast after a new start"
    click_toast_pause
    wait_for 30 is_stopped "$sender" || fail "the toast's Pause button did not stop the app"

    # Killed without its clean-up while the app is paused, then started in another time zone:
    # the new start resumes the app.
    wait_for 30 resume_shell_runs || fail "no shell runs to resume the paused app"
    wait_for 30 shell_saved || fail "the shell to resume the paused app was not saved"
    kill -KILL "$program_pid"
    wait_for_program_end
    is_stopped "$sender" || fail "the app did not stay paused after the program was killed"
    resume_shell_runs || fail "the killed run's shell to resume the app did not stay"
    left=$(cat "$state/suspended.json")
    start_program "$state" third-run Asia/Tokyo
    wait_for 60 is_running "$sender" ||
        fail "a new start in another time zone did not resume the app paused before"
    wait_for 30 no_resume_shell || fail "the shell the killed run left still runs; it left $left"

    wait_for 90 newer_notification "$second" || fail "no warning after the recovery"
    wait_for 30 toast_window || fail "no toast after the recovery"
    click_toast_pause
    wait_for 30 is_stopped "$sender" || fail "the toast's Pause button did not stop the app"
    terminate_and_check_saved
    check_ledger_saved_to_the_end
    wait_for 30 is_running "$sender" || fail "SIGTERM did not resume the paused app"
    [ "$(tr -d ' \n' <"$state/suspended.json")" = "[]" ] || fail "paused apps left after SIGTERM"
    wait_for 30 no_resume_shell || fail "a resume shell was left after SIGTERM"
}
# The card's second button of its upper row of two: "Pause", 146 pixels from the card's left
# edge and 50 above its bottom edge, below the texts however many lines they take.
click_toast_pause() {
    set -- $(toast_window | head -n 1)
    xdotool mousemove --sync $(($2 + 146)) $(($3 + $5 - 50)) click 1
}
newer_notification() { [ "$(notification_id "$sender_title" suspend)" -gt "$1" ]; }
resume_shell_runs() { has_resume_shell "$sender"; }
shell_saved() { grep -q '"shell"' "$state/suspended.json"; }
no_resume_shell() { ! resume_shell_runs; }

# The policy settings.json stores for the app $1, empty without one.
stored_policy() {
    grep -o "\"appPolicies\":{[^}]*}" "$state/settings.json" | grep -o "\"$1\":\"[a-z]*\"" |
        cut -d'"' -f4
}
policy_gone() { [ -z "$(stored_policy "$1")" ]; }
policy_is() { [ "$(stored_policy "$1")" = "$2" ]; }

# Opens Settings… from the tray's menu and gives its window the keyboard, as a window manager
# gives it to a new one (there is none); sets settings_window.
open_settings() {
    wait_for 60 tray_icon || fail "no icon in the tray"
    click_tray_icon 3
    wait_for 30 context_menu || fail "a right click on the tray icon opened no menu"
    # From the bottom of the menu: Quit, then Settings….
    xdotool key Up Up Return
    wait_for 30 window_titled "Tollward Settings" >/dev/null || fail "Settings… opened no window"
    settings_window=$(window_titled "Tollward Settings" | head -n 1)
    xdotool windowfocus --sync "$settings_window" ||
        fail "the settings window cannot take the keyboard"
}

# Starts the program with the twelve apps app01 … app12 on the policy $1 and opens the settings'
# Apps tab by keys, the focus on the tab bar; sets settings_window.
open_apps_tab() {
    start_display
    start_tray_host
    start_notification_server
    state="$work/state"
    apps="01 02 03 04 05 06 07 08 09 10 11 12"
    policies=""
    for app in $apps; do
        policies="$policies${policies:+, }\"app$app\": \"$1\""
    done
    write_settings_with "$state" "$(rule_json 1048576 60 ask true)" 5 "\"appPolicies\": {$policies}"
    start_program "$state" program
    open_settings
    # Plan, Rules, Apps.
    xdotool key ctrl+Tab ctrl+Tab
}

# Each of the twelve apps but those named has the policy $1.
check_other_apps() {
    expected=$1
    shift
    for app in $apps; do
        case " $* " in *" $app "*) continue ;; esac
        policy_is "app$app" "$expected" ||
            fail "app$app is no longer $expected: $(stored_policy "app$app")"
    done
}

apps_keys_session() {
    open_apps_tab never
    # The list, the first app's details and its policy.
    xdotool key Tab Tab Tab Down
    wait_for 30 policy_gone app01 || fail "Down did not make app01 follow the global rules"
    xdotool key Down
    wait_for 30 policy_is app01 always || fail "Down Down did not block app01"
    screenshot apps-down-down
    check_other_apps never 01
}

# The window $shown_window (the settings window unless set) as $work/$1.png.
window_picture() { import -window "${shown_window:-$settings_window}" "$work/$1.png"; }
same_pictures() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>/dev/null; }
# Takes pictures of the settings window until two in a row are the same and differ from
# $work/$2.png, and keeps the last as $work/$1.png: the window shows what the keys sent since
# the picture $2 did.
picture_when_settled() {
    window_picture previous
    wait_for 30 settled_since "$2" || fail "the settings window did not change after $2"
    mv "$work/now.png" "$work/$1.png"
}
settled_since() {
    window_picture now || return 1
    same_pictures previous now || {
        mv "$work/now.png" "$work/previous.png"
        return 1
    }
    ! same_pictures "$1" now
}
# The box "<width> <height> <x> <y>" in which the settings pictures $1 and $2 differ.
differing_box() {
    compare -metric AE -compose src -highlight-color white -lowlight-color black \
        "$work/$1.png" "$work/$2.png" "$work/difference.png" 2>/dev/null
    identify -format '%@' "$work/difference.png" | tr 'x+' '  '
}

apps_click_session() {
    open_apps_tab always
    window_picture start
    # Where app04's Remove button is, from where its focus frame shows: in the row of app04's
    # policy, above app05's Remove. Tab goes to the list, then to the details, policy and
    # Remove of each app.
    xdotool key Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab
    picture_when_settled on-policy-04 start
    xdotool key Tab
    picture_when_settled on-remove-04 on-policy-04
    xdotool key Tab Tab Tab
    picture_when_settled on-remove-05 on-remove-04
    set -- $(differing_box on-policy-04 on-remove-04) $(differing_box on-remove-04 on-remove-05)
    [ "$5" -lt "$1" ] && [ "$6" -gt "$2" ] ||
        fail "the focus frame did not go from app04's policy to its Remove, then to app05's"
    eval "$(xdotool getwindowgeometry --shell "$settings_window")"
    click_x=$((X + $7 + $5 / 2))
    click_y=$((Y + $4 + $2 / 2))
    # Back to app02's policy, from Block to follow the global rules.
    xdotool key shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab \
        shift+Tab shift+Tab Up
    wait_for 30 policy_gone app02 || fail "Up did not make app02 follow the global rules"
    # One click, the button held down as long as a person holds it.
    xdotool mousemove --sync "$click_x" "$click_y" mousedown 1 sleep 0.2 mouseup 1
    wait_for 30 policy_gone app04 || fail "one click on app04's Remove did not remove it"
    screenshot apps-click-remove
    check_other_apps always 02 04
}

# --- Double clicks ---

upper_uuid() { tr a-f A-F </proc/sys/kernel/random/uuid; }

# Settings of three plan profiles, Home, Work (active) and Travel, each with rules over 1 minute,
# 5, 15 and an hour, and the twelve apps app01 … app12 blocked; a ledger in which alpha, bravo
# and charlie used data a minute ago.
write_double_click_state() {
    rules="$(rule_json 104857600 60 notify true), $(rule_json 104857600 300 notify true),
        $(rule_json 104857600 900 notify true), $(rule_json 104857600 3600 notify true)"
    home=$(upper_uuid) work_id=$(upper_uuid) travel=$(upper_uuid)
    profiles=""
    for profile in "$home Home" "$work_id Work" "$travel Travel"; do
        profiles="$profiles${profiles:+, }{\"id\": \"${profile% *}\", \"name\": \"${profile#* }\",
            \"rules\": [$rules]}"
    done
    apps="01 02 03 04 05 06 07 08 09 10 11 12"
    policies=""
    for app in $apps; do
        policies="$policies${policies:+, }\"app$app\": \"always\""
    done
    write_settings_with "$state" "" 5 "\"profiles\": [$profiles], \"activeProfileID\": \"$work_id\",
 \"appPolicies\": {$policies}"
    at=$(($(date +%s) - 978307200 - 60))
    printf '{"buckets": [{"at": %s, "pids": {},
        "usage": {"alpha": 9000000, "bravo": 8000000, "charlie": 7000000}}]}\n' \
        "$at" >"$state/ledger.json"
}

# The focus frame went from the control shown in the window's picture $1 to the one on its
# right in picture $2: sets click_x and click_y, on the screen, 10 pixels inside the right
# control's right edge and halfway down, or with $3 = left, inside the left control's left edge;
# and box_left and box_right to where the two controls begin and end.
place_from_focus() {
    set -- $(differing_box "$1" "$2") "${3:-right}"
    eval "$(xdotool getwindowgeometry --shell "$shown_window")"
    box_left=$((X + $3)) box_right=$((X + $3 + $1))
    [ "$5" = left ] && click_x=$((box_left + 10)) || click_x=$((box_right - 10))
    click_y=$((Y + $4 + $2 / 2))
}
# Moves the focus with the keys $2 …, and keeps the window's picture once it shows that as
# $work/$1.png (the picture before being the last one taken, in $pictured).
focus_with() {
    name=$1
    shift
    xdotool key "$@"
    picture_when_settled "$name" "$pictured"
    pictured=$name
}
# A person's double click at click_x, click_y: two clicks 120 ms apart.
double_click() {
    xdotool mousemove --sync "$click_x" "$click_y" click --repeat 2 --delay 120 1
}

# settings.json on one line as $work/settings.txt; prints the id of the active profile.
active_profile_id() {
    tr -d '\n' <"$state/settings.json" >"$work/settings.txt"
    grep -o '"activeProfileID": *"[^"]*"' "$work/settings.txt" | cut -d'"' -f4
}
# The names of the stored profiles, and of the active one after a colon.
stored_profiles() {
    active=$(active_profile_id)
    names=$(grep -o '"name": *"[^"]*"' "$work/settings.txt" | cut -d'"' -f4 | tr '\n' ' ')
    echo "${names% }: $(grep -o "\"id\": *\"$active\", *\"name\": *\"[^\"]*\"" \
        "$work/settings.txt" | cut -d'"' -f8)"
}
profiles_are() { [ "$(stored_profiles)" = "$1" ]; }
# The windows of the active profile's rules in seconds, in order.
active_rule_windows() {
    active=$(active_profile_id)
    grep -o "{\"id\": *\"$active\"[^]]*]" "$work/settings.txt" |
        grep -o '"windowSeconds": *[0-9.e+]*' | cut -d: -f2 |
        awk '{ printf "%s%d", sep, $1; sep = " " }'
}
rules_are() { [ "$(active_rule_windows)" = "$1" ]; }
# No window of the program shows but the settings (and the tray icon).
only_settings_shown() { [ "$(program_windows | awk '$4 > 48' | wc -l)" -eq 1 ]; }

double_clicks_session() {
    start_display
    start_tray_host
    start_notification_server
    state="$work/state"
    write_double_click_state
    start_program "$state" program
    open_settings
    shown_window=$settings_window
    # Where the buttons are, from where their focus frames show, from the tab bar of each tab:
    # on the Plan tab, Add profile… then Delete this profile.
    window_picture plan
    pictured=plan
    focus_with on-add-profile Tab Tab Tab Tab
    focus_with on-delete-profile Tab
    place_from_focus on-add-profile on-delete-profile
    profile_x=$click_x profile_y=$click_y
    # On the Rules tab, the 5 minute rule's action, then its Delete.
    focus_with rules shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab ctrl+Tab
    focus_with on-level-5min Tab Tab Tab Tab Tab Tab Tab Tab
    focus_with on-delete-5min Tab
    place_from_focus on-level-5min on-delete-5min
    rule_x=$click_x rule_y=$click_y
    # On the Apps tab, app04's policy, then its Remove; from the tab bar backwards, Add common
    # dev tools, then Add app….
    focus_with apps shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab \
        shift+Tab shift+Tab ctrl+Tab
    focus_with on-policy-04 Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab
    focus_with on-remove-04 Tab
    place_from_focus on-policy-04 on-remove-04
    remove_x=$click_x remove_y=$click_y column_left=$box_left column_right=$box_right
    focus_with on-dev-tools shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab \
        shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
    focus_with on-add-app shift+Tab
    place_from_focus on-add-app on-dev-tools left

    # After each double click the window goes to the next tab and back: once it shows them, the
    # program has handled both clicks.
    add_x=$click_x add_y=$click_y
    click_x=$remove_x click_y=$remove_y
    double_click
    wait_for 30 policy_gone app04 || fail "a double click on app04's Remove did not remove it"
    away_and_back removed-04
    screenshot double-click-remove
    check_other_apps always 04

    # In the picker, alpha's Never limit, over a row of the settings.
    xdotool mousemove --sync "$add_x" "$add_y" click 1
    wait_for 30 window_titled "Add app" >/dev/null || fail "Add app… opened no picker"
    shown_window=$(window_titled "Add app" | head -n 1)
    xdotool windowfocus --sync "$shown_window" || fail "the picker cannot take the keyboard"
    window_picture picker
    pictured=picker
    focus_with on-block-alpha Tab Tab Tab
    focus_with on-never-alpha Tab
    place_from_focus on-block-alpha on-never-alpha
    eval "$(xdotool getwindowgeometry --shell "$settings_window")"
    [ "$click_x" -ge "$column_left" ] && [ "$click_x" -le "$column_right" ] &&
        [ "$click_y" -gt $((Y + 40)) ] && [ "$click_y" -lt $((add_y - 20)) ] ||
        fail "no app's policy or Remove lies under Never limit alpha at $click_x,$click_y"
    double_click
    wait_for 30 policy_is alpha never || fail "a double click on Never limit alpha did not set it"
    wait_for 30 only_settings_shown || fail "the picker stayed open or another window opened"
    shown_window=$settings_window
    window_picture picked
    pictured=picked
    away_and_back picked-alpha
    only_settings_shown || fail "the double click in the picker opened a window under it"
    screenshot double-click-picker
    check_other_apps always 04

    focus_with rules ctrl+shift+Tab
    click_x=$rule_x click_y=$rule_y
    double_click
    wait_for 30 rules_are "60 900 3600" ||
        fail "a double click on the 5 minute rule's Delete left the rules $(active_rule_windows)"
    away_and_back deleted-5min
    rules_are "60 900 3600" ||
        fail "a double click on the 5 minute rule's Delete left the rules $(active_rule_windows)"
    screenshot double-click-rule

    focus_with plan ctrl+shift+Tab
    click_x=$profile_x click_y=$profile_y
    double_click
    wait_for 30 profiles_are "Home Travel: Home" ||
        fail "a double click on Delete this profile left $(stored_profiles)"
    away_and_back deleted-work
    profiles_are "Home Travel: Home" ||
        fail "a double click on Delete this profile left $(stored_profiles)"
    screenshot double-click-profile
    policy_is alpha never && check_other_apps always 04 ||
        fail "the policies changed: $(grep -o '"appPolicies":{[^}]*}' "$state/settings.json")"
}
# The settings window shows the next tab, then this one again, as $work/$1.png.
away_and_back() {
    focus_with "$1-away" ctrl+Tab
    focus_with "$1" ctrl+shift+Tab
}

large_font_session() {
    choose_font_size 14
    start_display
    start_tray_host
    start_notification_server
    state="$work/state"
    write_settings "$state" 5
    start_program "$state" program
    open_settings
    window=$settings_window
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$WIDTH" -gt 520 ] && [ "$HEIGHT" -gt 480 ] ||
        fail "at 14 points the settings window stayed at $WIDTH x $HEIGHT, drawn for a smaller font"
    screen=$(xdotool getdisplaygeometry)
    [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le "${screen% *}" ] &&
        [ $((Y + HEIGHT)) -le "${screen#* }" ] ||
        fail "the settings window at $X,$Y of $WIDTH x $HEIGHT does not fit the screen of $screen"
    shown=""
    for tab in plan rules apps log about; do
        [ -z "$shown" ] || xdotool key ctrl+Tab
        wait_for 30 window_shows_new "$window" "$shown" || fail "the $tab tab did not show"
        shown=$(window_pixels "$window")
        import -window "$window" "$work/pictures/large-font-$tab.png" ||
            fail "no screenshot of the $tab tab"
    done
    terminate_and_check_saved
}
# The checksum of what the window $1 shows.
window_pixels() { import -window "$1" rgb:- | cksum; }
# The window $1 shows something other than the checksum $2, drawn: the same twice in a row.
window_shows_new() {
    first=$(window_pixels "$1") && [ "$first" != "$2" ] && [ "$(window_pixels "$1")" = "$first" ]
}

# Root, in fresh network, mount and pid namespaces: the display, the networks, the user, then
# the session as that user. Every process of the test ends with the pid namespace.
main_road_namespace() {
    start_private_display
    make_networks 172.20.10.1
    make_user
    chown -R "$test_uid:$test_uid" "$work"
    as_test_user test -x "$program" -a -x "$helpers/TrafficSender" ||
        skip "the test user cannot run $program and $helpers/TrafficSender"
    as_test_user dbus-run-session --config-file="$bus_config" -- \
        sh "$0" main-road-session "$program" "$helpers" "$pictures" "$work"
}

case "$test_name" in
desktop | no-tray | late-tray | hostile-state | apps-keys | apps-click | double-clicks | large-font)
    require_programs Xvfb flock trayer xdotool xprop import compare identify dbus-run-session \
        dbus-send timeout
    [ "$test_name" != large-font ] || require_programs qt6ct
    [ "$test_name" != late-tray ] || require_programs openbox
    make_work
    dbus-run-session --config-file="$bus_config" -- \
        sh "$0" "$test_name-session" "$program" "$helpers" "$pictures" "$work"
    ;;
unsafe-state)
    require_programs timeout
    make_work
    unsafe_state
    ;;
main-road)
    require_programs Xvfb flock trayer xdotool import dbus-run-session dbus-send ip unshare nsenter \
        ss setpriv mount
    require_namespaces
    make_work
    unshare -n -m -p -f --mount-proc sh "$0" main-road-namespace "$program" "$helpers" \
        "$pictures" "$work"
    ;;
*-session | main-road-namespace)
    trap 'status=$?; after_session "$status"; exit $status' EXIT
    case "$test_name" in
    desktop-session) desktop_session ;;
    no-tray-session) no_tray_session ;;
    late-tray-session) late_tray_session ;;
    hostile-state-session) hostile_state_session ;;
    main-road-session) main_road_session ;;
    apps-keys-session) apps_keys_session ;;
    large-font-session) large_font_session ;;
    apps-click-session) apps_click_session ;;
    double-clicks-session) double_clicks_session ;;
    main-road-namespace) main_road_namespace ;;
    esac
    ;;
*)
    say "unknown test $test_name"
    exit 2
    ;;
esac
