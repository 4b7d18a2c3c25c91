/*
 * Checks the scene runner in two ways: in process through app::RunScene, and as a separate
 * executable started through a shell. For the first, a fixture writes a tiny content folder with
 * one scene, whose test component makes the seed, the input and scripted calls visible in its
 * fields. Each test adds scripts or settings to that folder, runs with its own options and
 * compares the two captured streams and the status. The executable tests compare whole outputs, so
 * they show whether a seed, a missing seed or a skill changes a run. Both kinds rely on a fixed
 * seed giving the same text again.
 */
#include "app/commands/run_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "../../platform/base/hostile_files.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"

namespace {

// Draws from the seeded source every frame and follows the pointer, so that both the seed
// and the input script show in its fields.
class Wanderer : public eng::Component {
  public:
    // Half the width of the random range. The Walk scene sets it to 2, so x moves by at most 2 per
    // frame there; the button scene leaves it at 1.
    float step = 1;
    // Separate from the object's own position, which no method here touches. That is why a watch
    // on w:position keeps showing [1, 2, 3].
    float x = 0;
    // Changes only through Add, so its value tells which scripted or clicked calls have run by a
    // given frame.
    int total = 0;
    bool held = false;
    eng::Vec2 pointer{0};
    // The names given here are the ones that JSON and options use: "step" in the scene file,
    // "w:Wanderer.total" in a watch, "Wanderer.Add" in a call. Renaming one breaks the texts in
    // the tests below.
    static void Describe(eng::TypeBuilder<Wanderer>& t) {
        // Described like any component, so the check that every type is described holds in a
        // test process that registered this one too.
        t.Field("step", &Wanderer::step).Doc("largest random move per frame");
        t.Field("x", &Wanderer::x).Doc("where the random moves have taken it");
        t.Field("total", &Wanderer::total).Doc("what the calls to Add summed");
        t.Field("held", &Wanderer::held).Doc("whether the first button is down");
        t.Field("pointer", &Wanderer::pointer).Doc("the pointer's position");
        t.Method("Add", &Wanderer::Add).Doc("adds to the total");
        t.Method("Shout", &Wanderer::Shout).Doc("logs a line");
    }
    void OnFrame() override {
        // Takes one draw per frame and adds it to the sum, so runs with different seeds drift
        // apart and runs with equal seeds stay equal.
        x += eng::Rng().Range(-step, step);
        // Reads the state of this frame, so a press scripted for frame 2 already shows in the
        // sample of frame 2.
        held = world().input().ButtonHeld(0);
        pointer = world().input().PointerPosition();
    }
    void Add(int n) { total += n; }
    // Puts the total into the text so that the log also shows the order of calls: after Add(5), it
    // says "shout at 5".
    void Shout() { eng::Log::Warning("shout at " + std::to_string(total)); }
};

class RunCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Has to come before a scene is loaded, because the scene file names the component by its
        // type.
        eng::Types().Register<Wanderer>();
        // The process id keeps test processes that run side by side apart. Tests within one
        // process reuse the name, so each must remove the folder when it ends.
        dir_ = std::filesystem::temp_directory_path() / ("squadrun-run-" + std::to_string(::getpid()));
        // Creates the parent folder as well. Write opens files but makes no folders, so this has
        // to come first.
        std::filesystem::create_directories(dir_ / "scenes");
        // A frame time of 0.1 gives round times in the expected output: frame 2 is at 0.2 and
        // frame 4 at 0.4.
        Write("project.json",
              R"({"scenes": {"Walk": "scenes/walk.json"}, "startScene": "Walk", "frameTime": 0.1})");
        // The id "w" and the name "Walker" differ on purpose of lookup: watches and calls below
        // address the same object by either one.
        Write("scenes/walk.json", R"({"objects": [{"id": "w", "name": "Walker", "position": [1, 2, 3],
                                     "components": [{"type": "Wanderer", "step": 2}]}]})");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Replaces the whole file. The temporary stream closes at the end of the statement, so the
    // text is complete on disk before the next run reads it.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }

    // Takes the options by value, so filling in the content folder and the default scene leaves
    // the caller's copy unchanged for another run. Both texts are replaced on each call, not
    // appended to.
    int Run(app::RunOptions o, std::string& out, std::string& err) {
        o.content = dir_;
        if (o.scene.empty()) o.scene = "Walk";
        std::ostringstream os, es;
        int code = app::RunScene(o, os, es);
        out = os.str();
        err = es.str();
        return code;
    }

    std::filesystem::path dir_;
};

