// src/app/main.cpp — the program itself: start-up, the table of screens, the main loop, teardown and closing.
#include "app/main.hpp"

#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "app/args.hpp"
#include "core/context.hpp"
#include "media/input.hpp"
#include "media/keymap.hpp"
#include "media/settings.hpp"
#include "core/state_machine.hpp"
#include "base/utility.hpp"
#include "fight/game.hpp"
#include "fight/lan_fight.hpp"
#include "media/graphics.hpp"
#include "media/sounds.hpp"
#include "net/messages.hpp"
#include "net/net.hpp"
#include "net/peer_list.hpp"
#include "screens/controls_menu.hpp"
#include "screens/end_menu.hpp"
#include "screens/lan_menu.hpp"
#include "screens/main_menu.hpp"
#include "screens/options_menu.hpp"

int32_t screen_width = 800;
int32_t screen_height = 640;

namespace {

// Each screen's functions take their own record type; the table stores them behind one signature.
template <typename Record, void (*Function)(Record *)>
void with_record(void *record) {
    Function(static_cast<Record *>(record));
}

template <typename Record, int32_t (*Function)(const Record *)>
int32_t with_const_record(const void *record) {
    return Function(static_cast<const Record *>(record));
}

// The end screen is loaded with the result the fight handed over with its request.
void load_end_screen(void *record) {
    end_load(static_cast<EndMenuState *>(record), &context_state_machine()->fightResult);
}

// The table of screens, by state id; STATE_NONE and STATE_QUIT have none.
const Screen screen_table[STATE_COUNT] = {
    {},  // STATE_NONE
    {sizeof(MainMenuState),
     "Could not allocat memory for main menu state!",
     with_record<MainMenuState, main_menu_handle_input>,
     with_record<MainMenuState, main_menu_update>,
     with_record<MainMenuState, main_menu_render>,
     with_record<MainMenuState, main_menu_unload>,
     with_record<MainMenuState, main_menu_load>,
     nullptr},
    {sizeof(Game),
     "Could not allocat memory for game state!",
     with_record<Game, game_handle_input>,
     with_record<Game, game_update>,
     with_record<Game, game_render>,
     with_record<Game, game_unload>,
     with_record<Game, game_load>,
     with_const_record<Game, game_key_layout>},
    {sizeof(LanMenuState),
     "Could not allocat memory for lan menu state!",
     with_record<LanMenuState, lan_handle_input>,
     with_record<LanMenuState, lan_update>,
     with_record<LanMenuState, lan_render>,
     with_record<LanMenuState, lan_unload>,
     with_record<LanMenuState, lan_load>,
     nullptr},
    {sizeof(EndMenuState),
     "Could not allocat memory for end menu state!",
     with_record<EndMenuState, end_handle_input>,
     with_record<EndMenuState, end_update>,
     with_record<EndMenuState, end_render>,
     with_record<EndMenuState, end_unload>,
     load_end_screen,
     nullptr},
    {sizeof(OptionsMenuState),
     "Could not allocat memory for options menu state!",
     with_record<OptionsMenuState, options_handle_input>,
     with_record<OptionsMenuState, options_update>,
     with_record<OptionsMenuState, options_render>,
     with_record<OptionsMenuState, options_unload>,
     with_record<OptionsMenuState, options_load>,
     nullptr},
    {},  // STATE_QUIT
    {sizeof(ControlsMenuState),
     "Could not allocate memory for controls menu state!",
     with_record<ControlsMenuState, controls_handle_input>,
     with_record<ControlsMenuState, controls_update>,
     with_record<ControlsMenuState, controls_render>,
     with_record<ControlsMenuState, controls_unload>,
     with_record<ControlsMenuState, controls_load>,
     nullptr},
};

Args args;

int open_audio() { return Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 2048); }

// The mixer on SDL's silent driver, which every machine has: chunks can then be
// made from the sound files, so a broken one is caught as on any machine.
void open_silent_audio() {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) open_audio();
}

