#include "app/commands/cli.h"

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string_view>

#include <CLI/CLI.hpp>

#include "app/commands/balance_command.h"
#include "app/commands/balance_shards.h"
#include "app/commands/check_command.h"
#include "app/commands/play_command.h"
#include "app/commands/run_command.h"
#include "app/commands/save_command.h"
#include "app/commands/types_command.h"
#include "app/commands/window_command.h"
#include "app/host/host.h"
#include "platform/base/compat.h"
#include "platform/persist/default_save.h"
#include "platform/persist/save_location.h"

namespace app {
namespace {

// "540x960" into a width and a height, each 64 to 8192 pixels.
CLI::Validator WindowSize() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            int w = 0, h = 0;
            char x = 0, extra = 0;
            if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') ||
                w < 64 || h < 64 || w > 8192 || h > 8192)
                return "a size is WIDTHxHEIGHT, each 64 to 8192 pixels, such as 540x960";
            return {};
        },
        "WIDTHxHEIGHT");
}

// Whole numbers from `low` to `high`, written in plain digits: "-1", "1e3" and "nan" are
// refused with the range, instead of wrapping round or running for ever.
CLI::Validator Whole(uint64_t low, uint64_t high) {
    const std::string range = std::to_string(low) + " to " + std::to_string(high);
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            uint64_t value = 0;
            const char* end = text.data() + text.size();
            auto [ptr, ec] = std::from_chars(text.data(), end, value);
            if (text.empty() || ec != std::errc() || ptr != end || value < low || value > high)
                return "expected a whole number from " + range + ", got '" + text + "'";
            return {};
        },
        "N in " + range);
}

// Seconds above 0 and at most `high`: negative, zero, NaN and infinite values are refused.
CLI::Validator Seconds(double high, const std::string& highText) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            double value = 0;
            const char* end = text.data() + text.size();
            auto [ptr, ec] = std::from_chars(text.data(), end, value);
            if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value) || value <= 0 ||
                value > high)
                return "expected seconds above 0 and at most " + highText + ", got '" + text + "'";
            return {};
        },
        "SECONDS");
}

constexpr uint64_t kMaxFrames = kMaxRunFrames;
constexpr double kMaxSeconds = 1'000'000;
const std::string kMaxSecondsText = "1000000";

// The commands, for the message about an unknown one.
std::string CommandList(const CLI::App& cli) {
    std::string list;
    for (const CLI::App* sub : cli.get_subcommands({})) {
        if (!list.empty()) list += ", ";
        list += sub->get_name();
    }
    return list;
}

bool IsCommand(const CLI::App& cli, const std::string& word) {
    for (const CLI::App* sub : cli.get_subcommands({}))
        if (sub->get_name() == word) return true;
    return false;
}

// The first word that is not an option (or the value of the global --content) names the command.
std::optional<std::string> CommandWord(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--content") {
            ++i;
            continue;
        }
        if (arg.starts_with("-")) continue;
        return std::string(arg);
    }
    return std::nullopt;
}

void ReadSize(const std::string& text, int& width, int& height) {
    if (text.empty()) return;
    char x = 0;
    std::sscanf(text.c_str(), "%d%c%d", &width, &x, &height);
}

}  // namespace

namespace {
int Dispatch(int argc, char** argv, bool run);
}  // namespace

int Main(int argc, char** argv) {
    return Dispatch(argc, argv, true);
}

int CheckCommandLine(int argc, char** argv) {
    return Dispatch(argc, argv, false);
}

