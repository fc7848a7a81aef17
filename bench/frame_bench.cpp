// bench/frame_bench.cpp — CPU time per frame of the game's screens, on each window size and renderer.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

#include "core/context.hpp"
#include "app/main.hpp"
#include "core/state_machine.hpp"
#include "fight/fighter.hpp"
#include "fight/game.hpp"
#include "media/graphics.hpp"
#include "media/sounds.hpp"
#include "net/linked_list.hpp"
#include "net/messages.hpp"
#include "net/net.hpp"
#include "net/peer_list.hpp"
#include "reference_draw.hpp"
#include "screens/controls_menu.hpp"
#include "screens/end_menu.hpp"
#include "screens/lan_menu.hpp"
#include "screens/main_menu.hpp"
#include "screens/options_menu.hpp"

// The game's screens are timed through their own input, update and render
// functions, as the main loop calls them, only without the sleep that fills
// the rest of each 33 ms frame. CPU time is that of the whole process, so the
// threads of a software GL driver are counted too.

namespace {

constexpr int DEFAULT_FRAMES = 120;
constexpr int DEFAULT_ROUNDS = 7;
constexpr int WARM_UP_FRAMES = 30;
constexpr int FRAMES_PER_SECOND = 30;
constexpr int SCORE_EVERY_FRAMES = 45;
constexpr int BENCH_ROOMS = 4;
constexpr int FIGHT_SECONDS = 120;

struct Config {
    const char *driver;  // SDL render driver hint; "" for the game's own choice
    const char *label;
    int width;
    int height;
};

constexpr Config configs[] = {
    {"", "default", 800, 640},
    {"", "default", 1920, 1080},
    {"software", "software", 800, 640},
    {"software", "software", 1920, 1080},
};
constexpr int CONFIG_COUNT = static_cast<int>(sizeof configs / sizeof configs[0]);

// Punch stage, punching arm, flexed arm and knock-back: a spread of every band's sprites.
struct Pose {
    int32_t punchStage, punchArm, flexArm, knockFrames;
};

constexpr Pose poses[] = {
    {0, 0, 3, 0},
    {2, 0, 3, 0},
    {3, 0, 2, 0},
    {4, 1, 3, 0},
    {3, 1, 0, 3},
    {0, 0, 1, 0},
    {1, 1, 2, 0},
    {5, 0, 0, 5},
    {6, 1, 3, 2},
    {0, 1, 2, 7},
    {2, 1, 1, 0},
    {3, 0, 3, 4},
};
constexpr int POSE_COUNT = static_cast<int>(sizeof poses / sizeof poses[0]);

struct Clocks {
    double cpu;
    double wall;
};

double seconds_of(const timespec &t) { return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9; }

Clocks now() {
    timespec cpu{};
    timespec wall{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    clock_gettime(CLOCK_MONOTONIC, &wall);
    return Clocks{seconds_of(cpu), seconds_of(wall)};
}

// Milliseconds per frame of one measurement.
struct Cost {
    double cpu = 0;
    double wall = 0;
};

struct Screen {
    const char *name;
    std::function<void(int frame)> frame;
    Cost cost;
    std::vector<Cost> rounds;
};

int bench_frames = DEFAULT_FRAMES;
int bench_rounds = DEFAULT_ROUNDS;
int bench_only = -1;                 // index into configs, -1 for all
int bench_finish = 1;                // 0: leave GL frames unfinished, as a bare present does on the offscreen driver
const char *bench_screen = nullptr;  // only the screens whose name holds this text, with the empty frame
int bench_plain = 1;                 // 0: skip the plain drawings (for profiling the game's own)
int bench_whole = 0;  // 1: no frame is taken as repeated, as when something on the screen changes every frame
int bench_paced = 0;  // 1: each frame padded to 33 ms with a sleep, as the main loop does

// Mesa's GL on the offscreen driver draws into a buffer that nobody shows, and
// leaves the frame's drawing undone until something needs its pixels: a
// frame whose textures outlive it would never be drawn at all. Finishing
// every frame makes the driver do the work a real display would make it do.
using FinishFunction = void (*)();
FinishFunction gl_finish = nullptr;

void finish_frame() {
    if (gl_finish) gl_finish();
}

StateMachine *machine() { return context_state_machine(); }

Game *current_game() { return static_cast<Game *>(machine()->stateObject); }

void enter(int32_t state) {
    machine()->nextState = state;
    state_change(machine());
}

// One frame as the main loop runs it, with `render` in place of the screen's own when given.
void loop_frame(void (*render)(void *record)) {
    machine()->handleInput(machine()->stateObject);
    machine()->update(machine()->stateObject);
    state_change(machine());
    if (bench_whole) graphics_forget_frame();
    if (render) {
        render(machine()->stateObject);
    } else {
        machine()->render(machine()->stateObject);
    }
    finish_frame();
    ++context_get()->frameCount;
}

void empty_frame() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {}
    SDL_RenderClear(gRenderer);
    SDL_RenderPresent(gRenderer);
    finish_frame();
}

// Both boxers at their starting places in the frame's pose; the clock ticks
// once every 30 frames and a score changes every 45, as in a real bout.
void pose_bout(int frame) {
    Game *game = current_game();
    Fighter *boxers[] = {game->boxer1, game->boxer2};
    const int32_t startX[] = {10, 86};
    const int32_t startY[] = {10, 54};
    for (int i = 0; i < 2; ++i) {
        Fighter *boxer = boxers[i];
        const Pose &pose = poses[(frame + i * 5) % POSE_COUNT];
        fighter_set_pos_from_unit(startX[i], startY[i], boxer);
        boxer->velX = 0;
        boxer->velY = 0;
        boxer->punchStage = pose.punchStage;
        boxer->punchArm = pose.punchArm;
        boxer->flexArm = pose.flexArm;
        boxer->knockFrames = pose.knockFrames;
        boxer->punchFrames = 0;
        boxer->score = frame / SCORE_EVERY_FRAMES + i * 7;
    }
    game->endTime =
        static_cast<int32_t>(std::time(nullptr)) + FIGHT_SECONDS - (frame / FRAMES_PER_SECOND) % FIGHT_SECONDS;
}

void hear_rooms() {
    for (int i = 0; i < BENCH_ROOMS; ++i) {
        Peer *peer = static_cast<Peer *>(std::calloc(1, sizeof(Peer)));
        if (!peer) return;
        std::snprintf(peer->ip, sizeof peer->ip, "10.231.0.%d", 20 + i);
        std::snprintf(peer->name, sizeof peer->name, "boxer%d", i + 1);
        std::snprintf(peer->roomId, sizeof peer->roomId, "R%07d", 1000 + i);
        peer->heartbeat = SDL_GetTicks();
        if (!insert(&creatorList, peer)) std::free(peer);
    }
}

// Keeps the rooms from falling silent however long the measurement takes.
void keep_rooms_alive() {
    for (ListNode *node = creatorList; node; node = node->next) {
        Peer *peer = get_peer_from_list(node);
        if (peer) peer->heartbeat = SDL_GetTicks();
    }
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs `frames` frames of one screen and returns their cost per frame.
Cost time_frames(Screen &screen, int firstFrame, int frames) {
    Clocks start = now();
    for (int i = 0; i < frames; ++i) {
        const Uint32 began = SDL_GetTicks();
        screen.frame(firstFrame + i);
        if (bench_paced) SDL_Delay(context_frame_delay(SDL_GetTicks() - began));
    }
    Clocks end = now();
    return Cost{(end.cpu - start.cpu) * 1000.0 / frames, (end.wall - start.wall) * 1000.0 / frames};
}

// Measures screens that share one setup in alternating rounds, so a slow
// moment of the machine weighs on all of them alike.
void measure(std::vector<Screen *> all) {
    std::vector<Screen *> screens = all;
    for (Screen *screen : screens) {
        std::srand(1);
        time_frames(*screen, 0, WARM_UP_FRAMES);
    }
    for (int round = 0; round < bench_rounds; ++round) {
        for (Screen *screen : screens) {
            std::srand(static_cast<unsigned>(round + 1));
            screen->rounds.push_back(time_frames(*screen, WARM_UP_FRAMES + round * bench_frames, bench_frames));
        }
    }
    for (Screen *screen : screens) {
        std::vector<double> cpu;
        std::vector<double> wall;
        for (const Cost &c : screen->rounds) {
            cpu.push_back(c.cpu);
            wall.push_back(c.wall);
        }
        screen->cost = Cost{median(cpu), median(wall)};
    }
}

// One screen of the table: its own drawing, and the plain drawing of the same
// frame where the benchmark compares the two.
struct Row {
    const char *name;
    Cost cost;
    Cost plain;  // cpu 0 when not measured
    Cost empty;  // the empty frame, timed in the same alternating rounds
};

struct Result {
    const Config *config;
    char renderer[32];
    Cost empty;
    std::vector<Row> rows;
};

int start_game(const Config &config) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, config.driver);
    // The game's own fallback to the software renderer keeps SDL's batching; a
    // driver named by the hint would lose it unless asked for.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // The software renderer stands in for a machine without GL, where the
    // video driver shows the window's pixels itself; left alone, SDL would
    // hand them to a GL texture on every present.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, config.driver[0] != '\0' ? "0" : "");
    context = Context{};
    screen_width = config.width;
    screen_height = config.height;
    if (!init()) return 0;
    if (!context_init()) return 0;
    if (!graphics_load()) return 0;
    if (!sounds_load()) return 0;
    state_change(machine());
    // A frame that repeats is drawn whole for a while after a window event, as
    // after the window opens: let those pass, as they do before a player idles.
    SDL_PumpEvents();
    SDL_Delay(FRAME_SETTLE_MS + 100);
    return 1;
}

