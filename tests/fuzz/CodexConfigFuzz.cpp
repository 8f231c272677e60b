// Codex's config.toml as the hook state reads it: any bytes, notify arrays
// over one line or several, brackets, quotes and multi-line strings
// unbalanced, any mix of line breaks; reading never fails loudly, an
// install that succeeds is read back as installed, and in a file without a
// notify line of its own it changes no byte outside the line it adds.
#include "QuorvelKit/Agents/AgentHooks.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace QuorvelKit;

namespace {
std::string home() {
    static const std::string path = [] {
        std::string dir =
            (std::filesystem::temp_directory_path() / "quorvel-codex-config-fuzz-XXXXXX").string();
        const char* made = mkdtemp(dir.data());
        FUZZ_CHECK(made != nullptr);
        std::filesystem::create_directories(std::filesystem::path(dir) / ".codex");
        return dir;
    }();
    return path;
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const AgentHooks hooks(home(), "/usr/bin/quorvel");
    {
        std::ofstream out(hooks.codexConfig(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    (void)hooks.isCodexInstalled();
    (void)hooks.codexNeedsRepair();
    // Removing and installing handle every shape they read: no exception,
    // and an install that succeeds leaves a current line of ours.
    (void)hooks.uninstallCodex();
    const std::string before = contents(hooks.codexConfig());
    if (!hooks.installCodex()) {
        FUZZ_CHECK(hooks.isCodexInstalled());
        FUZZ_CHECK(!hooks.codexNeedsRepair());
        // Nothing of the user's was chained: removing our line gives back
        // every byte there was.
        if (before.find("notify") == std::string::npos) {
            FUZZ_CHECK(!hooks.uninstallCodex());
            FUZZ_CHECK(contents(hooks.codexConfig()) == before);
        }
    }
    return 0;
}
