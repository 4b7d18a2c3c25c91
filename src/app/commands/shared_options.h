#pragma once
// Options that several commands take, declared and checked in one place so that every command
// refuses the same bad values with the same message.
#include <cstdint>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "app/commands/command_table.h"

namespace app {

constexpr double kMaxCommandSeconds = 1'000'000;

// Whole numbers from `low` to `high` in plain digits: "-1", "1e3" and "nan" are refused with the
// range, instead of wrapping round or running for ever.
CLI::Validator Whole(uint64_t low, uint64_t high);
// Seconds above 0 and at most `high`: negative, zero, NaN and infinite values are refused.
CLI::Validator Seconds(double high, const std::string& highText);

// --content: the content folder, which must exist.
void AddContentOption(CLI::App& command, CommandContext& context,
                      const std::string& help = "the content folder");
// --seed: the random source's seed, 0 to 2^64-1.
CLI::Option* AddSeedOption(CLI::App& command, uint64_t& seed);
// --seconds: above 0 and at most 1,000,000.
CLI::Option* AddSecondsOption(CLI::App& command, std::optional<double>& seconds, const std::string& help);
// --size WIDTHxHEIGHT, each 64 to 8192 pixels; unset leaves width and height as they are.
CLI::Option* AddSizeOption(CLI::App& command, int& width, int& height, const std::string& help);
// --skill: the autopilot's skill, "novice", "average" or "expert".
CLI::Option* AddSkillOption(CLI::App& command, std::string& skill);
// --save FILE.
template <class Path>
CLI::Option* AddSaveOption(CLI::App& command, std::optional<Path>& save, const std::string& help) {
    return command.add_option_function<std::string>(
        "--save", [&save](const std::string& text) { save = Path(text); }, help);
}

}  // namespace app
