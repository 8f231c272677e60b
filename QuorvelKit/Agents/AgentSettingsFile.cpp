#include "QuorvelKit/Agents/AgentSettingsFile.h"

#include "QuorvelKit/Base/JsonReader.h"
#include "QuorvelKit/IO/AtomicWrite.h"
#include "QuorvelKit/IO/FileRead.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include <sys/stat.h>

namespace QuorvelKit {

namespace {

std::string parentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Temporaries left by a killed write of the file or its backup (each a full
// copy of the user's settings) go before the file is read.
void sweepTemporaries(const std::string& path) {
    (void)removeStaleTemporaries(path);
    (void)removeStaleTemporaries(AgentSettingsFile::backupPath(path));
}

} // namespace

std::string AgentSettingsFile::backupPath(const std::string& path) {
    return path + ".quorvel-backup";
}

bool AgentSettingsFile::nestsDeeperThan(const nlohmann::json& value, std::size_t limit) {
    // Without recursion: the depth being checked is the one that could
    // exhaust the stack.
    std::vector<std::pair<const nlohmann::json*, std::size_t>> pending{{&value, 1}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (!node->is_structured()) continue;
        if (depth > limit) return true;
        for (const auto& child : *node)
            if (child.is_structured()) pending.emplace_back(&child, depth + 1);
    }
    return false;
}

std::optional<nlohmann::json> AgentSettingsFile::read(const std::string& path) {
    sweepTemporaries(path);
    const FileRead file = readFile(path, kSizeCap);
    if (file.missing()) return nlohmann::json::object();
    if (!file.ok()) return std::nullopt;
    return decode(file.bytes);
}

std::optional<nlohmann::json> AgentSettingsFile::decode(std::string_view bytes) {
    if (JsonReader::nestingDepth(bytes) > kDepthLimit) return std::nullopt;
    return JsonReader::parseObject(bytes);
}

std::optional<std::string> AgentSettingsFile::writeText(std::string_view text, const std::string& path) {
    std::string error;
    const auto target = resolveLinks(path, error);
    if (!target) return error;
    std::error_code ec;
    std::filesystem::create_directories(parentOf(*target), ec);
    if (ec) return "Couldn't create the folder " + parentOf(*target) + ": " + ec.message();
    unsigned mode = 0600;
    struct stat st {};
    if (::stat(target->c_str(), &st) == 0)
        mode = st.st_mode & 07777;
    else if (errno != ENOENT)
        return "Couldn't read " + *target + ": " + std::strerror(errno);
    return writeAtomically(*target, text, mode);
}

AgentSettingsFile::ReadResult AgentSettingsFile::readBytes(const std::string& path, std::size_t cap) {
    ReadResult result;
    sweepTemporaries(path);
    const FileRead file = readFile(path, cap);
    if (file.missing()) return result;
    if (!file.ok()) {
        result.status = ReadStatus::failed;
        result.error = file.reason(path);
        return result;
    }
    result.status = ReadStatus::ok;
    result.bytes = file.bytes;
    return result;
}

std::optional<std::string> AgentSettingsFile::write(const nlohmann::json& settings, const std::string& path) {
    if (nestsDeeperThan(settings, kDepthLimit)) return "The settings for " + path + " are nested too deeply.";
    std::string error;
    const auto target = resolveLinks(path, error);
    if (!target) return error;
    std::error_code ec;
    std::filesystem::create_directories(parentOf(*target), ec);
    if (ec) return "Couldn't create the folder " + parentOf(*target) + ": " + ec.message();

    unsigned mode = 0600;
    const FileRead old = readFile(*target, kSizeCap);
    if (old.ok()) {
        struct stat st {};
        if (::stat(target->c_str(), &st) != 0)
            return "Couldn't read " + *target + ": " + std::strerror(errno);
        mode = st.st_mode & 07777;
        // The copy of what was there, with the same mode from its first byte.
        if (auto e = writeAtomically(backupPath(path), old.bytes, mode)) return e;
    } else if (!old.missing()) {
        // Never written over: a file that cannot be read is not ours to replace.
        return old.reason(*target);
    }

    std::string text;
    try {
        text = settings.dump(2) + "\n";
    } catch (const nlohmann::json::exception& e) {
        return std::string("Couldn't encode the settings: ") + e.what();
    }
    return writeAtomically(*target, text, mode);
}

} // namespace QuorvelKit
