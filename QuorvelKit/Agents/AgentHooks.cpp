/*
 * Edits Claude Code's settings so that its hooks start this executable, and splits the words such
 * a hook passes back. Each settings operation starts from the file again: it reads the bytes,
 * decodes them and finds our hook groups by the flag in their commands. Those that change
 * something edit a copy in memory and write it in one call, so nothing but the home folder and
 * executable path is kept between calls. The command text built for installing puts the words in
 * the order the argument reader expects. An empty result means success.
 */
#include "QuorvelKit/Agents/AgentHooks.h"

#include "QuorvelKit/Agents/AgentSettingsFile.h"
#include "QuorvelKit/Base/JsonReader.h"
#include "QuorvelKit/Base/UnicodeText.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace QuorvelKit {

namespace {

bool beginsWithBrace(std::string_view word) {
    return UnicodeText::trimmedSpaces(word).starts_with('{');
}

using nlohmann::json;

struct ClaudeHook {
    const char* event;
    AgentEventKind kind;
};
// Each row pairs an event name in the settings with the kind its command reports. Only installing
// walks this table; checking, repairing and removing go through every event in the file.
constexpr ClaudeHook claudeHooks[] = {{"Stop", AgentEventKind::done},
                                      {"Notification", AgentEventKind::needsYou}};

// A group counts as ours when any of its hooks runs the mode.
bool isOurGroup(const json& group) {
    if (!group.is_object()) return false;
    const auto hooks = group.find("hooks");
    if (hooks == group.end() || !hooks->is_array()) return false;
    for (const json& hook : *hooks) {
        if (!hook.is_object()) continue;
        const auto command = hook.find("command");
        // The flag is searched for anywhere in the command, so a hook that starts an executable at
        // another path still counts as ours and can be repaired or replaced.
        if (command != hook.end() && command->is_string() &&
            command->get_ref<const std::string&>().find(kAgentEventFlag) != std::string::npos)
            return true;
    }
    return false;
}

// An empty array passes too, since all_of holds for an empty range.
bool isListOfObjects(const json& value) {
    if (!value.is_array()) return false;
    return std::all_of(value.begin(), value.end(), [](const json& v) { return v.is_object(); });
}

} // namespace

std::string AgentHooks::HookError::description() const {
    switch (kind) {
    case Kind::unreadable:
        return detail + " isn't valid JSON, so Quorvel left it untouched.";
    case Kind::codexNotifyTaken:
        return "Codex's notify line in config.toml isn't one Quorvel can read, so the file was left "
               "untouched.";
    case Kind::file:
        return detail;
    }
    return detail;
}

AgentHooks::AgentHooks(std::string home, std::string executable)
    : home_(std::move(home)), executable_(std::move(executable)) {
    // "/home/u//" becomes "/home/u", so the paths built from it hold no doubled slash. The size
    // test keeps a lone "/" and keeps back() off an empty string.
    while (home_.size() > 1 && home_.back() == '/')
        home_.pop_back();
}

