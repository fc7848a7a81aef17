# Helpers for the Windows build under Wine: a prefix of the test's own, the zip unpacked, the game started; source after lib.sh.

WINE_BUILD=${KANVEL_WINDOWS_BUILD:-$E2E_ROOT/build/windows}
WINE_ZIP=$(ls "$WINE_BUILD"/kanvel-boxing-*-win64.zip 2>/dev/null | head -n 1)
[ -n "$WINE_ZIP" ] || e2e_fail "no Windows zip in $WINE_BUILD: run tools/windows/package.sh"
command -v wine >/dev/null || e2e_fail "wine is not installed (./test installs it)"
# No Mono or Gecko prompts, no Wine debug channels; Wine finds no sound device here.
export WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all SDL_AUDIODRIVER=dummy
# A fresh prefix costs about 9 s; one is made per Wine version and copied for each game.
WINE_TEMPLATE=$WINE_BUILD/wine-prefix
WINE_UNPACKED=$E2E_TMP/win

# The template prefix, made once under a lock, since tests run in parallel, and again when Wine or these
# settings change. Without a window manager here: windows are not handed to one (Managed=N), since closing a
# managed window then waits about 2 s; and Wine takes the X focus as the activation of a window
# (UseTakeFocus=N), as no window manager sends it the message that would.
WINE_X11_SETTINGS=(Managed=N UseTakeFocus=N)

wine_template() {
  local version stamp=$WINE_TEMPLATE.version
  version="$(wine --version) ${WINE_X11_SETTINGS[*]}"
  (
    flock -w 120 9 || exit 1
    [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ] && [ -d "$WINE_TEMPLATE/drive_c" ] && exit 0
    rm -rf "$WINE_TEMPLATE" "$stamp"
    export WINEPREFIX=$WINE_TEMPLATE
    wineboot -i >"$E2E_TMP/wineboot.log" 2>&1 || exit 1
    for setting in "${WINE_X11_SETTINGS[@]}"; do
      wine reg add 'HKCU\Software\Wine\X11 Driver' /v "${setting%%=*}" /d "${setting#*=}" /f >>"$E2E_TMP/wineboot.log" 2>&1 || exit 1
    done
    # The registry reaches its files when the server ends.
    wineserver -w
    echo "$version" >"$stamp"
  ) 9>"$WINE_TEMPLATE.lock" || { cat "$E2E_TMP/wineboot.log" 2>/dev/null; e2e_fail "could not make the Wine prefix $WINE_TEMPLATE"; }
}

wine_prefix() {
  echo "$E2E_TMP/prefix-$1"
}

# wine_make_prefix NAME: makes the prefix of game NAME, a copy of the template, unless it is there; each name
# keeps its prefix, and so its settings, across restarts.
wine_make_prefix() {
  local prefix
  prefix=$(wine_prefix "$1")
  [ -d "$prefix" ] && return 0
  wine_template
  # Most of a prefix's 700 MB are DLLs that Wine only reads: they are linked, not copied. The registry
  # files beside drive_c, which Wine rewrites, are copies.
  if cp -al "$WINE_TEMPLATE" "$prefix" 2>/dev/null; then
    find "$prefix" -maxdepth 1 -type f -exec sh -c 'cp -p "$1" "$1.copy" && mv "$1.copy" "$1"' sh {} \;
  else
    rm -rf "$prefix"
    cp -a "$WINE_TEMPLATE" "$prefix" || e2e_fail "could not copy the Wine prefix"
  fi
  E2E_CLEANUP_HOOKS+=("WINEPREFIX=$prefix wineserver -k")
}

# wine_settings_file NAME: the settings file of the Windows game NAME, %APPDATA%\kanvel-boxing\settings.conf.
wine_settings_file() {
  echo "$(wine_prefix "$1")/drive_c/users/$(id -un)/AppData/Roaming/kanvel-boxing/settings.conf"
}

wine_unpack() {
  if [ ! -d "$WINE_UNPACKED" ]; then
    mkdir -p "$WINE_UNPACKED"
    (cd "$WINE_UNPACKED" && unzip -q "$WINE_ZIP") || e2e_fail "could not unpack $WINE_ZIP"
  fi
  WINE_GAME_DIR=$(dirname "$(ls "$WINE_UNPACKED"/*/kanvel-boxing.exe)")
}

# wine_start_game NAME [ARGS...]: starts the Windows game in its unpacked folder (or, with WINE_FROM_DIR, in that
# folder, as a shortcut or a command prompt elsewhere would), in the prefix of NAME and in the namespace of
# E2E_LAUNCH_PREFIX; Wine's server starts there too, so the game's sockets are opened there.
# Its stdout, in Windows lines, is kept in Linux ones, as the helpers of lib.sh read it.
wine_start_game() {
  local name=$1 prefix
  shift
  wine_unpack
  wine_make_prefix "$name"
  prefix=$(wine_prefix "$name")
  (
    cd "${WINE_FROM_DIR:-$WINE_GAME_DIR}" || exit 1
    export WINEPREFIX=$prefix
    exec "${E2E_LAUNCH_PREFIX[@]}" wine "$WINE_GAME_DIR/kanvel-boxing.exe" "$@"
  ) > >(sed -u 's/\r$//' >"$E2E_TMP/$name.out") 2>"$E2E_TMP/$name.err" &
  E2E_PIDS[$name]=$!
  E2E_NAMES+=("$name")
  e2e_log "started Windows game '$name' (pid ${E2E_PIDS[$name]}) under Wine with args: $*"
}

