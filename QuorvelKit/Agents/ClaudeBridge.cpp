/*
 * Puts a shell script into Claude Code's status line and reads back the reports that script
 * leaves. install() writes the script first, then the displaced command into "chain", and the
 * settings file last. From then on the script saves each input that mentions rate limits and
 * passes it on to the chained command, while readReports() collects the saved files from the
 * current and the former folders. The two sides share just the folder layout (limits.json,
 * sessions/, chain), so a path changed in the script text must change in install() and
 * readReports() too.
 */
#include "QuorvelKit/Agents/ClaudeBridge.h"

#include "QuorvelKit/Agents/AgentSettingsFile.h"
#include "QuorvelKit/Base/JsonReader.h"
#include "QuorvelKit/IO/AtomicWrite.h"
#include "QuorvelKit/IO/FileRead.h"

#include <filesystem>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QuorvelKit {

namespace {

// Looked for as substrings of the configured command; a match makes classify() answer otherBridge.
constexpr std::string_view formerMarkers[] = {"davrel-claude-bridge", "tembrin-claude-bridge",
                                              "wavrek-claude-bridge"};
constexpr std::string_view formerFolders[] = {"Davrel", "Tembrin", "Wavrek"};
constexpr std::size_t kReportCap = 1 << 20; // a status-line JSON is a few kilobytes

// Works on the text alone, without looking at the disk: "/a/b/" gives "/a", "/a" gives "/", and a
// bare name gives ".".
std::string parentOf(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// None both without a status-line object and when that object yields no command text, so install()
// looks at the object separately.
std::optional<std::string> currentCommand(const nlohmann::json& settings) {
    const auto* line = JsonReader::object(settings, "statusLine");
    if (!line) return std::nullopt;
    return JsonReader::text(*line, "command");
}

// Small regular files only; none when missing, unreadable or too large.
std::optional<std::string> readSmall(const std::string& path) {
    FileRead file = readFile(path, kReportCap);
    if (!file.ok()) return std::nullopt;
    return std::move(file.bytes);
}

std::optional<ClaudeBridge::Failure> failed(const std::string& text) {
    return ClaudeBridge::Failure{text, false};
}

// A returned value means failure and is the sentence for the user; a folder that already exists
// counts as success.
std::optional<std::string> makeFolders(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) return "Couldn't create the folder " + path + ": " + ec.message();
    return std::nullopt;
}

void removeQuietly(const std::string& path) {
    unlink(path.c_str());
}

} // namespace

// With "/data/Q" as the support folder the list is "/data/Q/claude", then "/data/Davrel/claude"
// and the other former folders in the same way.
std::vector<std::string> ClaudeBridge::reportDirectories(const std::string& support) {
    std::vector<std::string> out{support + "/claude"};
    const std::string data = parentOf(support);
    for (const auto folder : formerFolders)
        out.push_back(data + "/" + std::string(folder) + "/claude");
    return out;
}

std::string ClaudeBridge::settingsPath(const std::string& home) {
    return home + "/.claude/settings.json";
}
// The file name is the marker itself, so any command built from this path contains it. classify()
// and install() recognise the bridge by that.
std::string ClaudeBridge::scriptPath(const std::string& directory) {
    return directory + "/bin/" + std::string(kMarker);
}

