// Feeds arbitrary bytes to the run harness as an input script, then plays what it accepts on the
// runner's test track for up to 120 frames. A script must load or fail with a message, and an accepted
// one must play or stop with a message, never crash.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/harness/input_script.h"
#include "app/host/host.h"
#include "platform/base/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        app::RegisterAllTypes();
        eng::Log::SetEcho(false);
        return true;
    }();
    (void)ready;
    const std::string text(reinterpret_cast<const char*>(data), size);
    app::InputScript script;
    std::string error;
    if (!script.Load(text, "fuzz.json", error)) {
        if (error.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    app::Host host;
    app::HostOptions options;
    options.contentDir = app::DefaultContentDir();
    options.temporarySave = true;
    if (!host.Init(options, error) || !host.StartScene("Test Track 1", error)) return 0;
    uint64_t last = 1;
    for (const app::ScriptStep& step : script.steps()) last = std::max(last, step.frame);
    last = std::min<uint64_t>(last + 1, 120);
    for (uint64_t frame = 1; frame <= last; ++frame) {
        host.world().input().BeginFrame();
        if (!script.Apply(frame, host.world(), host.loader().ids(), error)) break;
        host.Step();
    }
    return 0;
}
