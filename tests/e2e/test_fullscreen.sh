#!/usr/bin/env bash
# F11 and Alt+Return switch the window to fullscreen with the frame scaled between black bars, and back to 800x640 unchanged.
source "$(dirname "$0")/lib.sh"

RED="102 0 0"

# Xvfb has no window manager, and fullscreen is the window manager's business:
# without one, the game's request goes unanswered. This stand-in does the
# least a desktop's manager does: it maps and configures windows as asked, and
# honours the fullscreen state of _NET_WM_STATE by covering the screen.
write_window_manager() {
  cat >"$E2E_TMP/wm.py" <<'EOF'
import ctypes
import ctypes.util
import sys
import time

MAP_REQUEST, CONFIGURE_REQUEST, CLIENT_MESSAGE = 20, 23, 33
SUBSTRUCTURE_NOTIFY, SUBSTRUCTURE_REDIRECT = 1 << 19, 1 << 20
XA_ATOM, PROP_MODE_REPLACE = 4, 0
ADD, TOGGLE = 1, 2


class MapRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("parent", ctypes.c_ulong), ("window", ctypes.c_ulong)]


class ConfigureRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("parent", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("above", ctypes.c_ulong), ("detail", ctypes.c_int),
                ("value_mask", ctypes.c_ulong)]


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xmaprequest", MapRequest), ("xconfigurerequest", ConfigureRequest),
                ("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


class WindowChanges(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("sibling", ctypes.c_ulong), ("stack_mode", ctypes.c_int)]


x = ctypes.CDLL(ctypes.util.find_library("X11"))
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XPending.argtypes = [ctypes.c_void_p]
x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Event)]
x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XConfigureWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.POINTER(WindowChanges)]
x.XMoveResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint]
x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                              ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
x.XDeleteProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
x.XFlush.argtypes = [ctypes.c_void_p]

display = x.XOpenDisplay(None)
if not display:
    sys.exit("wm: cannot open the display")
root = x.XDefaultRootWindow(display)
screen_w, screen_h = x.XDisplayWidth(display, 0), x.XDisplayHeight(display, 0)
net_wm_state = x.XInternAtom(display, b"_NET_WM_STATE", 0)
fullscreen = x.XInternAtom(display, b"_NET_WM_STATE_FULLSCREEN", 0)
x.XSelectInput(display, root, SUBSTRUCTURE_REDIRECT | SUBSTRUCTURE_NOTIFY)
x.XSync(display, 0)
print("ready", flush=True)

saved = {}  # window -> (x, y, width, height) from before fullscreen


def geometry(window):
    r, gx, gy = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
    w, h, b, d = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
    x.XGetGeometry(display, window, ctypes.byref(r), ctypes.byref(gx), ctypes.byref(gy), ctypes.byref(w),
                   ctypes.byref(h), ctypes.byref(b), ctypes.byref(d))
    return gx.value, gy.value, w.value, h.value


def set_fullscreen(window, on):
    if on and window not in saved:
        saved[window] = geometry(window)
        x.XMoveResizeWindow(display, window, 0, 0, screen_w, screen_h)
        atoms = (ctypes.c_long * 1)(fullscreen)
        x.XChangeProperty(display, window, net_wm_state, XA_ATOM, 32, PROP_MODE_REPLACE, atoms, 1)
    elif not on and window in saved:
        gx, gy, w, h = saved.pop(window)
        x.XMoveResizeWindow(display, window, gx, gy, w, h)
        x.XDeleteProperty(display, window, net_wm_state)


event = Event()
end = time.time() + 240
while time.time() < end:
    if not x.XPending(display):
        time.sleep(0.01)
        continue
    x.XNextEvent(display, ctypes.byref(event))
    if event.type == MAP_REQUEST:
        x.XMapWindow(display, event.xmaprequest.window)
    elif event.type == CONFIGURE_REQUEST:
        request = event.xconfigurerequest
        if request.window in saved:
            continue  # a fullscreen window keeps the screen
        changes = WindowChanges(request.x, request.y, request.width, request.height, request.border_width,
                                request.above, request.detail)
        x.XConfigureWindow(display, request.window, request.value_mask & 0x7F, ctypes.byref(changes))
    elif event.type == CLIENT_MESSAGE and event.xclient.message_type == net_wm_state:
        action, first, second = event.xclient.data[0], event.xclient.data[1], event.xclient.data[2]
        if fullscreen in (first, second):
            window = event.xclient.window
            on = action == ADD or (action == TOGGLE and window not in saved)
            set_fullscreen(window, on)
    x.XFlush(display)
EOF
}

wm_state() {
  xprop -id "$E2E_WID" _NET_WM_STATE
}

is_fullscreen() {
  [ "$(e2e_window_size "$E2E_WID")" = 1700x900 ] && wm_state | grep -q _NET_WM_STATE_FULLSCREEN
}

is_windowed() {
  [ "$(e2e_window_size "$E2E_WID")" = 800x640 ] && ! wm_state | grep -q _NET_WM_STATE_FULLSCREEN
}