// The shell has no escape inside single quotes, so each quote closes the string, adds an escaped
// quote and opens it again: it's becomes 'it'\''s'.
std::string AgentHooks::shellQuoted(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// For /opt/q, claude and needsYou this gives '/opt/q' --agent-event claude needs.
// parseHookArguments relies on this order: agent first, then event.
std::string AgentHooks::hookCommand(AgentKind agent, AgentEventKind kind) const {
    return shellQuoted(executable_) + " " + std::string(kAgentEventFlag) + " " +
           std::string(AgentKinds::rawValue(agent)) + " " + std::string(AgentEventKinds::rawValue(kind));
}

// Searches the raw bytes without decoding them; a missing or unreadable file gives false.
bool AgentHooks::isClaudeInstalled() const {
    const auto file = AgentSettingsFile::readBytes(claudeSettings());
    return file.status == AgentSettingsFile::ReadStatus::ok &&
           file.bytes.find(kAgentEventFlag) != std::string::npos;
}

bool AgentHooks::claudeNeedsRepair() const {
    const auto file = AgentSettingsFile::readBytes(claudeSettings());
    if (file.status != AgentSettingsFile::ReadStatus::ok) return false;
    const auto settings = AgentSettingsFile::decode(file.bytes);
    if (!settings) return false;
    const auto hooks = settings->find("hooks");
    if (hooks == settings->end() || !hooks->is_object()) return false;
    // Every command of ours must start this executable, quoted as written now.
    const std::string expected = shellQuoted(executable_) + " " + std::string(kAgentEventFlag) + " ";
    for (const auto& [event, groups] : hooks->items()) {
        if (!groups.is_array()) continue;
        for (const json& group : groups) {
            if (!isOurGroup(group)) continue;
            // isOurGroup has already proved that "hooks" exists and is an array; indexing a const
            // object by an absent key would be undefined.
            for (const json& hook : group["hooks"]) {
                if (!hook.is_object()) continue;
                const auto command = hook.find("command");
                if (command == hook.end() || !command->is_string()) continue;
                const std::string& text = command->get_ref<const std::string&>();
                // A group of ours may also hold other programs' hooks, so the flag is tested again
                // for each command.
                if (text.find(kAgentEventFlag) != std::string::npos && !text.starts_with(expected))
                    return true;
            }
        }
    }
    return false;
}

AgentHooks::Result AgentHooks::installClaude() const {
    const std::string path = claudeSettings();
    const auto file = AgentSettingsFile::readBytes(path);
    if (file.status == AgentSettingsFile::ReadStatus::failed)
        return HookError{HookError::Kind::file, file.error};
    json settings = json::object();
    if (file.status == AgentSettingsFile::ReadStatus::ok && !file.bytes.empty()) {
        auto decoded = AgentSettingsFile::decode(file.bytes);
        // Text that can't be decoded is reported and never overwritten; only a missing or empty
        // file starts from an empty object.
        if (!decoded) return HookError{HookError::Kind::unreadable, path};
        settings = std::move(*decoded);
    }
    json hooks = json::object();
    if (const auto it = settings.find("hooks"); it != settings.end() && it->is_object()) hooks = *it;
    for (const ClaudeHook& row : claudeHooks) {
        json groups = json::array();
        if (const auto it = hooks.find(row.event); it != hooks.end() && isListOfObjects(*it)) groups = *it;
        // Our earlier groups are dropped before the new one is added, so installing twice still
        // leaves one per event. The other groups keep their order.
        json kept = json::array();
        for (const json& group : groups)
            if (!isOurGroup(group)) kept.push_back(group);
        // The braces build {"hooks": [{"type": "command", "command": "..."}]}.
        kept.push_back({{"hooks", json::array({{{"type", "command"},
                                                {"command", hookCommand(AgentKind::claude, row.kind)}}})}});
        hooks[row.event] = std::move(kept);
    }
    settings["hooks"] = std::move(hooks);
    if (auto error = AgentSettingsFile::write(settings, path))
        return HookError{HookError::Kind::file, *error};
    return std::nullopt;
}

AgentHooks::Result AgentHooks::uninstallClaude() const {
    const std::string path = claudeSettings();
    const auto file = AgentSettingsFile::readBytes(path);
    if (file.status != AgentSettingsFile::ReadStatus::ok) return std::nullopt;
    auto decoded = AgentSettingsFile::decode(file.bytes);
    if (!decoded) {
        // Valid JSON that is no object holds no hooks of ours.
        const auto other = JsonReader::parseKeepingHugeNumbers(file.bytes);
        if (other && !other->is_object()) return std::nullopt;
        return HookError{HookError::Kind::unreadable, path};
    }
    json settings = std::move(*decoded);
    const auto it = settings.find("hooks");
    if (it == settings.end() || !it->is_object()) return std::nullopt;
    json hooks = *it;
    // Names are collected first because erasing an event inside the loop would invalidate the
    // iterator it stands on.
    std::vector<std::string> emptied;
    for (auto& [event, groups] : hooks.items()) {
        if (!isListOfObjects(groups)) continue;
        json kept = json::array();
        for (const json& group : groups)
            if (!isOurGroup(group)) kept.push_back(group);
        if (kept.empty())
            emptied.push_back(event);
        else
            groups = std::move(kept);
    }
    for (const std::string& event : emptied)
        hooks.erase(event);
    // With {"hooks": {"Stop": [our group]}}, "Stop" is emptied and erased, then "hooks" goes as
    // well, leaving {}. Other settings stay.
    if (hooks.empty())
        settings.erase("hooks");
    else
        settings["hooks"] = std::move(hooks);
    if (auto error = AgentSettingsFile::write(settings, path))
        return HookError{HookError::Kind::file, *error};
    return std::nullopt;
}

AgentHooks::Result AgentHooks::repairClaude() const {
    const std::string path = claudeSettings();
    const auto file = AgentSettingsFile::readBytes(path);
    if (file.status != AgentSettingsFile::ReadStatus::ok) return std::nullopt;
    auto settings = AgentSettingsFile::decode(file.bytes);
    // Unlike installing, repair reports no error for text it can't decode; it leaves the file
    // alone.
    if (!settings) return std::nullopt;
    const auto hooks = settings->find("hooks");
    if (hooks == settings->end() || !hooks->is_object()) return std::nullopt;
    const std::string start = shellQuoted(executable_) + " ";
    bool changed = false;
    for (auto& [event, groups] : hooks->items()) {
        if (!groups.is_array()) continue;
        for (json& group : groups) {
            if (!isOurGroup(group)) continue;
            for (json& hook : group["hooks"]) {
                if (!hook.is_object()) continue;
                const auto command = hook.find("command");
                if (command == hook.end() || !command->is_string()) continue;
                const std::string& text = command->get_ref<const std::string&>();
                // All before the flag is replaced and the rest kept: '/old/q' --agent-event claude
                // done becomes '/new/q' --agent-event claude done. The new string is complete
                // before it is assigned, which matters because text refers to the value being
                // overwritten.
                const auto flag = text.find(kAgentEventFlag);
                if (flag == std::string::npos || text.starts_with(start + std::string(kAgentEventFlag)))
                    continue;
                *command = start + text.substr(flag);
                changed = true;
            }
        }
    }
    // When every command already starts this executable, the file isn't rewritten.
    if (!changed) return std::nullopt;
    if (auto error = AgentSettingsFile::write(*settings, path))
        return HookError{HookError::Kind::file, *error};
    return std::nullopt;
}

// For codex, done, --then, play, loud, {"a":1} the result is agent codex, event done, chain play
// and loud, and the last word as JSON.
AgentHooks::HookArguments AgentHooks::parseHookArguments(std::span<const std::string> words) {
    HookArguments result;
    if (!words.empty()) result.agent = words[0];
    if (words.size() > 1) result.event = words[1];
    // subspan(2) needs at least two words, so shorter input gets an empty span.
    auto rest = words.size() > 2 ? words.subspan(2) : std::span<const std::string>{};
    if (!rest.empty() && beginsWithBrace(rest.back())) {
        result.json = rest.back();
        rest = rest.first(rest.size() - 1);
    }
    // Only the first "--then" splits; a later one stays in the chain as an ordinary word. Without
    // one the chain is empty.
    auto flag = std::find(rest.begin(), rest.end(), kChainFlag);
    if (flag != rest.end()) result.chain.assign(flag + 1, rest.end());
    return result;
}

} // namespace QuorvelKit
