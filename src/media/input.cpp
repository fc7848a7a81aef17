// src/media/input.cpp
#include "media/input.hpp"

#include <SDL.h>

#include <cstdio>

#include "core/context.hpp"
#include "media/keymap.hpp"
#include "media/window.hpp"
#include "core/state_machine.hpp"

namespace {

// The pad's controls the game listens to: four directions (d-pad or left
// stick) and three buttons.
enum Control : int {
    CONTROL_UP,
    CONTROL_DOWN,
    CONTROL_LEFT,
    CONTROL_RIGHT,
    CONTROL_A,
    CONTROL_B,
    CONTROL_START,
    CONTROL_COUNT,
};

constexpr int FIRST_BUTTON = CONTROL_A;

// What the controls mean on the screen shown. Menus and the bout's pause menu
// act on key presses only, so there a pad sends each key as a tap (down and
// up at once) and never holds one: a menu can be left, or a bout restarted,
// without a key left half-pressed. A bout in play walks while a key is held,
// so there the pad holds its keys as a keyboard would.
enum Layout : int {
    LAYOUT_MENU,      // arrows, A Return, B Escape
    LAYOUT_PAUSE,     // the bout's pause menu: as a menu, and Start resumes
    LAYOUT_FIGHTER1,  // player 1's walking keys, A punch, Start pause
    LAYOUT_FIGHTER2,  // second pad of "2 Player": player 2's keys, A punch, Start pause
    LAYOUT_NONE,      // further pads of "2 Player": no boxer of their own
    LAYOUT_COUNT,
};

// The keys each layout sends, as positions: menus read what the key says,
// and these positions say the same on every layout. A boxer's controls send
// whatever keys its player has bound, so a pad does what those keys do.
constexpr SDL_Scancode MENU_KEYS[CONTROL_COUNT] = {SDL_SCANCODE_UP,
                                                   SDL_SCANCODE_DOWN,
                                                   SDL_SCANCODE_LEFT,
                                                   SDL_SCANCODE_RIGHT,
                                                   SDL_SCANCODE_RETURN,
                                                   SDL_SCANCODE_ESCAPE,
                                                   SDL_SCANCODE_UNKNOWN};

constexpr int FIGHTER_ACTIONS[2][CONTROL_COUNT] = {
    {KEYMAP_P1_UP, KEYMAP_P1_DOWN, KEYMAP_P1_LEFT, KEYMAP_P1_RIGHT, KEYMAP_P1_PUNCH, -1, KEYMAP_PAUSE},
    {KEYMAP_P2_UP, KEYMAP_P2_DOWN, KEYMAP_P2_LEFT, KEYMAP_P2_RIGHT, KEYMAP_P2_PUNCH, -1, KEYMAP_PAUSE},
};

SDL_Scancode layout_key(int layout, int control) {
    switch (layout) {
    case LAYOUT_MENU: return MENU_KEYS[control];
    case LAYOUT_PAUSE: return control == CONTROL_START ? SDL_SCANCODE_ESCAPE : MENU_KEYS[control];
    case LAYOUT_FIGHTER1:
    case LAYOUT_FIGHTER2: {
        int action = FIGHTER_ACTIONS[layout - LAYOUT_FIGHTER1][control];
        return action < 0 ? SDL_SCANCODE_UNKNOWN : keymap.keys[action];
    }
    default: return SDL_SCANCODE_UNKNOWN;
    }
}

// Room for the events waiting when the filter is installed, which SDL would
// otherwise discard.
constexpr int PENDING_EVENTS_MAX = 256;

struct Pad {
    SDL_GameController *controller;  // owned; null when the slot is free
    SDL_JoystickID id;
    int removed;  // unplugged, closed at the end of the frame
    char name[64];
    uint8_t active[CONTROL_COUNT];     // as last read
    SDL_Scancode held[CONTROL_COUNT];  // key each control holds down, SDL_SCANCODE_UNKNOWN none
    int layout;
};

Pad pads[INPUT_MAX_PADS];
int installed = 0;
int startTried = 0;
int started = 0;
int scanPending = 0;
int toggleRequested = 0;
int altReturnDown = 0;
int synthesizing = 0;
int32_t lastScreen = STATE_NONE;
int windowedWidth = 0;  // the window's size before it went fullscreen
int windowedHeight = 0;

int32_t current_screen() {
    const StateMachine *machine = context_state_machine();
    return machine ? machine->currentState : STATE_NONE;
}

// The layout the screen shown asks for.
int32_t screen_layout() {
    const StateMachine *machine = context_state_machine();
    if (!machine || !machine->keyLayout || !machine->stateObject) return INPUT_LAYOUT_MENU;
    return machine->keyLayout(machine->stateObject);
}

int layout_for(int slot) {
    const int32_t screen = screen_layout();
    if (screen == INPUT_LAYOUT_PAUSE) return LAYOUT_PAUSE;
    if (screen != INPUT_LAYOUT_FIGHT) return LAYOUT_MENU;
    if (context_get()->gameMode != MODE_LOCAL) return LAYOUT_FIGHTER1;
    if (slot == 0) return LAYOUT_FIGHTER1;
    return slot == 1 ? LAYOUT_FIGHTER2 : LAYOUT_NONE;
}

int holds_keys(int layout) { return layout == LAYOUT_FIGHTER1 || layout == LAYOUT_FIGHTER2; }

void push_key(SDL_Scancode key, int down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = 0;
    event.key.windowID = gWindow ? SDL_GetWindowID(gWindow) : 0;
    event.key.keysym.scancode = key;
    event.key.keysym.sym = SDL_GetKeyFromScancode(key);
    event.key.keysym.mod = KMOD_NONE;
    // The pushed event comes back through the filter; it must pass untouched.
    synthesizing = 1;
    SDL_PushEvent(&event);
    synthesizing = 0;
}

// Two pads may hold the same key (two players on "1 Player" both walking
// right); the screen sees one press and one release, as from one keyboard.
int key_held_elsewhere(SDL_Scancode key) {
    for (const Pad &pad : pads) {
        for (SDL_Scancode held : pad.held) {
            if (held == key) return 1;
        }
    }
    return 0;
}

void press(Pad *pad, int control, SDL_Scancode key) {
    if (!key_held_elsewhere(key)) push_key(key, 1);
    pad->held[control] = key;
}

void release(Pad *pad, int control) {
    SDL_Scancode key = pad->held[control];
    if (!key) return;
    pad->held[control] = SDL_SCANCODE_UNKNOWN;
    if (!key_held_elsewhere(key)) push_key(key, 0);
}

void release_all(Pad *pad) {
    for (int control = 0; control < CONTROL_COUNT; ++control) release(pad, control);
}

void read_controls(SDL_GameController *controller, uint8_t *active) {
    int x = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
    int y = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY);
    auto button = [controller](SDL_GameControllerButton b) {
        return static_cast<uint8_t>(SDL_GameControllerGetButton(controller, b) != 0);
    };
    active[CONTROL_UP] = button(SDL_CONTROLLER_BUTTON_DPAD_UP) || y < -INPUT_DEAD_ZONE;
    active[CONTROL_DOWN] = button(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || y > INPUT_DEAD_ZONE;
    active[CONTROL_LEFT] = button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || x < -INPUT_DEAD_ZONE;
    active[CONTROL_RIGHT] = button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || x > INPUT_DEAD_ZONE;
    active[CONTROL_A] = button(SDL_CONTROLLER_BUTTON_A);
    active[CONTROL_B] = button(SDL_CONTROLLER_BUTTON_B);
    active[CONTROL_START] = button(SDL_CONTROLLER_BUTTON_START);
}

// Keys pressed for a screen that has since been left have no one to release
// them to: a key-up reaching a new bout would set its boxer walking. They are
// dropped without a release.
void follow_screen() {
    int32_t screen = current_screen();
    if (screen == lastScreen) return;
    lastScreen = screen;
    for (Pad &pad : pads) {
        for (SDL_Scancode &held : pad.held) held = SDL_SCANCODE_UNKNOWN;
    }
}

// Brings the keys a pad sends in line with its controls and the screen shown.
// A direction holds its key for as long as it is pushed, carried over when the
// meaning of the controls changes; a button acts only when pressed anew under
// the meaning in force, so the A that chose "1 Player" does not also throw a punch.
void refresh(Pad *pad, int slot) {
    int layout = layout_for(slot);
    if (layout != pad->layout) {
        release_all(pad);
        pad->layout = layout;
    }
    uint8_t now[CONTROL_COUNT];
    read_controls(pad->controller, now);
    for (int control = 0; control < CONTROL_COUNT; ++control) {
        int pressed = now[control] && !pad->active[control];
        SDL_Scancode key = layout_key(layout, control);
        if (!holds_keys(layout)) {
            if (pressed && key && !key_held_elsewhere(key)) {
                push_key(key, 1);
                push_key(key, 0);
            }
        } else if (control < FIRST_BUTTON) {
            SDL_Scancode wanted = now[control] ? key : SDL_SCANCODE_UNKNOWN;
            if (pad->held[control] != wanted) {
                release(pad, control);
                if (wanted) press(pad, control, wanted);
            }
        } else if (pressed && key) {
            press(pad, control, key);
        } else if (!now[control]) {
            release(pad, control);
        }
        pad->active[control] = now[control];
    }
}

int find_pad(SDL_JoystickID id) {
    for (int slot = 0; slot < INPUT_MAX_PADS; ++slot) {
        if (pads[slot].controller && !pads[slot].removed && pads[slot].id == id) return slot;
    }
    return -1;
}

void open_pad(int deviceIndex) {
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0 || find_pad(id) >= 0) return;
    int slot = 0;
    while (slot < INPUT_MAX_PADS && pads[slot].controller) ++slot;
    if (slot == INPUT_MAX_PADS) return;
    SDL_GameController *controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        std::printf("Gamepad could not be opened! SDL Error: %s\n", SDL_GetError());
        return;
    }
    Pad &pad = pads[slot];
    pad = Pad{};
    pad.controller = controller;
    pad.id = id;
    const char *name = SDL_GameControllerName(controller);
    std::snprintf(pad.name, sizeof pad.name, "%s", name ? name : "unnamed pad");
    // Controls already down when the pad arrives were not pressed for this screen.
    read_controls(controller, pad.active);
    pad.layout = layout_for(slot);
    std::printf("Gamepad connected: %s\n", pad.name);
    refresh(&pad, slot);
}

