// Feeds arbitrary words to the command line's parser and checks: whatever the words, the answer
// is a status (0, or 2 for bad input) and a message, never a crash or a hang. Nothing is run.
// Words are separated by NUL or newline bytes.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands/cli.h"
#include "platform/base/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::ostringstream sink;
    static bool ready = [] {
        eng::Log::SetEcho(false);
        std::cout.rdbuf(sink.rdbuf());  // help texts and messages are not what is tested
        std::cerr.rdbuf(sink.rdbuf());
        return true;
    }();
    (void)ready;
    if (size > 4096) return 0;
    std::vector<std::string> words{"squadrun"};
    std::string word;
    for (size_t i = 0; i < size; ++i) {
        const char c = char(data[i]);
        if (c == '\0' || c == '\n') {
            words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    words.push_back(word);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int status = app::CheckCommandLine(int(words.size()), argv.data());
    if (status != 0 && status != 2) __builtin_trap();
    sink.str({});
    return 0;
}