namespace {

int Dispatch(int argc, char** argv, bool runIt) {
    RegisterAllTypes();
    CLI::App cli{"squadrun: a runner-shooter and a strategy sandbox on an engine of its own"};
    cli.require_subcommand(1);
    cli.set_version_flag("--version", std::string("squadrun ") + SQUADRUN_VERSION);
    std::string content = DefaultContentDir().string();
    cli.add_option("--content", content, "the content folder")->check(CLI::ExistingDirectory);

    RunOptions run;
    std::string inputFile, saveFile;
    double dt = 0;
    CLI::App* runCmd = cli.add_subcommand("run", "run a scene headless and write JSON lines");
    runCmd->add_option("scene", run.scene, "a build-listed scene name or a scene file")->required();
    auto* framesOpt =
        runCmd->add_option("--frames", run.frames, "how many frames to run")->check(Whole(1, kMaxFrames));
    runCmd->add_option("--seconds", run.seconds, "how many seconds of real time to run")
        ->excludes(framesOpt)
        ->check(Seconds(kMaxSeconds, kMaxSecondsText));
    auto* dtOpt = runCmd->add_option("--dt", dt, "real frame time in seconds")->check(Seconds(1.0, "1"));
    runCmd->add_option("--seed", run.seed, "the random source's seed")->check(Whole(0, UINT64_MAX));
    auto* inputOpt = runCmd->add_option("--input", inputFile, "an input script");
    runCmd->add_option("--watch", run.watches, "a value to report, OBJECT:FIELD (repeatable)");
    runCmd->add_option("--every", run.every, "report watches every K frames")->check(Whole(1, kMaxFrames));
    auto* saveOpt = runCmd->add_option("--save", saveFile, "the save file (default: a fresh temporary one)");
    runCmd->add_flag("--autopilot", run.autopilot, "the built-in player plays");
    runCmd->add_option("--content", content, "the content folder")->check(CLI::ExistingDirectory);

    PlayOptions play;
    CLI::App* playCmd = cli.add_subcommand("play", "play the stored level");
    playCmd->add_flag("--headless", play.headless, "play without a window (the autopilot plays)");
    playCmd->add_option("--seed", play.seed, "the random source's seed")->check(Whole(0, UINT64_MAX));
    double playSeconds = 0;
    auto* playSecondsOpt =
        playCmd->add_option("--seconds", playSeconds, "the window: close after this many seconds")
            ->check(Seconds(kMaxSeconds, kMaxSecondsText));
    playCmd->add_option("--content", content, "the content folder")->check(CLI::ExistingDirectory);
    playCmd->add_option("--save", play.save, "the save file");
    playCmd->add_option("--levels", play.levels, "headless: levels to play in a row")
        ->check(Whole(1, 100000));
    playCmd->add_option("--level", play.level, "store this level as the one to play first")
        ->check(Whole(1, INT_MAX));
    playCmd
        ->add_option("--max-seconds", play.maxSeconds,
                     "headless: game seconds before a level is lost by time")
        ->check(Seconds(kMaxSeconds, kMaxSecondsText));
    playCmd->add_flag("--porcelain", play.porcelain, "headless: print one JSON line per level result only");

    BalanceOptions balance;
    std::string balanceLevels = "1-5", balanceJson;
    CLI::App* balanceCmd =
        cli.add_subcommand("balance", "many autopilot runs per level, in parallel, as a table");
    balanceCmd->add_option("--levels", balanceLevels, "the levels, N or A-B (default 1-5)");
    // balance checks its own numbers, with messages that give the ranges plainly.
    balanceCmd->add_option("--runs", balance.runs, "runs per level (default 20)");
    balanceCmd->add_option("--jobs", balance.jobs, "runs at once (default 2)");
    auto* balanceJsonOpt = balanceCmd->add_option(
        "--json", balanceJson, "also write the table as JSON to FILE (with --shard: the part)");
    balanceCmd->add_option("--max-seconds", balance.maxSeconds, "game seconds before a run is lost by time");
    balanceCmd->add_option("--content", content, "the content folder")->check(CLI::ExistingDirectory);
    std::string balanceShard;
    auto* balanceShardOpt = balanceCmd->add_option("--shard", balanceShard,
                                                   "only the K-th of N shares of the runs, as a part (K/N)");
    MergeOptions merge;
    std::vector<std::string> mergeParts;
    std::string mergeJson;
    CLI::App* mergeCmd = balanceCmd->add_subcommand(
        "merge", "the table of the parts that balance --shard wrote, as one balance");
    mergeCmd->add_option("parts", mergeParts, "the part files")->required();
    auto* mergeJsonOpt = mergeCmd->add_option("--json", mergeJson, "also write the table as JSON to FILE");
    std::string playSize;
    playCmd->add_flag("--mute", play.mute, "play no sound");
    playCmd->add_flag("--measure", play.measure, "report the window's frame rate at the end");
    playCmd->add_flag("--autopilot", play.autopilot, "the window: the built-in player plays");
    playCmd->add_option("--size", playSize, "the window's size (default 540x960)")->check(WindowSize());
    std::string playInput;
    auto* playInputOpt =
        playCmd->add_option("--input", playInput, "the window: an input script played along");

    WindowOptions sandbox;
    sandbox.mode = WindowMode::Sandbox;
    sandbox.scene = "Sandbox";
    std::string sandboxSize;
    double sandboxSeconds = 0;
    CLI::App* sandboxCmd = cli.add_subcommand("sandbox", "open the strategy sandbox in a window");
    sandboxCmd->add_option("--seed", sandbox.seed, "the random source's seed")->check(Whole(0, UINT64_MAX));
    auto* sandboxSecondsOpt =
        sandboxCmd->add_option("--seconds", sandboxSeconds, "close after this many seconds")
            ->check(Seconds(kMaxSeconds, kMaxSecondsText));
    sandboxCmd->add_flag("--mute", sandbox.mute, "play no sound");
    sandboxCmd->add_flag("--measure", sandbox.measure, "report the window's frame rate at the end");
    sandboxCmd->add_option("--size", sandboxSize, "the window's size (default 960x540)")->check(WindowSize());
    sandboxCmd->add_option("--content", content, "the content folder")->check(CLI::ExistingDirectory);

    WindowOptions shot;
    shot.mode = WindowMode::Shot;
    std::string shotSize, shotInput, shotOut, shotSave;
    double shotDt = 0;
    CLI::App* shotCmd = cli.add_subcommand("shot", "render one frame of a scene to a PNG, without a display");
    shotCmd->add_option("scene", shot.scene, "a build-listed scene name or a scene file")->required();
    shotCmd->add_option("--frames", shot.frames, "the frame to render (1 = the first)")
        ->check(Whole(1, kMaxFrames));
    auto* shotDtOpt =
        shotCmd->add_option("--dt", shotDt, "real frame time in seconds")->check(Seconds(1.0, "1"));
    shotCmd->add_option("--seed", shot.seed, "the random source's seed")->check(Whole(0, UINT64_MAX));
    auto* shotInputOpt = shotCmd->add_option("--input", shotInput, "an input script");
    shotCmd->add_flag("--autopilot", shot.autopilot, "the built-in player plays");
    auto* shotSaveOpt =
        shotCmd->add_option("--save", shotSave, "the save file (default: a fresh temporary one)");
    shotCmd->add_option("--out", shotOut, "the PNG to write")->required();
    shotCmd->add_option("--size", shotSize, "the picture's size (default 540x960)")->check(WindowSize());
    shotCmd->add_option("--content", content, "the content folder")->check(CLI::ExistingDirectory);

    WindowOptions view;
    view.mode = WindowMode::View;
    std::string viewSize, viewSave;
    CLI::App* viewCmd = cli.add_subcommand(
        "view", "open any scene in a window with the inspector; it reloads as its files change");
    viewCmd->add_option("scene", view.scene, "a build-listed scene name or a scene file")->required();
    viewCmd->add_option("--seed", view.seed, "the random source's seed");
    auto* viewSaveOpt =
        viewCmd->add_option("--save", viewSave, "the save file (default: a fresh temporary one)");
    viewCmd->add_option("--size", viewSize, "the window's size (default 540x960)")->check(WindowSize());
    viewCmd->add_option("--content", content, "the content folder")->check(CLI::ExistingDirectory);
    double viewSeconds = 0;
    auto* viewSecondsOpt = viewCmd->add_option("--seconds", viewSeconds, "close after this many seconds")
                               ->check(CLI::PositiveNumber);

    CLI::App* saveCmd = cli.add_subcommand("save", "see or clear the stored progress");
    saveCmd->require_subcommand(1);
    std::string savePath;
    saveCmd->add_option("--save", savePath, "the save file");
    // `save show --save F` as well as `save --save F show`.
    CLI::App* showCmd = saveCmd->add_subcommand("show", "print every stored value")->fallthrough();
    CLI::App* resetCmd = saveCmd->add_subcommand("reset", "clear every stored value")->fallthrough();

    CheckOptions check;
    CLI::App* checkCmd = cli.add_subcommand("check", "check scenes for what the game needs of its content");
    checkCmd->add_option("scene", check.scenes,
                         "build-listed scene names or scene files (default: all listed)");
    checkCmd->add_option("--content", content, "the content folder")->check(CLI::ExistingDirectory);

    std::vector<std::string> typeNames;
    CLI::App* typesCmd =
        cli.add_subcommand("types", "list the component types scenes may name, with their fields");
    typesCmd->add_option("name", typeNames, "only these types");
    bool jsonSchema = false;
    typesCmd->add_flag("--json-schema", jsonSchema, "write a JSON schema of scene files for editors instead");
    typesCmd->add_option("--content", content, "the content folder (tags and layers for the schema)")
        ->check(CLI::ExistingDirectory);

    if (std::optional<std::string> word = CommandWord(argc, argv); word && !IsCommand(cli, *word)) {
        std::cerr << "error: unknown command '" << *word << "'; the commands are: " << CommandList(cli)
                  << " (squadrun --help tells more)\n";
        return 2;
    }
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = cli.exit(e);
        return code == 0 ? 0 : 2;
    }
    if (!runIt) return 0;

