#!/bin/sh
# The whole program on a desktop whose screens change under it: a virtual X server with a
# window manager that frames windows and keeps the room of panels free, a tray host, the
# stand-in notification server and a temporary state directory.
#
# Usage: screen-tests.sh <test> <program> <helpers> <pictures>
#   large-font-taskbar  the desktop's font at 18 points on a 1024 x 600 screen whose taskbar
#              along the bottom edge takes 30 pixels, known only after the welcome window shows:
#              the welcome window and the settings window lie within the free area, frames
#              included, and "Start tollwarding" shows whole: a click near its lower edge starts
#              the program
#   undock     (root) a laptop's screen on the left and a larger external one, the primary, on
#              the right; the settings window and two toasts waiting for an answer on the
#              external screen, which is then unplugged: every window of the program comes onto
#              the laptop's screen, the tray icon takes a click, and the settings window opens
#              again on screen; the welcome window of a first start likewise. Plugged in again,
#              nothing on the laptop's screen moves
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

# A taskbar along the bottom edge, 30 pixels high, that keeps its room free of windows; returns
# once the window manager has taken its room from the free area.
start_taskbar() {
    cat >"$work/tint2rc" <<'TINT2'
panel_items = T
panel_size = 100% 30
panel_position = bottom center horizontal
panel_layer = top
strut_policy = follow_size
wm_menu = 0
TINT2
    tint2 -c "$work/tint2rc" >"$work/tint2.log" 2>&1 &
    track $!
    screen=$(xdotool getdisplaygeometry) || fail "no screen size"
    wait_for 30 area_height_is $((${screen#* } - 30)) ||
        fail "the taskbar took no room: the free area is $(work_area)"
}
area_height_is() { [ "$(work_area | cut -d ' ' -f 4)" = "$1" ]; }

# The window $1, frame included, lies within the free area.
frame_in_work_area() {
    frame=$(window_frame "$1") && rectangle_within $frame $(work_area)
}
# Fails naming the window $1 (called $2) when its frame does not lie within the free area.
check_in_work_area() {
    wait_for 30 frame_in_work_area "$1" ||
        fail "$2 at $(window_frame "$1") (frame included) reaches out of the free area $(work_area)"
}

large_font_taskbar_session() {
    choose_font_size 18
    start_display 1024x600
    start_window_manager
    start_tray_host
    start_notification_server
    state="$work/state"
    start_program "$state" program

    wait_for 60 window_titled "Welcome to Tollward" || fail "no onboarding on a first start"
    welcome=$(window_titled "Welcome to Tollward" | head -n 1)
    wait_for 30 window_frame "$welcome" || fail "the welcome window was not framed"
    start_taskbar
    check_in_work_area "$welcome" "the welcome window"
    screenshot large-font-taskbar-welcome
    click_start "$welcome"
    wait_for 30 onboarded || fail "a click near the lower edge of \"Start tollwarding\" missed it"

    open_settings
    check_in_work_area "$settings_window" "the settings window"
    screenshot large-font-taskbar-settings
    for window in $(program_windows | awk '$4 > 48 || $5 > 48 { print $1 }'); do
        check_in_work_area "$window" "the window \"$(xdotool getwindowname "$window")\""
    done
}
# Clicks "Start tollwarding" in the welcome window $1: the last control, at the window's lower
# right corner, 22 pixels in from its edges. A click just inside its lower edge reaches it only
# where it shows whole.
click_start() {
    set -- $(xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF }
        /Absolute upper-left Y/ { y = $NF } /Width:/ { w = $NF } /Height:/ { h = $NF }
        END { print x + w - 22 - 10, y + h - 22 - 4 }')
    xdotool mousemove --sync "$1" "$2" click 1
}
onboarded() { grep -q '"onboarded": *true' "$state/settings.json"; }

# Opens Settings… from the tray's menu; sets settings_window.
open_settings() {
    wait_for 60 tray_icon || fail "no icon in the tray"
    click_tray_icon 3
    wait_for 30 context_menu || fail "a right click on the tray icon opened no menu"
    # From the bottom of the menu: Quit, then Settings….
    xdotool key Up Up Return
    wait_for 30 window_titled "Tollward Settings" >/dev/null || fail "Settings… opened no window"
    settings_window=$(window_titled "Tollward Settings" | head -n 1)
}

# --- Docking: the laptop's screen on the left, the external one on the right ---

laptop=1280x800
# The external screen, the primary, plugged in on the laptop's right; the desktop grows to hold
# both.
dock() {
    xrandr --fb 2560x1024 && xrandr --setmonitor '*external' 1280/338x1024/270+1280+0 none ||
        fail "cannot plug in the external screen"
}
# Unplugged: the desktop shrinks to the laptop's screen.
undock() {
    xrandr --delmonitor external && xrandr --fb "$laptop" || fail "cannot unplug the external screen"
}
# The server's own screen gives way to the two monitors of a docked laptop.
set_up_screens() {
    xrandr --output screen --off --fb 2560x1024 &&
        xrandr --setmonitor laptop 1280/338x800/211+0+0 none || fail "cannot make the laptop's screen"
    dock
}

# The windows of the program but the tray icon: "<window> <x> <y> <width> <height> <title>".
shown_windows() { program_windows | awk '$4 > 48 || $5 > 48'; }
# Every window of the program shows at least 95 % of itself on the laptop's screen.
all_on_laptop() {
    shown_windows | awk '{
        left = $2 > 0 ? $2 : 0; top = $3 > 0 ? $3 : 0
        right = $2 + $4 < 1280 ? $2 + $4 : 1280; bottom = $3 + $5 < 800 ? $3 + $5 : 800
        shown = (right > left && bottom > top) ? (right - left) * (bottom - top) : 0
        if (shown < 0.95 * $4 * $5) { print; off = 1 }
    } END { exit off }'
}
check_all_on_laptop() {
    wait_for 10 all_on_laptop || fail "windows left off the laptop's screen: $(all_on_laptop)"
}
# The window $1 lies wholly on the external screen.
on_external() { set -- $(window_frame "$1") && [ "$1" -ge 1280 ]; }
toast_count() { toast_window | wc -l; }
two_toasts() { [ "$(toast_count)" -eq 2 ]; }

# The positions of the windows $@, one "<window> <x> <y> <width> <height>" a line.
positions() {
    for window in "$@"; do
        program_windows | awk -v window="$window" '$1 == window { print $1, $2, $3, $4, $5 }'
    done
}

# Plugs the external screen in again: the windows $@ stay where they were, once the program
# has seen the new screen (it has when the tray icon's click, which comes after, opens the
# panel) and again once the panel has closed.
check_nothing_jumps_on_docking() {
    before=$(positions "$@")
    dock
    open_and_close_panel "after plugging the external screen in again"
    [ "$(positions "$@")" = "$before" ] ||
        fail "windows moved when the external screen came back: from $before to $(positions "$@")"
}
open_and_close_panel() {
    click_tray_icon 1
    wait_for 30 panel_window || fail "a click on the tray icon's centre opened no panel $1"
    xdotool key Escape
    wait_for 30 panel_closed || fail "Escape did not close the panel $1"
}

undock_session() {
    set_up_screens
    start_window_manager
    start_tray_host
    start_notification_server
    state="$work/state"
    # A milder rule asks about the app, a stricter one pauses it: two toasts wait for an answer.
    write_settings_with "$state" \
        "$(rule_json 512000 60 ask true), $(rule_json 3145728 120 enforce true)" 1
    setsid "$helpers/TrafficSender" 203.0.113.10 9000 204800 &
    sender=$!
    track "$sender"
    start_program "$state" program
    open_settings
    wait_for 90 two_toasts || fail "no two toasts waiting for an answer: $(toast_count)"
    for window in "$settings_window" $(toast_window | awk '{ print $1 }'); do
        wait_for 30 on_external "$window" || fail "window $window is not on the external screen"
    done
    screenshot docked

    undock
    check_all_on_laptop
    screenshot undocked
    open_and_close_panel "with the external screen unplugged"
    xdotool windowactivate --sync "$settings_window" key --clearmodifiers alt+F4
    wait_for 30 settings_closed || fail "the settings window did not close"
    open_settings
    check_in_work_area "$settings_window" "the settings window opened again"
    check_all_on_laptop
    check_nothing_jumps_on_docking "$settings_window" $(toast_window | awk '{ print $1 }')
    screenshot docked-again
    kill -TERM "$program_pid"
    wait_for_program_end
    end_processes "$sender"

    # A first start on the external screen.
    state="$work/first-start"
    start_program "$state" first-start
    wait_for 60 window_titled "Welcome to Tollward" || fail "no onboarding on a first start"
    welcome=$(window_titled "Welcome to Tollward" | head -n 1)
    wait_for 30 on_external "$welcome" || fail "the welcome window is not on the external screen"
    undock
    check_all_on_laptop
    check_in_work_area "$welcome" "the welcome window"
    screenshot welcome-undocked
    check_nothing_jumps_on_docking "$welcome"
    click_start "$welcome"
    wait_for 30 onboarded || fail "a click near the lower edge of \"Start tollwarding\" missed it"
}
settings_closed() { ! window_titled "Tollward Settings"; }

# Root, in fresh network, mount and pid namespaces: the display, the networks, the user, then
# the session as that user. Every process of the test ends with the pid namespace.
undock_namespace() {
    start_private_display 2560x1024
    make_networks 172.20.10.1
    make_user
    chown -R "$test_uid:$test_uid" "$work"
    as_test_user test -x "$program" -a -x "$helpers/TrafficSender" ||
        skip "the test user cannot run $program and $helpers/TrafficSender"
    as_test_user dbus-run-session --config-file="$bus_config" -- \
        sh "$0" undock-session "$program" "$helpers" "$pictures" "$work"
}

case "$test_name" in
large-font-taskbar)
    require_programs Xvfb flock openbox trayer tint2 qt6ct xdotool xprop xwininfo import \
        dbus-run-session dbus-send
    make_work
    dbus-run-session --config-file="$bus_config" -- \
        sh "$0" "$test_name-session" "$program" "$helpers" "$pictures" "$work"
    ;;
undock)
    require_programs Xvfb flock openbox trayer xrandr xdotool xprop xwininfo import \
        dbus-run-session dbus-send ip unshare nsenter ss setpriv mount
    require_namespaces
    make_work
    unshare -n -m -p -f --mount-proc sh "$0" undock-namespace "$program" "$helpers" "$pictures" \
        "$work"
    ;;
*-session | undock-namespace)
    trap 'status=$?; after_session "$status"; exit $status' EXIT
    case "$test_name" in
    large-font-taskbar-session) large_font_taskbar_session ;;
    undock-session) undock_session ;;
    undock-namespace) undock_namespace ;;
    esac
    ;;
*)
    say "unknown test $test_name"
    exit 2
    ;;
esac
