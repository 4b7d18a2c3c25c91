#pragma once
// Shared set-up for the game flow tests: a save file of its own per test, so the save store and the
// analytics queue start empty and nothing leaks into the developer's real save.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/persist/default_save.h"

namespace flow_test {

class ScopedSave {
  public:
    ScopedSave() : previous_(eng::DefaultSavePath()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "squadrun-flow-XXXXXX").string();
        if (const char* made = ::mkdtemp(pattern.data())) dir_ = made;
        EXPECT_FALSE(dir_.empty()) << "mkdtemp failed";
        eng::SetDefaultSavePath(dir_ / "save.db");
    }
    ~ScopedSave() {
        eng::SetDefaultSavePath(previous_);
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    ScopedSave(const ScopedSave&) = delete;
    ScopedSave& operator=(const ScopedSave&) = delete;

  private:
    std::filesystem::path previous_;
    std::filesystem::path dir_;
};

}  // namespace flow_test