void open_new_pads() {
    scanPending = 0;
    int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        if (SDL_IsGameController(index)) open_pad(index);
    }
}

void remove_pad(SDL_JoystickID id) {
    int slot = find_pad(id);
    if (slot < 0) return;
    Pad &pad = pads[slot];
    // The boxer must stand: every key this pad holds is released now, while
    // the screen that saw the presses still reads the events.
    release_all(&pad);
    pad.removed = 1;
    scanPending = 1;  // a pad waiting for a free slot may take this one
    std::printf("Gamepad disconnected: %s\n", pad.name);
}

void close_removed_pads() {
    for (Pad &pad : pads) {
        if (pad.controller && !pad.removed && !SDL_GameControllerGetAttached(pad.controller)) { remove_pad(pad.id); }
        if (pad.controller && pad.removed) {
            SDL_GameControllerClose(pad.controller);
            pad = Pad{};
        }
    }
}

void load_mappings() {
    SDL_RWops *file = SDL_RWFromFile(INPUT_MAPPINGS_FILE, "rb");
    if (!file) return;
    int count = SDL_GameControllerAddMappingsFromRW(file, 1);
    if (count < 0) {
        std::printf("Gamepad mappings could not be read! SDL Error: %s\n", SDL_GetError());
        return;
    }
    std::printf("Gamepad mappings loaded: %d\n", count);
}

