// Every command line the README and docs/ show is run against this build and must succeed, so the
// docs cannot drift from what the program accepts. Lines with placeholders (SCENE, N, FILE, ...) are
// forms, not commands, and are skipped; the wrapper's own commands (test, bench, web, ...) are what
// CI runs. A balance of many runs is only parsed; a window command opens an offscreen window for a
// second.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../platform/persist/save_temp_dir.h"
#include "app/commands/cli.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(SQUADRUN_CONTENT_DIR).parent_path();

struct DocCommand {
    std::string file;
    std::string line;  // the executable's arguments, as shell words
};

// Shell words with double and single quotes; enough for the docs' lines.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (char c : text) {
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                word += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

// A form rather than a command: a placeholder in capitals, an ellipsis, a choice or optional part.
bool IsForm(const std::string& args) {
    static const std::regex placeholder(R"((^|[\s=/])[A-Z][A-Z0-9x/-]*(\.\w+)?(\s|$|\.\.\.|"))");
    return args.find("...") != std::string::npos || args.find('[') != std::string::npos ||
           args.find('|') != std::string::npos || std::regex_search(args, placeholder);
}

// The wrapper's own commands build or serve; CI runs them itself.
bool IsWrapperOnly(const std::string& args) {
    static const std::set<std::string> wrapper = {"test", "bench", "fuzz", "web", "format", "help", "lint"};
    const std::vector<std::string> words = Words(args);
    return !words.empty() && wrapper.count(words[0]) > 0;
}

std::vector<DocCommand> CommandsOfTheDocs() {
    std::vector<fs::path> files = {kSource / "README.md"};
    for (const auto& entry : fs::directory_iterator(kSource / "docs"))
        if (entry.path().extension() == ".md") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    static const std::regex inlineSpan(R"(`((?:\./)?squadrun [^`]+)`)");
    std::vector<DocCommand> commands;
    for (const fs::path& file : files) {
        std::ifstream in(file);
        std::string line;
        bool inBlock = false;
        while (std::getline(in, line)) {
            if (line.starts_with("```")) {
                inBlock = !inBlock;
                continue;
            }
            std::vector<std::string> found;
            if (inBlock) {
                found.push_back(line);
            } else {
                for (std::sregex_iterator it(line.begin(), line.end(), inlineSpan), end; it != end; ++it)
                    found.push_back((*it)[1]);
            }
            for (std::string text : found) {
                if (size_t hash = text.find(" #"); hash != std::string::npos) text.resize(hash);
                while (!text.empty() && text.back() == ' ') text.pop_back();
                size_t start = text.find_first_not_of(' ');
                if (start == std::string::npos) continue;
                text = text.substr(start);
                for (const char* prefix : {"./squadrun ", "squadrun "})
                    if (text.starts_with(prefix)) {
                        commands.push_back(
                            {file.filename().string(), text.substr(std::string(prefix).size())});
                        break;
                    }
            }
        }
    }
    return commands;
}

int RunInShell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DocsCommands, EveryCommandLineTheDocsShowRuns) {
    eng::testing::TempDir dir;
    // A working folder like the repo's root: the content (read only) and the docs' input files; the
    // pictures the docs' shot lines write land here, not over the repo's.
    fs::create_directories(dir / "docs");
    fs::create_directory_symlink(kSource / "content", dir / "content");
    for (const auto& entry : fs::directory_iterator(kSource / "docs"))
        if (entry.path().extension() == ".json")
            fs::copy_file(entry.path(), dir / "docs" / entry.path().filename());
    const std::string env = "cd '" + dir.Path().string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY HOME='" +
                            dir.Path().string() + "' XDG_DATA_HOME='" + (dir / "data").string() +
                            "' SQUADRUN_SAVE='" + (dir / "save.db").string() + "' ";
    int ran = 0;
    for (const DocCommand& command : CommandsOfTheDocs()) {
        if (IsForm(command.line) || IsWrapperOnly(command.line)) continue;
        SCOPED_TRACE(command.file + ": squadrun " + command.line);
        const std::vector<std::string> words = Words(command.line);
        ASSERT_FALSE(words.empty());
        if (words[0] == "balance") {
            // Many runs of every level: the line must parse as it stands.
            std::vector<std::string> argv = {"squadrun"};
            argv.insert(argv.end(), words.begin(), words.end());
            std::vector<char*> raw;
            for (std::string& word : argv) raw.push_back(word.data());
            EXPECT_EQ(app::CheckCommandLine(int(raw.size()), raw.data()), 0);
            ++ran;
            continue;
        }
        std::string line = command.line;
        // The GL driver (Mesa, loaded and unloaded by SDL) keeps allocations of its own to the end,
        // which the sanitizer build's leak checker would report as the executable's.
        const char* asan = std::getenv("ASAN_OPTIONS");
        std::string extra = "ASAN_OPTIONS='" + std::string(asan ? asan : "") + ":detect_leaks=0' ";
        if (words[0] == "view" || words[0] == "sandbox") extra += "SDL_VIDEODRIVER=offscreen ";
        if ((words[0] == "view" || words[0] == "sandbox") && line.find("--seconds") == std::string::npos)
            line += " --seconds 1";
        const std::string shell = env + extra + "'" + SQUADRUN_EXE + "' " + line + " > /dev/null 2> out.txt";
        const int status = RunInShell(shell);
        std::ifstream err(dir / "out.txt");
        std::stringstream said;
        said << err.rdbuf();
        EXPECT_EQ(status, 0) << said.str();
        ++ran;
    }
    EXPECT_GT(ran, 0) << "no command line found in the docs";
}

// The extraction itself: forms are told from commands.
TEST(DocsCommands, FormsAreToldFromCommands) {
    const struct {
        const char* args;
        bool form;
    } rows[] = {
        {"run \"Level 1\" --frames 600", false},
        {"types Rotate", false},
        {"shot \"Level 1\" --frames 5 --out docs/window-menu.png", false},
        {"play --headless --levels 5 --porcelain", false},
        {"run SCENE [options]", true},
        {"play --level N", true},
        {"balance ... --shard K/N --json PART", true},
        {"view SCENE\\|FILE", true},
        {"shot SCENE --frames N --out FILE.png", true},
        {"run \"Level N\" --seed 7", true},
    };
    for (const auto& row : rows) EXPECT_EQ(IsForm(row.args), row.form) << row.args;
}

}  // namespace
