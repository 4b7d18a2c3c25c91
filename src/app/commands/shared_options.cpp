/*
 * Holds the checks and declarations of options that commands share. The validators return an empty
 * string to accept a text and a message to refuse it. The Add functions bind an option to a
 * variable of the caller by reference, so that variable must live until parsing is done.
 */
#include "app/commands/shared_options.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/base/compat.h"  // from_chars for floating point on the web build

namespace app {
namespace {

// "540x960" into a width and a height, each 64 to 8192 pixels.
CLI::Validator WindowSize() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            int w = 0, h = 0;
            char x = 0, extra = 0;
            // The last %c catches trailing text, so exactly three conversions mean a complete
            // size: "540x960" gives 3, "540x" gives 2 and "540x960p" gives 4.
            if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') ||
                w < 64 || h < 64 || w > 8192 || h > 8192)
                return "a size is WIDTHxHEIGHT, each 64 to 8192 pixels, such as 540x960";
            return {};
        },
        "WIDTHxHEIGHT");
}

}  // namespace

CLI::Validator Whole(uint64_t low, uint64_t high) {
    const std::string range = std::to_string(low) + " to " + std::to_string(high);
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            uint64_t value = 0;
            const char* end = text.data() + text.size();
            // from_chars stops at the first character it cannot use, so "1e3" reads as 1 with ptr
            // at the "e" and fails the ptr != end test. A number too large for 64 bits sets ec
            // instead of wrapping.
            auto [ptr, ec] = std::from_chars(text.data(), end, value);
            if (text.empty() || ec != std::errc() || ptr != end || value < low || value > high)
                return "expected a whole number from " + range + ", got '" + text + "'";
            return {};
        },
        "N in " + range);
}

CLI::Validator Seconds(double high, const std::string& highText) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            double value = 0;
            const char* end = text.data() + text.size();
            auto [ptr, ec] = std::from_chars(text.data(), end, value);
            // from_chars also parses "inf" and "nan", hence the isfinite test; a NaN would pass
            // both comparisons after it.
            if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value) || value <= 0 ||
                value > high)
                return "expected seconds above 0 and at most " + highText + ", got '" + text + "'";
            return {};
        },
        "SECONDS");
}

void AddContentOption(CLI::App& command, CommandContext& context, const std::string& help) {
    command.add_option("--content", context.content, help)->check(CLI::ExistingDirectory);
}

CLI::Option* AddSeedOption(CLI::App& command, uint64_t& seed) {
    return command.add_option("--seed", seed, "the random source's seed")->check(Whole(0, UINT64_MAX));
}

CLI::Option* AddSkillOption(CLI::App& command, std::string& skill) {
    return command.add_option("--skill", skill, "the autopilot's skill (novice, average, expert)")
        ->check(CLI::IsMember({"novice", "average", "expert"}));
}

CLI::Option* AddSecondsOption(CLI::App& command, std::optional<double>& seconds, const std::string& help) {
    return command.add_option("--seconds", seconds, help)->check(Seconds(kMaxCommandSeconds, "1000000"));
}

CLI::Option* AddSizeOption(CLI::App& command, int& width, int& height, const std::string& help) {
    return command
        .add_option_function<std::string>(
            "--size",
            [&width, &height](const std::string& text) {
                char x = 0;
                // The scan result needs no test here, because CLI11 runs the WindowSize check
                // before this callback.
                std::sscanf(text.c_str(), "%d%c%d", &width, &x, &height);
            },
            help)
        ->check(WindowSize());
}

}  // namespace app