    if (*runCmd) {
        run.content = content;
        if (*dtOpt) run.dt = dt;
        if (*inputOpt) run.input = inputFile;
        if (*saveOpt) run.save = saveFile;
        return RunScene(run, std::cout, std::cerr);
    }
    if (*playCmd) {
        play.content = content;
        if (*playSecondsOpt) play.seconds = playSeconds;
        if (*playInputOpt) play.input = playInput;
        ReadSize(playSize, play.width, play.height);
        return PlayGame(play, std::cout, std::cerr);
    }
    if (*sandboxCmd) {
        sandbox.content = content;
        if (*sandboxSecondsOpt) sandbox.seconds = sandboxSeconds;
        ReadSize(sandboxSize, sandbox.width, sandbox.height);
        if (!HasDisplay()) {
            std::cerr << "error: no display to open the sandbox on (DISPLAY and WAYLAND_DISPLAY are unset)\n";
            return 2;
        }
        return RunWindow(sandbox, std::cout, std::cerr);
    }
    if (*viewCmd) {
        view.content = content;
        if (*viewSaveOpt) view.save = viewSave;
        if (*viewSecondsOpt) view.seconds = viewSeconds;
        ReadSize(viewSize, view.width, view.height);
        if (!HasDisplay()) {
            std::cerr << "error: no display to open the view on (DISPLAY and WAYLAND_DISPLAY are unset)\n";
            return 2;
        }
        return RunWindow(view, std::cout, std::cerr);
    }
    if (*shotCmd) {
        shot.content = content;
        shot.out = shotOut;
        if (*shotDtOpt) shot.dt = shotDt;
        if (*shotInputOpt) shot.input = shotInput;
        if (*shotSaveOpt) shot.save = shotSave;
        ReadSize(shotSize, shot.width, shot.height);
        return RunWindow(shot, std::cout, std::cerr);
    }
    if (*mergeCmd) {
        merge.parts.assign(mergeParts.begin(), mergeParts.end());
        if (*mergeJsonOpt) merge.json = mergeJson;
        return RunBalanceMerge(merge, std::cout, std::cerr);
    }
    if (*balanceCmd) {
        std::string error;
        if (*balanceShardOpt) {
            balance.shard.emplace();
            if (!ParseShard(balanceShard, *balance.shard, error)) {
                std::cerr << "error: " << error << "\n";
                return 2;
            }
        }
        balance.terminal = ::isatty(STDERR_FILENO);
        if (!ParseLevelRange(balanceLevels, balance.firstLevel, balance.lastLevel, error)) {
            std::cerr << "error: " << error << "\n";
            return 2;
        }
        balance.content = content;
        if (*balanceJsonOpt) balance.json = balanceJson;
        return RunBalance(balance, std::cout, std::cerr);
    }
    if (*checkCmd) {
        check.content = content;
        return RunCheck(check, std::cout, std::cerr);
    }
    if (*typesCmd)
        return jsonSchema ? WriteSceneSchema(content, std::cout, std::cerr)
                          : ListTypes(typeNames, std::cout, std::cerr);
    if (*saveCmd) {
        std::optional<std::filesystem::path> explicitPath;
        if (!savePath.empty()) explicitPath = savePath;
        eng::SetDefaultSavePath(eng::ResolveSavePath(explicitPath, eng::SystemEnvironment()));
        if (*showCmd) return RunSaveShow(std::cout);
        if (*resetCmd) return RunSaveReset(std::cout);
    }
    return 2;
}

}  // namespace

}  // namespace app