// Inside single quotes the shell expands nothing, but a single quote can't be escaped there. Each
// one therefore closes the string, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string ClaudeBridge::shellQuoted(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// Reports go to a dot file named with the process id and are then renamed, so a reader never meets
// a half-written report and parallel runs don't share a temporary file. The session id may hold
// only letters, digits, "_" and "-", which keeps it a plain file name; with any other id just
// limits.json is written. A non-empty "chain" ends the script with that command's exit status.
// Otherwise the x before each captured figure marks a match even when no digits follow, and the
// fraction is cut, so 42.7 prints as 42%.
std::string ClaudeBridge::script(const std::string& directory) {
    // sed runs in the C locale so that [A-Za-z] means ASCII letters only.
    return "#!/bin/sh\n"
           "# Quorvel: Claude Code status-line bridge. Saves the plan limits in the incoming JSON,\n"
           "# then hands the same input to the previous status-line command.\n"
           "dir=" +
           shellQuoted(directory) +
           "\n"
           "input=$(cat)\n"
           "case \"$input\" in\n"
           "*'\"rate_limits\"'*)\n"
           "    mkdir -p \"$dir/sessions\"\n"
           "    if printf '%s' \"$input\" > \"$dir/.limits.$$\"; then mv -f \"$dir/.limits.$$\" "
           "\"$dir/limits.json\"; fi\n"
           "    sid=$(printf '%s\\n' \"$input\" | LC_ALL=C sed -n "
           "'s/.*\"session_id\"[[:space:]]*:[[:space:]]*\"\\([A-Za-z0-9_-]*\\)\".*/\\1/p' | head -n 1)\n"
           "    if [ -n \"$sid\" ]; then\n"
           "        if printf '%s' \"$input\" > \"$dir/sessions/.$sid.$$\"; then mv -f "
           "\"$dir/sessions/.$sid.$$\" "
           "\"$dir/sessions/$sid.json\"; fi\n"
           "    fi\n"
           "    ;;\n"
           "esac\n"
           "if [ -s \"$dir/chain\" ]; then\n"
           "    printf '%s' \"$input\" | /bin/sh -c \"$(cat \"$dir/chain\")\"\n"
           "    exit $?\n"
           "fi\n"
           "five=$(printf '%s\\n' \"$input\" | LC_ALL=C sed -n "
           "'s/.*\"five_hour\"[^}]*\"used_percentage\"[[:space:]]*:[[:space:]]*\\([0-9.]*\\).*/x\\1/p' | "
           "head -n 1)\n"
           "week=$(printf '%s\\n' \"$input\" | LC_ALL=C sed -n "
           "'s/.*\"seven_day\"[^}]*\"used_percentage\"[[:space:]]*:[[:space:]]*\\([0-9.]*\\).*/x\\1/p' | "
           "head -n 1)\n"
           "if [ -n \"$five\" ]; then\n"
           "    five=${five#x}\n"
           "    if [ -n \"$week\" ]; then\n"
           "        week=${week#x}\n"
           "        printf '5h %s%% \xC2\xB7 week %s%%\\n' \"${five%.*}\" \"${week%.*}\"\n"
           "    else\n"
           "        printf '5h %s%%\\n' \"${five%.*}\"\n"
           "    fi\n"
           "fi";
}

// Because of exec the fallback runs only when the script is missing or not executable, so removing
// the bridge folder still leaves the user's own status line working. install() relies on this
// exact shape when it recovers the fallback from the text.
std::string ClaudeBridge::command(const std::string& scriptPath, const std::optional<std::string>& fallback) {
    const std::string q = shellQuoted(scriptPath);
    std::string out = "if [ -x " + q + " ]; then exec " + q + "; fi";
    if (fallback && !fallback->empty()) out += "; " + *fallback;
    return out;
}

ClaudeBridge::Installation ClaudeBridge::classify(const nlohmann::json& settings) {
    const auto command = currentCommand(settings);
    if (!command) return Installation::none;
    // Tested before the former markers, because our own command may carry a former bridge's
    // command as its fallback.
    if (command->find(kMarker) != std::string::npos) return Installation::quorvel;
    for (const auto former : formerMarkers)
        if (command->find(former) != std::string::npos) return Installation::otherBridge;
    return Installation::otherCommand;
}

ClaudeBridge::Installation ClaudeBridge::installation(const std::string& settingsPath) {
    const auto settings = readSettings(settingsPath);
    return settings ? classify(*settings) : Installation::none;
}

std::optional<nlohmann::json> ClaudeBridge::readSettings(const std::string& path) {
    return AgentSettingsFile::read(path);
}

nlohmann::json ClaudeBridge::statusLine(const std::optional<nlohmann::json>& base,
                                        const std::string& scriptPath,
                                        const std::optional<std::string>& fallback) {
    // Starting from the old object keeps its other keys, such as padding; only "type" and
    // "command" are replaced.
    nlohmann::json line = base && base->is_object() ? *base : nlohmann::json{{"padding", 0}};
    line["type"] = "command";
    line["command"] = command(scriptPath, fallback);
    return line;
}