TEST_F(RunCommandTest, WatchesInputAndCallsShowInTheOutput) {
    // The two calls share frame 3 and must run in the order listed, or Shout would report 0
    // instead of 5.
    Write("input.json", R"([{"frame": 2, "pointer": [10, 20], "button": 0, "state": "down"},
                            {"frame": 3, "call": "w:Wanderer.Add", "args": [5]},
                            {"frame": 3, "call": "Walker:Wanderer.Shout"},
                            {"frame": 4, "button": 0, "state": "up"}])");
    app::RunOptions o;
    o.frames = 4;
    o.input = dir_ / "input.json";
    o.watches = {"w:position", "Walker:Wanderer.held", "w:Wanderer.total", "time:timeScale", "scene:name"};
    o.every = 2;
    std::string out, err;
    ASSERT_EQ(Run(o, out, err), 0) << err;
    // Frame 2 samples the button just pressed and a total still at 0. The log line of frame 3
    // carries t 0.2, as its calls run before the clock moves on to 0.3. Frame 4 shows the button
    // released and the total at 5.
    std::string want =
        "{\"frame\": 2, \"t\": 0.2, \"watch\": {\"w:position\": [1, 2, 3], \"Walker:Wanderer.held\": true, "
        "\"w:Wanderer.total\": 0, \"time:timeScale\": 1, \"scene:name\": \"Walk\"}}\n"
        "{\"frame\": 3, \"t\": 0.2, \"log\": \"warning\", \"text\": \"shout at 5\"}\n"
        "{\"frame\": 4, \"t\": 0.4, \"watch\": {\"w:position\": [1, 2, 3], \"Walker:Wanderer.held\": false, "
        "\"w:Wanderer.total\": 5, \"time:timeScale\": 1, \"scene:name\": \"Walk\"}}\n"
        "{\"frame\": 4, \"t\": 0.4, \"end\": \"frames\"}\n";
    EXPECT_EQ(out, want);
}

TEST_F(RunCommandTest, ClickPressesAndReleasesOnTheNamedWidget) {
    // The button calls Add with 3 on another object, so a completed click can be read from the
    // Walker's total. The scene is not listed in the project, so it is passed by its file path.
    Write("scenes/ui.json", R"({"objects": [
        {"id": "w", "name": "Walker", "components": [{"type": "Wanderer"}]},
        {"name": "Canvas", "components": [{"type": "UiCanvas"}], "children": [
          {"id": "go", "name": "Go", "components": [{"type": "UiRect", "position": [0, 0], "size": [300, 120]},
            {"type": "Button", "onClick": [{"target": {"ref": "w"}, "call": "Wanderer.Add", "args": [3]}]}]}]}]})");
    // Names the widget once by its plain name and once by its path through the parent; both must
    // find it.
    Write("input.json", R"([{"frame": 2, "click": "Go"}, {"frame": 5, "click": "Canvas/Go"}])");
    app::RunOptions o;
    o.scene = (dir_ / "scenes/ui.json").string();
    o.frames = 6;
    o.input = dir_ / "input.json";
    o.watches = {"w:Wanderer.total"};
    // Samples fall on frames 3 and 6, one frame after each click. Each click adds 3 once, so the
    // totals are 3 and then 6.
    o.every = 3;
    std::string out, err;
    ASSERT_EQ(Run(o, out, err), 0) << err;
    EXPECT_NE(out.find("{\"frame\": 3, \"t\": 0.3, \"watch\": {\"w:Wanderer.total\": 3}}"), std::string::npos)
        << out;
    EXPECT_NE(out.find("{\"frame\": 6, \"t\": 0.6, \"watch\": {\"w:Wanderer.total\": 6}}"), std::string::npos)
        << out;

    // The Walker exists but has no place on the screen to click. The options still point at this
    // file, so rewriting it is enough.
    Write("input.json", R"([{"frame": 2, "click": "Walker"}])");
    EXPECT_EQ(Run(o, out, err), 2);
    // The path leads to the faulty entry: step 0 of the list, then its "click" key.
    EXPECT_NE(err.find("/0/click"), std::string::npos) << err;
}

