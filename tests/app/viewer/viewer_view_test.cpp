// `squadrun view` opens a window on SDL's offscreen driver, runs the scene and closes; a scene that
// fails from the start is shown with its error instead of ending the view.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

std::string View(const std::string& args, int& status) {
    // As for the pictures: the GL driver's own allocations are not the executable's leaks.
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string cmd = "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS='" + std::string(asan ? asan : "") +
                      ":detect_leaks=0' " + SQUADRUN_EXE + " view " + args + " --seconds 0.5 2>&1";
    std::string output;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return output;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
    status = ::pclose(p);
    return output;
}

TEST(ViewCommand, OpensAListedSceneOrAFileAndWaitsOutAFaultyOne) {
    const fs::path dir = fs::temp_directory_path() / ("squadrun-view-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "broken.json")
        << R"({"objects": [{"name": "Box", "components": [{"type": "Nope"}]}]})";
    struct Case {
        std::string args;
        const char* says;
    };
    const Case cases[] = {
        {"Demo", "Viewing 'Demo': it reloads when one of its"},
        {(dir / "broken.json").string(),
         "unknown component type 'Nope' (line 1, object 'Box') (waiting for a fix)"},
    };
    for (const Case& c : cases) {
        int status = -1;
        const std::string out = View(c.args, status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
    }
    fs::remove_all(dir);
}

}  // namespace
