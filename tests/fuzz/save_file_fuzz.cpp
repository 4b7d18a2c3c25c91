// A hostile save file: arbitrary bytes, or a healthy save file with bytes overwritten, put where
// the save file lives. Every operation must succeed, fail with a message or move the file aside;
// never crash, and never lose the file (it is either readable or moved aside whole).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/log.h"
#include "platform/persist/save_file.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Folder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "squadrun-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return fs::path(pattern);
    }();
    return folder;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A small save file as the game writes it, to be damaged.
const std::string& Healthy() {
    static const std::string bytes = [] {
        const fs::path path = Folder() / "healthy.db";
        {
            eng::SaveFile save(path);
            save.Save("profile.txt?tag=CURRENT_LEVEL", 3);
            save.Save("profile.txt?tag=CURRENT_LEVEL_FACTOR", 1.1f);
            save.Save("flag", true);
            save.Save("name", std::string(300, 'n'));
            for (int i = 0; i < 40; ++i) save.Save("k" + std::to_string(i), i);
        }
        std::string b = ReadAll(path);
        fs::remove(path);
        return b;
    }();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        eng::Log::SetEcho(false);
        return true;
    }();
    (void)ready;
    if (size > (1 << 20)) return 0;
    // First byte even: the input is the file. Odd: patches (offset high, offset low, byte) on a
    // healthy file, so that damage deep inside a real database is reached.
    std::string bytes;
    if (size > 0 && (data[0] & 1)) {
        bytes = Healthy();
        for (size_t i = 1; i + 2 < size; i += 3) {
            const size_t at = (size_t(data[i]) << 8 | data[i + 1]) % bytes.size();
            bytes[at] = char(data[i + 2]);
        }
    } else if (size > 0) {
        bytes.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    }
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Folder(), ec)) fs::remove_all(entry.path(), ec);
    const fs::path path = Folder() / "save.db";
    std::ofstream(path, std::ios::binary) << bytes;

    eng::SaveFile save(path);
    std::string error;
    save.Entries(&error);
    save.Exists("profile.txt?tag=CURRENT_LEVEL");
    save.Load<int>("profile.txt?tag=CURRENT_LEVEL");
    save.Load<float>("profile.txt?tag=CURRENT_LEVEL_FACTOR");
    save.Load<bool>("flag");
    save.Load<std::string>("name");
    eng::SaveStatus saved = save.Save("profile.txt?tag=CURRENT_LEVEL", 4);
    if (!saved.ok && saved.error.empty()) __builtin_trap();
    eng::LoadResult<int> back = save.Load<int>("profile.txt?tag=CURRENT_LEVEL");
    if (!back.ok || back.value != 4) {
        std::fprintf(stderr, "lost a save: %s / %s\n", saved.error.c_str(), back.error.c_str());
        __builtin_trap();  // a save is never lost, on disk or in memory
    }
    save.Remove("flag");
    save.Entries(&error);
    save.Close();
    // A file found unreadable is moved aside exactly as it was; never deleted or half-kept.
    for (const auto& entry : fs::directory_iterator(Folder(), ec)) {
        const std::string name = entry.path().filename().string();
        const bool sidecar = name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
        if (name.rfind("save.db.corrupt-", 0) == 0 && !sidecar && ReadAll(entry.path()) != bytes)
            __builtin_trap();
    }
    return 0;
}