TEST_F(RunCommandTest, SameSeedSameBytesOtherSeedOtherBytes) {
    app::RunOptions o;
    o.frames = 50;
    // The position x sums up every draw, so one differing draw is enough to change the output.
    o.watches = {"w:Wanderer.x"};
    std::string a, b, c, err;
    ASSERT_EQ(Run(o, a, err), 0) << err;
    ASSERT_EQ(Run(o, b, err), 0) << err;
    // The first two runs keep the default seed; only this third one sets its own.
    o.seed = 2;
    ASSERT_EQ(Run(o, c, err), 0) << err;
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(RunCommandTest, BadInputIsAClearErrorWithStatus2) {
    struct Case {
        const char* script;  // null: no script
        // Null here means no watch, and a null scene means the fixture's Walk, so each case has a
        // single fault.
        const char* watch;
        const char* scene;
        const char* message;
    };
    // Several numbers are chosen for how they would convert: 4294967296 is 2^32 and would wrap to
    // button 0 in 32 bits, and 18446744073709551616 is 2^64. The values 1e39 and -3.5e38 are
    // finite as doubles but beyond a float, whose limit is about 3.4e38.
    const Case cases[] = {
        {R"([{"frame": 1, "jump": true}])", nullptr, nullptr, "/0/jump: unknown step entry 'jump'"},
        {R"([{"pointer": [1, 2]}])", nullptr, nullptr, "/0/frame: every step needs a frame number"},
        {R"([{"frame": 1, "button": 4, "state": "down"}])", nullptr, nullptr,
         "/0/button: expected 0, 1 or 2"},
        {R"([{"frame": 1, "key": "r"}])", nullptr, nullptr, "/0/state: expected \"down\" or \"up\""},
        {R"([{"frame": 1, "button": 3, "state": "down"}])", nullptr, nullptr,
         "/0/button: expected 0, 1 or 2"},
        {R"([{"frame": 1, "button": 4294967296, "state": "down"}])", nullptr, nullptr,
         "/0/button: expected 0, 1 or 2"},
        {R"([{"frame": 1, "button": -1, "state": "down"}])", nullptr, nullptr,
         "/0/button: expected 0, 1 or 2"},
        {R"([{"frame": 1, "button": 1.5, "state": "down"}])", nullptr, nullptr,
         "/0/button: expected 0, 1 or 2"},
        {R"([{"frame": 1, "key": "lefty shift", "state": "down"}])", nullptr, nullptr,
         "/0/key: unknown key 'lefty shift'"},
        {R"([{"frame": 1, "key": "\u0000", "state": "down"}])", nullptr, nullptr, "/0/key: unknown key"},
        {R"([{"frame": 1, "pointer": [1e300, 2]}])", nullptr, nullptr,
         "/0/pointer: expected [x, y] in pixels, each a finite float"},
        {R"([{"frame": 1, "pointer": [1, -3.5e38]}])", nullptr, nullptr, "/0/pointer: expected [x, y]"},
        {R"([{"frame": 1, "scroll": 1e39}])", nullptr, nullptr, "/0/scroll: expected a finite number"},
        {R"([{"frame": 18446744073709551616, "scroll": 1}])", nullptr, nullptr, "/0/frame: every step needs"},
        {R"([{"frame": 1, "call": "w:Nope.Add"}])", nullptr, nullptr,
         "/0/call: unknown component type 'Nope'"},
        {R"([{"frame": 1, "call": "w:Wanderer.Fly"}])", nullptr, nullptr,
         "/0/call: Wanderer has no callable operation 'Fly'"},
        {R"([{"frame": 1, "call": "w:Wanderer.Add"}])", nullptr, nullptr,
         "/0/args: Wanderer.Add takes 1 argument(s)"},
        {R"([{"frame": 1, "call": "w:Wanderer.Add", "args": ["x"]}])", nullptr, nullptr,
         "/0/args/0: expected an integer, got a string"},
        {R"([{"frame": 2, "call": "ghost:Wanderer.Add", "args": [1]}])", nullptr, nullptr,
         "/0/call: no object 'ghost'"},
        {R"({"frame": 1})", nullptr, nullptr, "/: expected a list of steps"},
        {nullptr, "w", nullptr, "watch 'w': expected OBJECT:FIELD"},
        {nullptr, "w:Wanderer.speed", nullptr, "watch 'w:Wanderer.speed': Wanderer has no field 'speed'"},
        {nullptr, "w:Wanderer.x[0]", nullptr, "watch 'w:Wanderer.x[0]': Wanderer.x is not a list"},
        {nullptr, "time:nap", nullptr, "watch 'time:nap': unknown built-in value"},
        {nullptr, nullptr, "Level 9", "unknown scene 'Level 9'"},
    };
    for (const Case& c : cases) {
        // Starts from fresh options for each case, so a script or watch from the case before
        // cannot cause the error.
        app::RunOptions o;
        o.frames = 3;
        if (c.script) {
            Write("bad.json", c.script);
            o.input = dir_ / "bad.json";
        }
        if (c.watch) o.watches = {c.watch};
        if (c.scene) o.scene = c.scene;
        std::string out, err;
        EXPECT_EQ(Run(o, out, err), 2) << c.message;
        EXPECT_NE(err.find(c.message), std::string::npos) << "got: " << err;
        // The first line break must be the last character, which makes the error exactly one line.
        // Empty text would slip through here, but the check above it already fails then.
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
    }
}

TEST_F(RunCommandTest, BadSettingsFileIsReportedWithItsPath) {
    // The scene itself is valid, so the number in "layers" is what stops the run. The message must
    // give both the file and the place inside it.
    Write("project.json", R"({"scenes": {"Walk": "scenes/walk.json"}, "layers": [1]})");
    app::RunOptions o;
    std::string out, err;
    EXPECT_EQ(Run(o, out, err), 2);
    EXPECT_NE(err.find("project.json: /layers/0: expected a name, got an integer"), std::string::npos) << err;
}

TEST_F(RunCommandTest, HostileInputScriptsAreRefusedAtOnce) {
    namespace fs = std::filesystem;
    const fs::path script = dir_ / "script.json";
    // Nested far deeper than the limit of 1000, so the script has to be refused by its depth and
    // not by exhausting the stack.
    const std::string deepArgs =
        R"([{"frame": 1, "call": "w:Wanderer.Add", "args": [)" + eng::testing::DeepJson(135000) + "]}]";
    const struct {
        const char* name;
        // A function and not a ready file, because all rows share one path and each may create its
        // file only when its turn comes.
        std::function<void()> make;
        const char* message;
    } rows[] = {
        {"a FIFO", [&] { eng::testing::MakeFifo(script); },
         "cannot read the input script: a FIFO, not a regular file"},
        {"a link to a device", [&] { eng::testing::MakeLink(script, "/dev/zero"); },
         "cannot read the input script: a device, not a regular file"},
        {"oversize", [&] { eng::testing::MakeSparse(script, 230ull << 20); },
         "cannot read the input script: 230 MB, over the limit of 16 MB"},
        {"args nested 135,000 deep", [&] { eng::testing::WriteText(script, deepArgs); },
         "lists and objects nest deeper than 1000 levels"},
        {"bad UTF-8", [&] { eng::testing::WriteText(script, "[{\"frame\": 1, \"click\": \"\xFF\"}]"); },
         "ill-formed UTF-8"},
    };
    // Reading on would not end for the first two rows: a FIFO without a writer blocks, and
    // /dev/zero has no end. The third is 230 times 2^20 bytes long against a limit of 16 MB; being
    // sparse, it takes up hardly any disk space.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::error_code ec;
        // The previous row's file has to go first, or a later write would go into the FIFO or
        // through the link to the device. The error code keeps a failed removal from throwing.
        fs::remove(script, ec);
        row.make();
        app::RunOptions o;
        o.frames = 3;
        o.input = script;
        std::string out, err;
        EXPECT_EQ(Run(o, out, err), 2);
        EXPECT_NE(err.find(script.string() + ": "), std::string::npos) << err;
        EXPECT_NE(err.find(row.message), std::string::npos) << err;
    }
}

