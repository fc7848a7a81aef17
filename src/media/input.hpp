// src/media/input.hpp — gamepads as keyboard keys, and the fullscreen toggle (F11, Alt+Return).
#pragma once

#include <cstdint>

// At most this many pads are driven at once; more are left alone.
inline constexpr int INPUT_MAX_PADS = 4;

// A stick pushed further than this from its centre (of 32767) counts as an arrow.
inline constexpr int INPUT_DEAD_ZONE = 8000;

// Where optional pad mappings are read from when the pad subsystem starts.
inline constexpr const char *INPUT_MAPPINGS_FILE = "assets/gamecontrollerdb.txt";

// What a pad's controls mean on the screen shown (the screen's keyLayout):
// menus take taps; a bout in play holds walking keys; its pause menu is a menu
// on which Start resumes.
inline constexpr int32_t INPUT_LAYOUT_MENU = 0;
inline constexpr int32_t INPUT_LAYOUT_FIGHT = 1;
inline constexpr int32_t INPUT_LAYOUT_PAUSE = 2;

// Installs the event filter that turns pad events into the key events the
// screens already handle and takes F11 and Alt+Return for the fullscreen
// toggle. Starts nothing slow: the pad subsystem waits for input_frame.
void input_init();

// End of a frame: on the first call starts the pad subsystem (the main menu
// is already on screen by then), applies a requested fullscreen toggle, opens
// pads plugged in, closes pads unplugged, and brings the keys held by each
// pad in line with the screen now shown.
void input_frame();

// Starts the pad subsystem now (input_frame does it on its first call) and
// opens every pad present. Returns 1 when the subsystem runs; prints one line
// and returns 0 when it cannot start. Calling it again does nothing.
int input_start();

// Closes every pad, removes the event filter and stops the pad subsystem if
// input_start started it.
void input_quit();

// Switches the window between windowed and desktop fullscreen. The frame keeps
// its layout: SDL scales it to the screen with black bars. Returns 1 on
// success; prints one line and returns 0 on failure.
int input_toggle_fullscreen();

// 1 while the frame is shown scaled: in fullscreen, or in a window resized
// away from the size the screens lay out for.
int input_frame_is_scaled();

// Number of pads being driven.
int input_pad_count();
