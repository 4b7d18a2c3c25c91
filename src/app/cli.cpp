/*
 * Declares the whole command line, parses it once and hands over to the function of the subcommand
 * that was chosen. The options are bound to local variables, which the parser fills in, so those
 * are declared first and live until the command returns. A command's own result becomes the exit
 * code; a command line that does not parse gives 2.
 */
#include "app/cli.h"

#include <iostream>

#include <CLI/CLI.hpp>

#include "app/check_command.h"
#include "app/host.h"
#include "app/play_command.h"
#include "app/run_command.h"
#include "app/save_command.h"
#include "app/types_command.h"
#include "platform/default_save.h"
#include "platform/save_location.h"

namespace app {

int Main(int argc, char** argv) {
    RegisterAllTypes();
    CLI::App cli{"squadrun: a runner-shooter and a strategy sandbox on an engine of its own"};
    // Exactly one subcommand: none at all is a parse error and ends in the catch below.
    cli.require_subcommand(1);
    // Every --content option writes this one string, so the folder may be named before or after
    // the subcommand. ExistingDirectory tests a value that was typed, not this default.
    std::string content = DefaultContentDir().string();
    cli.add_option("--content", content, "the content folder")->check(CLI::ExistingDirectory);

    RunOptions run;
    // These and dt are kept apart from run, because they are copied over only when their option
    // was given.
    std::string inputFile, saveFile;
    double dt = 0;
    CLI::App* runCmd = cli.add_subcommand("run", "run a scene headless and write JSON lines");
    runCmd->add_option("scene", run.scene, "a build-listed scene name or a scene file")->required();
    auto* framesOpt = runCmd->add_option("--frames", run.frames, "how many frames to run");
    // Giving both --frames and --seconds is a parse error.
    runCmd->add_option("--seconds", run.seconds, "how many seconds of real time to run")->excludes(framesOpt);
    auto* dtOpt = runCmd->add_option("--dt", dt, "real frame time in seconds")->check(CLI::Range(1e-6, 1.0));
    runCmd->add_option("--seed", run.seed, "the random source's seed");
    auto* inputOpt = runCmd->add_option("--input", inputFile, "an input script");
    runCmd->add_option("--watch", run.watches, "a value to report, OBJECT:FIELD (repeatable)");
    runCmd->add_option("--every", run.every, "report watches every K frames")->check(CLI::PositiveNumber);
    auto* saveOpt = runCmd->add_option("--save", saveFile, "the save file (default: a fresh temporary one)");
    runCmd->add_flag("--autopilot", run.autopilot, "the built-in player plays");
    runCmd->add_option("--content", content, "the content folder")->check(CLI::ExistingDirectory);

    PlayOptions play;
    CLI::App* playCmd = cli.add_subcommand("play", "play the stored level");
    playCmd->add_flag("--headless", play.headless, "play without a window (the autopilot plays)");
    playCmd->add_option("--seed", play.seed, "the random source's seed");
    playCmd->add_option("--seconds", play.seconds, "stop after this many seconds of play");
    playCmd->add_option("--content", content, "the content folder")->check(CLI::ExistingDirectory);
    playCmd->add_option("--save", play.save, "the save file");

    CLI::App* saveCmd = cli.add_subcommand("save", "see or clear the stored progress");
    // A bare "save" fails to parse, so the dispatch below finds either show or reset set.
    saveCmd->require_subcommand(1);
    std::string savePath;
    saveCmd->add_option("--save", savePath, "the save file");
    CLI::App* showCmd = saveCmd->add_subcommand("show", "print every stored value");
    CLI::App* resetCmd = saveCmd->add_subcommand("reset", "clear every stored value");

    CheckOptions check;
    CLI::App* checkCmd = cli.add_subcommand("check", "check scenes for what the game needs of its content");
    checkCmd->add_option("scene", check.scenes,
                         "build-listed scene names or scene files (default: all listed)");
    checkCmd->add_option("--content", content, "the content folder")->check(CLI::ExistingDirectory);

    std::vector<std::string> typeNames;
    CLI::App* typesCmd =
        cli.add_subcommand("types", "list the component types scenes may name, with their fields");
    typesCmd->add_option("name", typeNames, "only these types");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit prints the help or the error message. Asking for help gives 0; the parser's various
        // error codes all become 2.
        int code = cli.exit(e);
        return code == 0 ? 0 : 2;
    }

    if (*runCmd) {
        run.content = content;
        // Tests whether the option was on the command line, not its value. Otherwise RunOptions
        // keeps what it started with.
        if (*dtOpt) run.dt = dt;
        if (*inputOpt) run.input = inputFile;
        if (*saveOpt) run.save = saveFile;
        return RunScene(run, std::cout, std::cerr);
    }
    if (*playCmd) {
        play.content = content;
        return PlayGame(play, std::cout, std::cerr);
    }
    if (*checkCmd) {
        check.content = content;
        return RunCheck(check, std::cout, std::cerr);
    }
    if (*typesCmd) return ListTypes(typeNames, std::cout, std::cerr);
    if (*saveCmd) {
        // Stays empty when --save was not given, which leaves the choice to ResolveSavePath and
        // the environment.
        std::optional<std::filesystem::path> explicitPath;
        if (!savePath.empty()) explicitPath = savePath;
        // Must come before show and reset: they are handed only an output stream and no path.
        eng::SetDefaultSavePath(eng::ResolveSavePath(explicitPath, eng::SystemEnvironment()));
        if (*showCmd) return RunSaveShow(std::cout);
        if (*resetCmd) return RunSaveReset(std::cout);
    }
    // A fallback: the two require_subcommand calls send a parsed command line into one of the
    // returns above.
    return 2;
}

}  // namespace app