TEST_F(RunCommandTest, AnUnusableTmpdirIsAnErrorNotAnAbort) {
    const char* old = std::getenv("TMPDIR");
    // Copied at once, since the pointer from getenv may no longer hold after setenv. The pointer
    // itself is kept only to tell an unset variable from an empty one.
    const std::string saved = old ? old : "";
    Write("not-a-folder", "x");
    const std::string cases[][2] = {
        {(dir_ / "missing").string(),
         "TMPDIR " + (dir_ / "missing").string() + ": No such file or directory"},
        {(dir_ / "not-a-folder").string(), "TMPDIR " + (dir_ / "not-a-folder").string() + " is not a folder"},
    };
    // The fixture chose its own folder in SetUp, before TMPDIR changes, so the scene files stay
    // reachable throughout the loop.
    for (const auto& [tmpdir, message] : cases) {
        SCOPED_TRACE(tmpdir);
        ::setenv("TMPDIR", tmpdir.c_str(), 1);
        app::RunOptions o;
        o.frames = 1;
        std::string out, err;
        const int status = Run(o, out, err);
        // Uses expectations and not assertions, so a failure does not leave the test before the
        // variable is restored below.
        EXPECT_NE(status, 0);
        EXPECT_NE(err.find("cannot make a temporary folder for the save file: " + message), std::string::npos)
            << err;
    }
    // The variable belongs to the whole process, and SetUp of a later test asks for the temporary
    // folder again. One that was unset must be removed, not set to an empty text.
    if (old)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

// What a run of the executable printed (both streams); the run must exit 0.
std::string ExecutableOutput(const std::string& cmd) {
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    // A failed start gives empty text without a test failure of its own, so callers need a check
    // on the content.
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // The raw wait status is 0 only after a normal exit with code 0, so it needs no unpacking.
    EXPECT_EQ(::pclose(p), 0) << out;
    return out;
}

TEST(RunExecutable, SameSeedGivesByteIdenticalOutputAcrossProcesses) {
    auto run = [](const char* seed) {
        // Over 120 frames, a sample every 30 gives four watch lines, at frames 30, 60, 90 and 120.
        std::string cmd = std::string(SQUADRUN_EXE) + " run Demo --frames 120 --every 30 --seed " + seed +
                          " --watch time:time 2>&1";
        return ExecutableOutput(cmd);
    };
    std::string a = run("7"), b = run("7");
    // Two empty texts would be equal too, so this makes sure that there is something to compare.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
}

// A run without --seed is the run with seed 1, as the docs say.
TEST(RunExecutable, ARunWithoutASeedUsesSeedOne) {
    auto run = [](const std::string& seed) {
        // The run is long enough for the autopilot to win level 1, so the comparison also covers
        // the change to the next scene.
        std::string cmd =
            std::string(SQUADRUN_EXE) + " run \"Level 1\" --autopilot --frames 4000" + seed + " 2>&1";
        return ExecutableOutput(cmd);
    };
    const std::string none = run(""), one = run(" --seed 1"), zero = run(" --seed 0");
    EXPECT_NE(none.find("\"scene\": \"Level 2\""), std::string::npos) << "the level was won: " << none;
    EXPECT_EQ(none, one);
    // Seed 0 has to count as a seed of its own and not as a sign that none was given.
    EXPECT_NE(none, zero) << "the seed shows in the run";
}

// The harness's autopilot takes the skill too: each skill drags at its own pace from the first
// frames of the same seed.
TEST(RunExecutable, TheAutopilotsSkillShowsInTheRun) {
    auto run = [](const std::string& skill) {
        // No seed is passed, so the skill is the only difference between these runs. Sampling
        // every 10 of 300 frames gives 30 positions in which a different pace can show.
        return ExecutableOutput(std::string(SQUADRUN_EXE) +
                                " run \"Level 1\" --autopilot --frames 300 --every 10 --watch Rig:position" +
                                skill + " 2>&1");
    };
    const std::string plain = run(""), novice = run(" --skill novice"), expert = run(" --skill expert");
    EXPECT_EQ(plain, run(" --skill average")) << "average is the default";
    EXPECT_NE(novice, plain);
    EXPECT_NE(expert, plain);
    // Needed besides the two checks above: novice and expert could both differ from average and
    // still be the same as each other.
    EXPECT_NE(novice, expert);
}

}  // namespace