void stop_game() {
    context_teardown();
    delete_list(&creatorList);
    close_sdl_window();
}

// The screen's own frame and the plain one, measured in alternating rounds.
void measure_pair(Result *result, const char *name, const std::function<void(int)> &prepare,
                  void (*plain)(void *record)) {
    Screen own{name,
               [&prepare](int frame) {
                   if (prepare) prepare(frame);
                   loop_frame(nullptr);
               },
               {},
               {}};
    // The empty frame runs in the same rounds: on llvmpipe its cost drifts by
    // a factor of two or more over a minute with the state of the caches, and
    // a ratio to an empty frame timed earlier would measure that drift.
    Screen empty{"empty", [](int) { empty_frame(); }, {}, {}};
    std::vector<Screen *> screens = {&empty, &own};
    Screen reference{name,
                     [&prepare, plain](int frame) {
                         if (prepare) prepare(frame);
                         loop_frame(plain);
                     },
                     {},
                     {}};
    if (plain && bench_plain) screens.push_back(&reference);
    if (bench_screen && !std::strstr(name, bench_screen)) return;
    measure(screens);
    result->rows.push_back(Row{name, own.cost, reference.cost, empty.cost});
}

LanMenuState *lobby_record() { return static_cast<LanMenuState *>(machine()->stateObject); }