# The 800x640 frame scaled by 900/640 into 1125x900, centred: bars of 287 and 288 columns.
scaled_frame_between_bars() {
  local file=$1
  [ "$(e2e_count "$file" 0 0 287 900 0 0 0)" -eq $((287 * 900)) ] || return 1
  [ "$(e2e_count "$file" 1413 0 1700 900 0 0 0)" -eq $((287 * 900)) ] || return 1
  [ "$(e2e_pixel "$file" 290 3)" = 20,170,40 ] || return 1
  [ "$(e2e_pixel "$file" 1409 896)" = 20,170,40 ] || return 1
  # "1 Player" in red: the menu's first item line, 256 to 296 on the window, lies at 360 to 416 scaled.
  [ "$(e2e_count "$file" 287 360 1413 416 $RED 40)" -ge 100 ] || return 1
  [ "$(e2e_count "$file" 287 0 1413 350 $RED 40)" -eq 0 ]
}

same_as_first() {
  [ "$(e2e_diff "$E2E_TMP/windowed.png" "$1" 0 0 800 640)" -eq 0 ]
}

e2e_start_xvfb

# Without a window manager nobody answers the request: the window stays as it
# is, the game goes on, and a second F11 leaves it exactly as it opened.
e2e_start_game bare "$E2E_ROOT"
e2e_find_window bare
e2e_shot "$E2E_WID" "$E2E_TMP/windowed.png"
e2e_focus "$E2E_WID"
e2e_press F11
sleep 0.3
[ "$(e2e_window_size "$E2E_WID")" = 800x640 ] || e2e_fail "without a window manager the window changed size"
e2e_press F11
e2e_wait_shot 3 "$E2E_WID" "$E2E_TMP/bare_back.png" same_as_first \
  || e2e_fail "without a window manager the window does not show the first frame again after two F11"
kill -TERM "$(e2e_pid bare)"
e2e_wait_exit bare 10
e2e_expect_clean_exit bare

write_window_manager
"$E2E_PY" "$E2E_TMP/wm.py" >"$E2E_TMP/wm.out" 2>&1 &
wm_pid=$!
E2E_CLEANUP_HOOKS+=("kill $wm_pid")
e2e_wait_until 10 grep -q ready "$E2E_TMP/wm.out" || e2e_fail "the stand-in window manager did not start: $(cat "$E2E_TMP/wm.out")"

e2e_start_game menu "$E2E_ROOT"
e2e_find_window menu
is_windowed || e2e_fail "the window opens as $(e2e_window_size "$E2E_WID"), $(wm_state)"
e2e_shot "$E2E_WID" "$E2E_TMP/windowed.png"
e2e_focus "$E2E_WID"

for how in F11 alt+Return; do
  e2e_log "toggling with $how"
  e2e_press "$how"
  e2e_wait_until 5 is_fullscreen || e2e_fail "$how: window is $(e2e_window_size "$E2E_WID"), $(wm_state)"
  e2e_wait_shot 3 "$E2E_WID" "$E2E_TMP/full.png" scaled_frame_between_bars \
    || e2e_fail "$how: the fullscreen picture is not the menu scaled between black bars"
  e2e_focus "$E2E_WID"
  e2e_press "$how"
  e2e_wait_until 5 is_windowed || e2e_fail "$how again: window is $(e2e_window_size "$E2E_WID"), $(wm_state)"
  e2e_wait_shot 3 "$E2E_WID" "$E2E_TMP/back.png" same_as_first \
    || e2e_fail "$how again: the window does not show the first frame again"
  e2e_focus "$E2E_WID"
done

# In fullscreen the menu still answers its own keys: "2 Player" starts a bout,
# drawn at the same scale.
bout_between_bars() {
  [ "$(e2e_pixel "$1" 290 3)" = 12,12,17 ] && [ "$(e2e_pixel "$1" 100 450)" = 0,0,0 ]
}
e2e_press F11
e2e_wait_until 5 is_fullscreen || e2e_fail "F11 once more: no fullscreen"
e2e_focus "$E2E_WID"
e2e_press Down Return
e2e_wait_shot 3 "$E2E_WID" "$E2E_TMP/bout.png" bout_between_bars \
  || e2e_fail "Down and Return in fullscreen did not show the bout between the bars"
kill -TERM "$(e2e_pid menu)"
e2e_wait_exit menu 10
e2e_expect_clean_exit menu
grep -qxF "fullscreen = on" "$(e2e_settings_file menu)" || e2e_fail "leaving in fullscreen was not kept in the settings"

# Left in fullscreen, the game comes back in fullscreen; --fullscreen asks for it on any run.
e2e_start_game menu "$E2E_ROOT"
e2e_find_window menu
e2e_wait_until 5 is_fullscreen || e2e_fail "the run after one left in fullscreen opened as $(e2e_window_size "$E2E_WID")"
e2e_wait_shot 3 "$E2E_WID" "$E2E_TMP/full_again.png" scaled_frame_between_bars \
  || e2e_fail "started in fullscreen, the menu is not scaled between black bars"
kill -TERM "$(e2e_pid menu)"
e2e_wait_exit menu 10
e2e_expect_clean_exit menu

e2e_start_game flag "$E2E_ROOT" --fullscreen
e2e_find_window flag
e2e_wait_until 5 is_fullscreen || e2e_fail "--fullscreen opened the window as $(e2e_window_size "$E2E_WID")"
e2e_wait_shot 3 "$E2E_WID" "$E2E_TMP/flag.png" scaled_frame_between_bars \
  || e2e_fail "with --fullscreen the menu is not scaled between black bars"
kill -TERM "$(e2e_pid flag)"
e2e_wait_exit flag 10
e2e_expect_clean_exit flag
[ -e "$(e2e_settings_file flag)" ] && e2e_fail "--fullscreen alone wrote the settings: $(cat "$(e2e_settings_file flag)")"

e2e_pass