// Sound is the one thing a machine may lack and still play: without a sound
// card, without a sound server, or with a driver named in the environment that
// is not there, the game says so once and goes on silent.
void open_sound() {
    Context *ctx = context_get();
    ctx->soundMissing = 0;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && open_audio() == 0) return;
    ctx->soundMissing = 1;
    std::printf("No sound device: playing without sound (%s)\n", SDL_GetError());
    // Should even the silent driver fail, sounds_load reads the files without the mixer.
    open_silent_audio();
}

bool lan_bout_shown(const StateMachine *machine) {
    return machine->currentState == STATE_GAME && context_get()->gameMode == MODE_LAN;
}

}  // namespace

int context_init() {
    Context *ctx = context_get();
    ctx->capTimer = static_cast<Timer *>(std::malloc(sizeof(Timer)));
    if (!ctx->capTimer) {
        std::puts("Could not allocate memory for cap timer.");
        return 0;
    }
    ctx->stateMachine = static_cast<StateMachine *>(std::malloc(sizeof(StateMachine)));
    if (!ctx->stateMachine) {
        std::puts("Could not allocate memory for state.");
        return 0;
    }
    // The state machine must be valid before anything can fail past this
    // point, since the teardown looks at it.
    state_init(ctx->stateMachine, screen_table);
    timer_init(ctx->capTimer);
    // Without a network the game still plays on one machine; the lobby tries
    // the socket again when it is entered.
    if (!net_init(NET_MODE_MULTICAST)) std::puts("Could not initiate networking stack.");
    ctx->netInfo = &netInfo;

    ctx->frameCount = 0;
    ctx->soundOn = 1;
    ctx->difficulty = DIFFICULTY_EASY;
    ctx->fightTime = FIGHT_TIME_DEFAULT;
    ctx->fighter1Color = FIGHTER_COLOR_WHITE;
    ctx->fighter2Color = FIGHTER_COLOR_BLACK;

    SDL_GetWindowSize(gWindow, &ctx->windowWidth, &ctx->windowHeight);
    ctx->fontSize = ctx->windowHeight / 25;
    context_calc_units();
    context_calc_ring();
    return 1;
}

void context_teardown() {
    Context *ctx = context_get();
    StateMachine *machine = ctx->stateMachine;
    if (machine) {
        if (machine->stateObject) {
            if (machine->unload) machine->unload(machine->stateObject);
            std::free(machine->stateObject);
            machine->stateObject = nullptr;
        }
        std::free(machine);
        ctx->stateMachine = nullptr;
    }
    std::free(ctx->capTimer);
    ctx->capTimer = nullptr;
    ctx->netInfo = nullptr;
    net_teardown();
    // The rooms heard are kept for the whole run, across visits to the lobby; they go with the socket.
    delete_list(&creatorList);
}

void context_loop() {
    Context *ctx = context_get();
    StateMachine *machine = ctx->stateMachine;
    state_change(machine);
    while (machine->currentState != STATE_QUIT) {
        main_frame();
        uint32_t delay = context_frame_delay(timer_get_ticks(ctx->capTimer));
        if (delay > 0) SDL_Delay(delay);
    }
}

int main_parse_args(int argc, char *argv[]) {
    int outcome = args_parse(argc, argv, &args);
    screen_width = args.width != 0 ? args.width : ARGS_DEFAULT_WIDTH;
    screen_height = args.height != 0 ? args.height : ARGS_DEFAULT_HEIGHT;
    return outcome;
}

void main_choose_window(int32_t savedWidth, int32_t savedHeight) {
    // A size on the command line holds for this run, even when only the width is given.
    if (args.width != 0 || args.height != 0 || savedWidth == 0 || savedHeight == 0) return;
    screen_width = savedWidth;
    screen_height = savedHeight;
}