// A peer that keeps answering, so the rooms and the lobby's peer stay on screen.
void keep_peer_alive() {
    keep_rooms_alive();
    context_net_info()->heartbeat = SDL_GetTicks();
}

// The lobby's four screens: the name field, the room list, a host with its
// guest, and a guest in a room.
void measure_lobby(Result *result) {
    NetInfo *net = context_net_info();
    context_get()->gameMode = MODE_LAN;
    enter(STATE_LAN_MENU);
    std::snprintf(net->username, sizeof net->username, "%s", "boxer");
    lan_load_username_texture(lobby_record());
    measure_pair(result, "lobby, name and menu", nullptr, reference_plain_lobby);

    hear_rooms();
    lobby_record()->screen = LAN_SCREEN_ROOMS;
    lobby_record()->roomRow = 1;
    measure_pair(
        result, "lobby, four rooms", [](int) { keep_peer_alive(); }, reference_plain_lobby);

    net->isHost = 1;
    net->guestJoined = 1;
    std::snprintf(net->roomId, sizeof net->roomId, "%s", "R0001000");
    std::snprintf(net->peerUsername, sizeof net->peerUsername, "%s", "champ");
    lobby_record()->screen = LAN_SCREEN_HOST;
    lobby_record()->hostSelected = 2;
    measure_pair(
        result, "lobby, host with a guest", [](int) { keep_peer_alive(); }, reference_plain_lobby);

    net->isHost = 0;
    net->guestJoined = 0;
    lobby_record()->screen = LAN_SCREEN_GUEST;
    measure_pair(
        result, "lobby, guest in a room", [](int) { keep_peer_alive(); }, reference_plain_lobby);
}

