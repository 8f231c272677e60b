// Codex's config.toml as the hook state reads it: any bytes, notify arrays
// over one line or several, brackets and quotes unbalanced; reading never
// fails loudly, and installing then removing never breaks what it read.
#include "QuorvelKit/Agents/AgentHooks.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
    if (!hooks.installCodex()) {
        FUZZ_CHECK(hooks.isCodexInstalled());
        FUZZ_CHECK(!hooks.codexNeedsRepair());
    }
    return 0;
}