std::optional<ClaudeBridge::Failure> ClaudeBridge::install(const std::string& settingsPath,
                                                           const std::string& directory) {
    const std::string script = scriptPath(directory);
    // The script is in place before the settings name it, so Claude Code is not pointed at a file
    // that doesn't exist yet.
    if (auto e = makeFolders(parentOf(script))) return failed(*e);
    if (auto e = makeFolders(directory + "/sessions")) return failed(*e);
    if (auto e = writeAtomically(script, ClaudeBridge::script(directory), 0755)) return failed(*e);

    auto settings = readSettings(settingsPath);
    // Built by hand rather than with failed() because this is the one failure that sets
    // unreadableSettings.
    if (!settings) return Failure{std::string(kUnreadableSettingsText), true};
    const auto current = currentCommand(*settings);
    // Points into *settings, so it must be copied into base before "statusLine" is assigned below.
    const nlohmann::json* currentLine = JsonReader::object(*settings, "statusLine");
    const std::string bridgeFile = directory + "/bridge.json";
    const std::string chainFile = directory + "/chain";

    std::optional<nlohmann::json> base;
    std::optional<std::string> fallback;
    if (current && current->find(kMarker) != std::string::npos) {
        // A repair or a re-install: the user may have edited the object since
        // (padding, other keys), so it is kept as it is now; the chained
        // command comes from "chain", else from the command's own tail.
        base = *currentLine;
        // The file wins over the command's tail, even when it is empty; an empty one means no
        // fallback.
        if (const auto chain = readSmall(chainFile)) {
            fallback = *chain;
        } else if (current->starts_with("if [ -x ")) {
            // The separator is six characters long: from "if [ -x 'p' ]; then exec 'p'; fi; foo"
            // the rest is "foo".
            const auto at = current->find("; fi; ");
            if (at != std::string::npos) fallback = current->substr(at + 6);
        }
    } else {
        // First installation over something else, a former bridge included. The whole object is
        // saved, not just its command.
        if (currentLine) {
            nlohmann::json saved{{"previous", *currentLine}};
            if (auto e = writeAtomically(bridgeFile, saved.dump(2) + "\n", 0644)) return failed(*e);
            base = *currentLine;
        } else {
            // Without a previous line, a file left by an earlier installation would describe a
            // line that is no longer there.
            removeQuietly(bridgeFile);
        }
        fallback = current;
    }
    // The script runs whatever "chain" holds, so a stale file has to go when there is no fallback.
    if (fallback && !fallback->empty()) {
        if (auto e = writeAtomically(chainFile, *fallback, 0644)) return failed(*e);
    } else {
        removeQuietly(chainFile);
    }
    (*settings)["statusLine"] = statusLine(base, script, fallback);
    // Written last: a failure in any earlier step leaves the user's settings as they were.
    if (auto e = AgentSettingsFile::write(*settings, settingsPath)) return failed(*e);
    return std::nullopt;
}

std::optional<ClaudeLimitReport> ClaudeBridge::readReports(const std::vector<std::string>& directories,
                                                           Date now) {
    std::vector<ClaudeLimitReport> reports;
    auto consider = [&](const std::string& path) {
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
        const Date modified =
            Date::fromUnix(static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9);
        // Seven days in seconds. A file dated in the future gives a negative age and passes.
        if (!(now.secondsSince(modified) < 604800)) return;
        const auto bytes = readSmall(path);
        if (!bytes) return;
        if (auto report = ClaudeLimitReport::parse(*bytes, modified)) reports.push_back(std::move(*report));
    };
    for (const auto& dir : directories) {
        consider(dir + "/limits.json");
        // A bridge folder without sessions is simply skipped.
        if (DIR* d = opendir((dir + "/sessions").c_str())) {
            while (const dirent* e = readdir(d)) {
                const std::string_view name = e->d_name;
                // Leaves out "." and ".." as well as the script's temporary files, which start
                // with a dot until they are renamed.
                if (name.starts_with(".") || !name.ends_with(".json")) continue;
                consider(dir + "/sessions/" + std::string(name));
            }
            closedir(d);
        }
    }
    return ClaudeLimitReport::merge(reports);
}

} // namespace QuorvelKit