int init() {
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        std::printf("SDL could not init! SDL Error: %s\n", SDL_GetError());
        return 0;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    gWindow = SDL_CreateWindow("Kanvel Boxing",
                               SDL_WINDOWPOS_UNDEFINED,
                               SDL_WINDOWPOS_UNDEFINED,
                               screen_width,
                               screen_height,
                               SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!gWindow) {
        std::printf("Window could not be created! SDL ERROR: %s\n", SDL_GetError());
        return 0;
    }
    gRenderer = SDL_CreateRenderer(gWindow, -1, SDL_RENDERER_ACCELERATED);
    if (!gRenderer) {
        std::printf("Renderer could not be created! SDL Error: %s\n", SDL_GetError());
        // Without a GPU driver the software renderer still draws every screen.
        gRenderer = SDL_CreateRenderer(gWindow, -1, SDL_RENDERER_SOFTWARE);
        if (!gRenderer) {
            std::printf("Renderer could not be created! SDL Error: %s\n", SDL_GetError());
            return 0;
        }
    }
    // Every screen lays out for the size the window opened with; a window
    // resized later, or made fullscreen, shows that frame scaled to fit, with
    // bars where the aspect differs.
    int width = 0, height = 0;
    SDL_GetWindowSize(gWindow, &width, &height);
    if (SDL_RenderSetLogicalSize(gRenderer, width, height) < 0) {
        std::printf("Could not scale the frame! SDL Error: %s\n", SDL_GetError());
    }
    SDL_SetRenderDrawBlendMode(gRenderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(gRenderer, 255, 255, 255, 255);

    int ok = 1;
    if (!(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG)) {
        std::printf("SDL_image could not init! SDL_image error: %s\n", IMG_GetError());
        ok = 0;
    }
    if (TTF_Init() == -1) {
        std::printf("SDL_ttf could not init! SDL_ttf error: %s\n", TTF_GetError());
        ok = 0;
    }
    open_sound();
    return ok;
}

void close_sdl_window() {
    graphics_unload();
    sounds_unload();
    if (gRenderer) SDL_DestroyRenderer(gRenderer);
    gRenderer = nullptr;
    if (gWindow) SDL_DestroyWindow(gWindow);
    gWindow = nullptr;
    Mix_CloseAudio();
    TTF_Quit();
    IMG_Quit();
    Mix_Quit();
    SDL_Quit();
}

void main_frame() {
    Context *ctx = context_get();
    StateMachine *machine = ctx->stateMachine;
    timer_start(ctx->capTimer);
    machine->handleInput(machine->stateObject);
    // A LAN bout reads the socket only at these two points of the frame: the
    // host takes the guest's keys before the rules run, the guest takes the
    // host's state after them, within what is left of the frame's budget.
    if (lan_bout_shown(machine) && netInfo.isHost) lan_fight_read_window(static_cast<Game *>(machine->stateObject), 0);
    machine->update(machine->stateObject);
    state_change(machine);
    if (lan_bout_shown(machine) && !netInfo.isHost) lan_fight_read_window(static_cast<Game *>(machine->stateObject), 1);
    machine->render(machine->stateObject);
    input_frame();
    settings_frame();
    ++ctx->frameCount;
}

int main_run(int argc, char *argv[]) {
    int outcome = main_parse_args(argc, argv);
    if (outcome != ARGS_RUN) return outcome;
    settings_load();
    int32_t savedWidth = 0, savedHeight = 0;
    int savedFullscreen = 0;
    settings_window(&savedWidth, &savedHeight, &savedFullscreen);
    main_choose_window(savedWidth, savedHeight);
    settings_peers(args.peers);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // A game that could not start must not look like one that ran and ended.
    int status = 1;
    if (!init()) {
        std::puts("Failed to initialize!");
    } else {
        if (!context_init()) {
            std::puts("Failed to init game!");
        } else if (!graphics_load()) {
            std::puts("Failed to load media!");
        } else if (!sounds_load()) {
            std::puts("Failed to load sound!");
        } else {
            settings_apply();
            keymap_load_settings(&keymap);
            input_init();
            if (args.fullscreen || savedFullscreen) input_toggle_fullscreen();
            settings_watch();
            context_loop();
            settings_flush();
            input_quit();
            status = 0;
        }
        context_teardown();
    }
    close_sdl_window();
    std::puts("Closing...");
    return status;
}