int run_config(const Config &config, Result *result) {
    if (!start_game(config)) {
        std::printf("Could not start the game for %s %dx%d\n", config.label, config.width, config.height);
        stop_game();
        return 0;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(gRenderer, &info);
    result->config = &config;
    std::snprintf(result->renderer, sizeof result->renderer, "%s", info.name ? info.name : "?");
    gl_finish = nullptr;
    if (bench_finish && std::strncmp(result->renderer, "opengl", 6) == 0) {
        gl_finish = reinterpret_cast<FinishFunction>(SDL_GL_GetProcAddress("glFinish"));
    }

    Screen empty{"empty", [](int) { empty_frame(); }, {}, {}};
    measure({&empty});
    result->empty = empty.cost;

    measure_pair(result, "main menu", nullptr, reference_plain_main_menu);

    enter(STATE_OPTIONS);
    measure_pair(result, "options", nullptr, reference_plain_options);

    enter(STATE_CONTROLS);
    measure_pair(result, "controls", nullptr, reference_plain_controls);

    measure_lobby(result);

    context_get()->gameMode = MODE_LOCAL;
    enter(STATE_GAME);
    // The keys shown under the ring in the first seconds of the first bout are not the bout's steady frame.
    static_cast<Game *>(machine()->stateObject)->keysHintUntil = 0;
    measure_pair(result, "bout", pose_bout, reference_plain_bout);

    pose_bout(0);
    static_cast<Game *>(machine()->stateObject)->pauseState = PAUSED_HERE;
    measure_pair(result, "paused bout", nullptr, reference_plain_bout);

    static_cast<Game *>(machine()->stateObject)->pauseState = PAUSE_RUNNING;
    enter(STATE_END_MENU);
    measure_pair(result, "end screen", nullptr, reference_plain_end);

    stop_game();
    return 1;
}

// The share of one core a screen keeps busy at 30 frames a second when nothing moves.
double core_share(const Cost &cost) { return cost.cpu * FRAMES_PER_SECOND / 10.0; }

// `empty` is the empty frame timed beside the screen; the ratios are to it.
void print_row(const char *name, const Cost &cost, const Cost &empty, const Cost *plain) {
    if (cost.cpu <= 0 || empty.cpu <= 0) {
        std::printf("  %-26s %11s\n", name, "not timed");
        return;
    }
    std::printf("  %-26s %8.3f ms %8.3f ms %8.3f ms %6.2f x %7.1f %%",
                name,
                cost.cpu,
                cost.wall,
                empty.cpu,
                cost.cpu / empty.cpu,
                core_share(cost));
    if (plain && plain->cpu > 0) {
        std::printf("   %8.3f ms %6.2f x %7.1f %%   %5.2f x",
                    plain->cpu,
                    plain->cpu / empty.cpu,
                    core_share(*plain),
                    plain->cpu / cost.cpu);
    }
    std::printf("\n");
}

void print_result(const Result &r) {
    std::printf("\n%s renderer (%s), %d x %d\n", r.config->label, r.renderer, r.config->width, r.config->height);
    std::printf("  %-26s %11s %11s %11s %8s %9s   %11s %8s %9s   %7s\n",
                "screen",
                "CPU/frame",
                "wall/frame",
                "empty beside",
                "x empty",
                "core@30",
                "plain CPU",
                "x empty",
                "core@30",
                "gain");
    print_row("empty frame", r.empty, r.empty, nullptr);
    for (const Row &row : r.rows) print_row(row.name, row.cost, row.empty, &row.plain);
}

void usage() {
    std::printf(
        "usage: frame_bench [--frames N] [--rounds N] [--only K] [--screen TEXT] [--no-plain] [--whole] [--paced] "
        "[--no-finish]\n"
        "  times every screen in rounds of N frames (default %d) and keeps the median of\n"
        "  the rounds (default %d); --only K runs the K-th configuration alone (1 to %d:\n"
        "  default renderer 800x640, 1920x1080, software renderer 800x640, 1920x1080).\n"
        "  --screen TEXT times only the screens whose name holds TEXT, and --no-plain\n"
        "  leaves out the plain drawing of each (both for profiling).\n"
        "  --whole takes no frame as repeated, as when something on the screen changes\n"
        "  every frame; by default a frame like the one shown is not drawn again.\n"
        "  --paced pads every frame to 33 ms with a sleep, as the game does, so the\n"
        "  figures are those of the game idling on each screen (with SDL_VIDEODRIVER=x11\n"
        "  under an X server, on a real window).\n"
        "  Columns: CPU time of the whole process per frame, wall time, the ratio to the\n"
        "  empty frame, the share of one core at 30 frames a second; then the same for\n"
        "  the plain drawing of the same frame, and how many times cheaper the game is.\n"
        "  --no-finish leaves GL frames unfinished: Mesa then skips most of the drawing\n"
        "  on the offscreen driver, and the figures mean little.\n"
        "  Run it from the repository root in a network namespace.\n",
        DEFAULT_FRAMES,
        DEFAULT_ROUNDS,
        CONFIG_COUNT);
}

int parse_args(int argc, char *argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            bench_frames = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            bench_rounds = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--no-finish") == 0) {
            bench_finish = 0;
        } else if (std::strcmp(argv[i], "--paced") == 0) {
            bench_paced = 1;
        } else if (std::strcmp(argv[i], "--whole") == 0) {
            bench_whole = 1;
        } else if (std::strcmp(argv[i], "--no-plain") == 0) {
            bench_plain = 0;
        } else if (std::strcmp(argv[i], "--screen") == 0 && i + 1 < argc) {
            bench_screen = argv[++i];
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            bench_only = std::atoi(argv[++i]) - 1;
        } else {
            usage();
            return 0;
        }
    }
    return 1;
}

}  // namespace

int main(int argc, char *argv[]) {
    if (!parse_args(argc, argv)) return 2;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // No window should open on a desktop, and no sound should play.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::printf("frame_bench: %d rounds of %d frames per screen, median round; video driver %s; GL frames %s\n",
                bench_rounds,
                bench_frames,
                std::getenv("SDL_VIDEODRIVER"),
                bench_finish ? "finished (glFinish) every frame" : "left unfinished");
    std::vector<Result> results;
    int failed = 0;
    for (int i = 0; i < CONFIG_COUNT; ++i) {
        if (bench_only >= 0 && i != bench_only) continue;
        const Config &config = configs[i];
        Result result{};
        if (run_config(config, &result)) {
            results.push_back(result);
        } else {
            failed = 1;
        }
    }
    for (const Result &result : results) print_result(result);
    return failed;
}