int is_pad_event(Uint32 type) { return type >= SDL_JOYAXISMOTION && type < SDL_FINGERDOWN; }

// The joystick that a pad event comes from, or -1 for device arrivals, whose
// `which` is a device index.
SDL_JoystickID pad_event_source(const SDL_Event *event) {
    switch (event->type) {
    case SDL_JOYAXISMOTION: return event->jaxis.which;
    case SDL_JOYBALLMOTION: return event->jball.which;
    case SDL_JOYHATMOTION: return event->jhat.which;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: return event->jbutton.which;
    default: return -1;
    }
}

void handle_pad_event(const SDL_Event *event) {
    switch (event->type) {
    case SDL_JOYDEVICEADDED:
    case SDL_CONTROLLERDEVICEADDED: scanPending = 1; return;
    case SDL_JOYDEVICEREMOVED: remove_pad(event->jdevice.which); return;
    case SDL_CONTROLLERDEVICEREMOVED: remove_pad(event->cdevice.which); return;
    default: break;
    }
    int slot = find_pad(pad_event_source(event));
    if (slot < 0) return;
    follow_screen();
    refresh(&pads[slot], slot);
}

// 0 swallows the key event. F11 and Alt+Return belong to the window; the
// Return released after Alt+Return is swallowed too, even when Alt went up
// first, so no screen sees half of that key press.
int handle_key_event(const SDL_Event *event) {
    SDL_Keycode key = event->key.keysym.sym;
    if (key == SDLK_F11) {
        if (event->type == SDL_KEYDOWN && event->key.repeat == 0) toggleRequested = 1;
        return 0;
    }
    if (key != SDLK_RETURN) return 1;
    if (event->type == SDL_KEYDOWN && (event->key.keysym.mod & KMOD_ALT)) {
        if (event->key.repeat == 0) toggleRequested = 1;
        altReturnDown = 1;
        return 0;
    }
    if (event->type == SDL_KEYUP && altReturnDown) {
        altReturnDown = 0;
        return 0;
    }
    return 1;
}

