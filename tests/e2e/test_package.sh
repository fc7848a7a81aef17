#!/usr/bin/env bash
# The Debian package: built by CPack from this build, checked by lintian, unpacked into a fresh root,
# and started from its launcher (from another working directory) up to the main menu and out again.
source "$(dirname "$0")/lib.sh"

build_dir=$(dirname "$E2E_BIN")
[ -f "$build_dir/CPackConfig.cmake" ] || e2e_fail "no CPackConfig.cmake beside $E2E_BIN"

e2e_log "packaging"
(cd "$E2E_TMP" && cpack --config "$build_dir/CPackConfig.cmake" -B "$E2E_TMP/pkg") >"$E2E_TMP/cpack.log" 2>&1 \
  || { cat "$E2E_TMP/cpack.log"; e2e_fail "cpack failed"; }
deb=$(ls "$E2E_TMP"/pkg/kanvel-boxing_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { cat "$E2E_TMP/cpack.log"; e2e_fail "no .deb was made"; }

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libc6; do
  case "$depends" in
    *"$lib"*) ;;
    *) e2e_fail "package dependencies \"$depends\" lack $lib" ;;
  esac
done

# Debian's own checker: no error and no warning (its notes and experimental tags are advice only).
command -v lintian >/dev/null || e2e_fail "lintian is not installed (./test installs it)"
lintian --fail-on error,warning "$deb" >"$E2E_TMP/lintian.log" 2>&1 \
  || { cat "$E2E_TMP/lintian.log"; e2e_fail "lintian finds errors or warnings in the package"; }
if grep -E '^[EW]: ' "$E2E_TMP/lintian.log"; then
  e2e_fail "lintian reports the tags above"
fi
e2e_log "lintian: no error, no warning"

root="$E2E_TMP/root"
dpkg-deb -x "$deb" "$root"
for f in usr/games/kanvel-boxing usr/lib/games/kanvel-boxing/kanvel-boxing \
  usr/share/games/kanvel-boxing/assets/8bit_block.ttf usr/share/games/kanvel-boxing/assets/end.wav \
  usr/share/man/man6/kanvel-boxing.6.gz usr/share/doc/kanvel-boxing/copyright usr/share/doc/kanvel-boxing/changelog.gz \
  usr/share/applications/io.github.kanvelboxing.KanvelBoxing.desktop \
  usr/share/metainfo/io.github.kanvelboxing.KanvelBoxing.metainfo.xml \
  usr/share/icons/hicolor/128x128/apps/io.github.kanvelboxing.KanvelBoxing.png; do
  [ -e "$root/$f" ] || e2e_fail "package lacks /$f"
done
appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.kanvelboxing.KanvelBoxing.metainfo.xml" \
  >"$E2E_TMP/appstream.log" 2>&1 || { cat "$E2E_TMP/appstream.log"; e2e_fail "the metainfo does not validate"; }
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/io.github.kanvelboxing.KanvelBoxing.desktop" \
    || e2e_fail "the desktop entry does not validate"
fi

# The installed launcher, started from a folder without assets, with a size to pass on.
man --warnings -l "$root/usr/share/man/man6/kanvel-boxing.6.gz" 2>"$E2E_TMP/man.log" >/dev/null
[ ! -s "$E2E_TMP/man.log" ] || { cat "$E2E_TMP/man.log"; e2e_fail "the manual page has formatting faults"; }

E2E_BIN="$root/usr/games/kanvel-boxing"
e2e_start_xvfb
e2e_start_game installed / 900 700
e2e_find_window installed
size=$(e2e_window_size "$E2E_WID")
[ "$size" = 900x700 ] || e2e_fail "installed game's window is $size, expected 900x700 from the launcher's arguments"
shot="$E2E_TMP/installed.png"
# A loaded machine may take a while to draw the first frame.
menu_drawn() { [ "$(e2e_pixel "$1" 2 2)" = 20,170,40 ]; }
e2e_wait_shot 10 "$E2E_WID" "$shot" menu_drawn || true
e2e_expect_pixel "$shot" 2 2 20,170,40 "installed game shows the green main menu"
e2e_expect_some "$shot" 0 270 900 320 102 0 0 30 "installed game's first item in red"

e2e_focus "$E2E_WID"
e2e_press Up Return
e2e_wait_exit installed 10
e2e_expect_clean_exit installed
e2e_pass