# Wine draws a window's frame itself (no window manager here): the game's 800 x 640 picture is the one child of
# the frame's X window. The frame takes the focus, the keys and the close; e2e_shot of a frame pictures its child.
declare -A WINE_CLIENT=()

wine_client_of() {
  xwininfo -children -id "$1" 2>/dev/null | awk '$1 ~ /^0x/ { print $1; found = 1; exit } END { exit !found }'
}

# wine_find_window NAME: leaves the id of the Windows game's frame in E2E_WID once its first frame is drawn.
wine_find_window() {
  local name=$1 pid client
  pid=${E2E_PIDS[$name]}
  # Wine makes and drops helper windows while it starts, and xdotool's search gives up when a window
  # vanishes under it: each try is one search, retried.
  frame_of() {
    E2E_WID=$(timeout 5 xdotool search --all --onlyvisible --pid "$pid" --name "^Kanvel Boxing$" 2>/dev/null | head -n 1)
    [ -n "$E2E_WID" ]
  }
  e2e_wait_until 30 frame_of || e2e_fail "no window of Windows game '$name' (pid $pid) appeared within 30 s"
  e2e_wait_until 10 wine_client_of "$E2E_WID" || e2e_fail "the window of Windows game '$name' has no picture inside its frame"
  client=$(wine_client_of "$E2E_WID")
  [ -n "$client" ] || e2e_fail "the window of Windows game '$name' has no picture inside its frame"
  WINE_CLIENT[$E2E_WID]=$((client))
  # From start to the first frame takes 2.5 s on a quiet machine, up to 8 s under load.
  drawn() {
    e2e_shot "$E2E_WID" "$E2E_TMP/first-$name.png" && [ "$(e2e_pixel "$E2E_TMP/first-$name.png" 2 2)" != 0,0,0 ]
  }
  e2e_wait_until 20 drawn || e2e_fail "Windows game '$name' drew nothing within 20 s of its window"
}

e2e_shot() {
  local wid=${WINE_CLIENT[$1]:-$1}
  timeout 10 import -window "$wid" "png:$2" 2>>"$E2E_TMP/import.log" || e2e_fail "screenshot of window $wid failed"
}

# wine_lan_bout host|guest: a LAN bout between the Windows build (in that role) and the Linux build, in two
# namespaces joined by a veth (lan_lib.sh, sourced before). The host's settings make it a 60-second bout;
# the guest scores once, and both end screens show the same score.
wine_lan_bout() {
  local role=$1 host_name=hostL guest_name=guestW host_settings
  [ "$role" = host ] && host_name=hostW guest_name=guestL
  lan_make_namespaces
  e2e_start_xvfb
  if [ "$role" = host ]; then
    wine_make_prefix host
    host_settings=$(wine_settings_file host)
  else
    host_settings=$(e2e_settings_file host)
  fi
  mkdir -p "$(dirname "$host_settings")"
  echo "fight_time = 60" >"$host_settings"

  E2E_LAUNCH_PREFIX=(ip netns exec "$NS_A")
  if [ "$role" = host ]; then wine_start_game host; else e2e_start_game host "$E2E_ROOT"; fi
  E2E_LAUNCH_PREFIX=(ip netns exec "$NS_B")
  if [ "$role" = guest ]; then wine_start_game guest; else e2e_start_game guest "$E2E_ROOT"; fi
  E2E_LAUNCH_PREFIX=()
  if [ "$role" = host ]; then wine_find_window host; else e2e_find_window host; fi
  HOST_WID=$E2E_WID
  if [ "$role" = guest ]; then wine_find_window guest; else e2e_find_window guest; fi
  GUEST_WID=$E2E_WID
  xdotool windowmove "$GUEST_WID" 850 0
  xdotool windowmove "$HOST_WID" 0 0
  sleep 0.3

  lobby_enter "$HOST_WID" "$host_name" 2
  lobby_enter "$GUEST_WID" "$guest_name" 1
  join_room
  start_fight 2
  local started side
  started=$(date +%s)

  e2e_focus "$GUEST_WID"
  align_fighters "$GUEST_WID" 2 Up Down
  e2e_hold 1.2 Left
  guest_punches_until_it_scores
  sleep 0.3
  e2e_shot "$HOST_WID" "$E2E_TMP/host_post.png"
  for side in guest host; do
    region_same "$E2E_TMP/${side}_pre.png" "$E2E_TMP/${side}_post.png" "${SCORE2_BOX[@]}" \
      && e2e_fail "the guest's punch did not change fighter 2's score on the $side's screen"
  done

  e2e_wait_shot 80 "$HOST_WID" "$E2E_TMP/host_end.png" score_end_shown || e2e_fail "the host showed no end screen with a score"
  e2e_wait_shot 10 "$GUEST_WID" "$E2E_TMP/guest_end.png" score_end_shown || e2e_fail "the guest showed no end screen with a score"
  e2e_log "end screens after $(( $(date +%s) - started )) s"
  [ $(( $(date +%s) - started )) -ge 58 ] || e2e_fail "the bout ended before its 60 seconds"
  region_same "$E2E_TMP/host_end.png" "$E2E_TMP/guest_end.png" "${END_SCORE_BOX[@]}" \
    || e2e_fail "host and guest end screens show different scores"

  "$E2E_PY" "$E2E_DIR/wm_close.py" "$GUEST_WID"
  e2e_wait_exit guest 10
  e2e_expect_clean_exit guest
  "$E2E_PY" "$E2E_DIR/wm_close.py" "$HOST_WID"
  e2e_wait_exit host 10
  e2e_expect_clean_exit host
}