// SDL calls the filter for every event pushed, before it is queued; 0 drops
// it. Pad events are all dropped here: the game's controller mappings turn
// them into keys, and no screen needs to know a pad exists. Device events
// only note the change, so that pads are opened and closed outside SDL's own
// device handling; only a removal releases its keys at once.
int SDLCALL filter(void *, SDL_Event *event) {
    // Other threads may push events of other kinds (audio devices); nothing
    // here is touched for those.
    if (event->type == SDL_KEYDOWN || event->type == SDL_KEYUP) return synthesizing || handle_key_event(event);
    if (!is_pad_event(event->type)) return 1;
    handle_pad_event(event);
    return 0;
}

}  // namespace

void input_init() {
    if (installed) return;
    // Installing a filter discards what is queued; keep it instead.
    static SDL_Event pending[PENDING_EVENTS_MAX];
    int count = SDL_PeepEvents(pending, PENDING_EVENTS_MAX, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_SetEventFilter(filter, nullptr);
    if (count > 0) SDL_PeepEvents(pending, count, SDL_ADDEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    for (Pad &pad : pads) pad = Pad{};
    startTried = 0;
    started = 0;
    scanPending = 0;
    toggleRequested = 0;
    altReturnDown = 0;
    lastScreen = current_screen();
    installed = 1;
}

int input_start() {
    if (startTried) return started;
    startTried = 1;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) < 0) {
        std::printf("Gamepads could not init! SDL Error: %s\n", SDL_GetError());
        return 0;
    }
    started = 1;
    load_mappings();
    follow_screen();
    open_new_pads();
    return 1;
}

void input_frame() {
    if (!installed) return;
    if (!startTried) input_start();
    if (toggleRequested) {
        toggleRequested = 0;
        input_toggle_fullscreen();
    }
    // Every screen starts its frame by clearing with the colour the last frame
    // left, then paints the whole frame opaque. In fullscreen, or in a window
    // resized away from the frame's size, that clear also paints the bars
    // around the scaled frame: make it black.
    if (input_frame_is_scaled()) SDL_SetRenderDrawColor(gRenderer, 0, 0, 0, 255);
    if (!started) return;
    follow_screen();
    close_removed_pads();
    if (scanPending) open_new_pads();
    for (int slot = 0; slot < INPUT_MAX_PADS; ++slot) {
        if (pads[slot].controller) refresh(&pads[slot], slot);
    }
}

void input_quit() {
    if (!installed) return;
    for (Pad &pad : pads) {
        if (pad.controller) SDL_GameControllerClose(pad.controller);
        pad = Pad{};
    }
    SDL_SetEventFilter(nullptr, nullptr);
    if (started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started = 0;
    startTried = 0;
    installed = 0;
}

int input_toggle_fullscreen() {
    if (!gWindow || !gRenderer) return 0;
    const Context *ctx = context_get();
    if (window_is_fullscreen()) {
        if (SDL_SetWindowFullscreen(gWindow, 0) < 0) {
            std::printf("Could not leave fullscreen! SDL Error: %s\n", SDL_GetError());
            return 0;
        }
        // Back to the size it had, resized or not.
        SDL_SetWindowSize(gWindow,
                          windowedWidth > 0 ? windowedWidth : ctx->windowWidth,
                          windowedHeight > 0 ? windowedHeight : ctx->windowHeight);
        return 1;
    }
    SDL_GetWindowSize(gWindow, &windowedWidth, &windowedHeight);
    // The screens lay out for the window size read at start-up; SDL scales
    // that frame to the screen and centres it between black bars.
    if (SDL_RenderSetLogicalSize(gRenderer, ctx->windowWidth, ctx->windowHeight) < 0) {
        std::printf("Could not scale the frame! SDL Error: %s\n", SDL_GetError());
        return 0;
    }
    if (SDL_SetWindowFullscreen(gWindow, SDL_WINDOW_FULLSCREEN_DESKTOP) < 0) {
        std::printf("Could not enter fullscreen! SDL Error: %s\n", SDL_GetError());
        return 0;
    }
    return 1;
}

int input_frame_is_scaled() {
    if (!gRenderer) return 0;
    const Context *ctx = context_get();
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(gRenderer, &width, &height) < 0) return 0;
    return window_is_fullscreen() || width != ctx->windowWidth || height != ctx->windowHeight;
}

int input_pad_count() {
    int count = 0;
    for (const Pad &pad : pads) count += pad.controller && !pad.removed;
    return count;
}
