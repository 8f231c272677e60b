/*
 * Turns one hook call into one agent event, sends it as JSON and then, if a chained program was
 * given, becomes that program. runAgentEvent parses the words, buildAgentEvent gathers the input,
 * the log's tail and the host process, and runChain comes last because a successful exec never
 * returns. The environment, standard input, clock, sending and exec go through AgentEventSystem,
 * while the log, the process records and the executable checks are read from the file system
 * directly.
 */
#include "Quorvel/App/AgentEventMode.h"

#include "Quorvel/Platform/AgentEventBus.h"
#include "QuorvelKit/Agents/AgentProcess.h"
#include "QuorvelKit/IO/CappedRead.h"
#include "QuorvelKit/IO/FileRead.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace Quorvel {

using QuorvelKit::AgentEvent;
using QuorvelKit::AgentEventKind;
using QuorvelKit::AgentEventParser;
using QuorvelKit::AgentProcess;

AgentEventSystem AgentEventSystem::real() {
    AgentEventSystem system;
    system.environment = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        // An unset variable gives none, while one set to nothing gives an empty string; getenv's
        // null must not reach the string constructor.
        if (!value) return std::nullopt;
        return std::string(value);
    };
    system.inputIsTerminal = [] { return isatty(STDIN_FILENO) == 1; };
    system.readInput = [] { return QuorvelKit::readAllCapped(STDIN_FILENO, kAgentInputCap); };
    // Read once, at the start: if the parent ends later, getppid would name the process that
    // adopted this one, and the walk would begin in the wrong place.
    system.parentPid = getppid();
    system.now = [] {
        using namespace std::chrono;
        return QuorvelKit::Date::fromUnix(duration<double>(system_clock::now().time_since_epoch()).count());
    };
    system.send = [](std::string_view json) { return sendAgentEventSignal(json); };
    system.exec = [](const std::string& path, const std::vector<std::string>& argv) {
        // The pointers borrow the text of argv, which outlives the call. execv finds the end of
        // the list by its null pointer, hence the one extra place.
        std::vector<char*> pointers;
        pointers.reserve(argv.size() + 1);
        for (const std::string& word : argv)
            pointers.push_back(const_cast<char*>(word.c_str()));
        pointers.push_back(nullptr);
        execv(path.c_str(), pointers.data());
    };
    return system;
}

namespace {

// Any other word, also an empty one, counts as done.
AgentEventKind eventKind(const std::string& word) {
    if (word == "needs") return AgentEventKind::needsYou;
    if (word == "error") return AgentEventKind::error;
    return AgentEventKind::done;
}

// None when stat cannot be read or parsed, as for a process that ended during the walk. A missing
// or empty comm only leaves the name from stat in place.
std::optional<AgentProcess::Record> readProcess(const std::string& procRoot, std::int32_t pid) {
    const std::string folder = procRoot + "/" + std::to_string(pid);
    const auto stat = QuorvelKit::readFileCapped(folder + "/stat", 4096);
    if (!stat) return std::nullopt;
    auto record = AgentProcess::parseStat(*stat);
    if (!record) return std::nullopt;
    // comm in stat is cut to 15 characters, as is /proc/<pid>/comm; the
    // executable's name is what the focus side matches windows against.
    if (const auto comm = QuorvelKit::readFileCapped(folder + "/comm", 256)) {
        std::string name = *comm;
        // The kernel ends comm with a newline: "kitty\n" has to become "kitty" before names are
        // compared.
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
            name.pop_back();
        if (!name.empty()) record->name = name;
    }
    return record;
}

} // namespace

AgentEvent buildAgentEvent(const QuorvelKit::AgentHooks::HookArguments& words,
                           const AgentEventSystem& system) {
    const std::optional<std::string> terminal = system.environment("TERM_PROGRAM");
    const QuorvelKit::Date now = system.now();
    AgentEvent event;
    // Codex passes its JSON as a word, so standard input is left unread on this branch.
    if (words.agent == "codex") {
        event = AgentEventParser::codex(words.json, terminal, now);
    } else {
        std::string input;
        // On a terminal the read would wait for someone to type, so the input stays empty there.
        if (!system.inputIsTerminal()) input = system.readInput().value_or(std::string());
        std::optional<std::string> tail;
        // With exceptions switched off, empty or broken JSON gives a discarded value. Only the
        // log's tail is then missed; the parser still gets the raw input.
        const nlohmann::json object = nlohmann::json::parse(input, nullptr, false);
        if (!object.is_discarded() && object.is_object()) {
            const auto path = object.find("transcript_path");
            if (path != object.end() && path->is_string())
                if (auto read = QuorvelKit::readTail(path->get<std::string>(), kAgentTranscriptTail);
                    read.ok() && !read.bytes.empty())
                    tail = std::move(read.bytes);
        }
        std::optional<std::string_view> tailView;
        // The view points into tail, which therefore has to live until the parser returns.
        if (tail) tailView = *tail;
        event = AgentEventParser::claude(eventKind(words.event), input, tailView, terminal, now);
    }
    // Comes after both branches because they assign the whole event, which would wipe host fields
    // set earlier.
    const AgentProcess::Host host = AgentProcess::walk(
        system.parentPid, [&](std::int32_t pid) { return readProcess(system.procRoot, pid); });
    event.app = host.app;
    event.appPID = host.appPID;
    event.tty = host.tty;
    return event;
}

namespace {

// The regular-file test matters because folders usually pass X_OK too, where it means they may be
// entered.
bool isExecutableFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

} // namespace

// The first hit wins. For "notify" along "bin:/usr/bin/:/opt/x", "bin" is skipped, then
// "/usr/bin/notify" and "/opt/x/notify" are tried in turn.
std::optional<std::string> findOnPath(const std::string& name, std::string_view path) {
    if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
    while (!path.empty()) {
        const std::size_t colon = path.find(':');
        // Without a further colon, npos makes substr take the whole rest, and the next line
        // empties path. Path has to advance before the continue below, or a skipped entry would
        // loop forever.
        const std::string_view entry = path.substr(0, colon);
        path = colon == std::string_view::npos ? std::string_view() : path.substr(colon + 1);
        // An empty or relative entry means the current folder: never there.
        if (!entry.starts_with('/')) continue;
        std::string candidate(entry);
        if (candidate.back() != '/') candidate += '/';
        candidate += name;
        if (isExecutableFile(candidate)) return candidate;
    }
    return std::nullopt;
}

void runChain(const std::vector<std::string>& chain, const std::optional<std::string>& json,
              const AgentEventSystem& system) {
    if (chain.empty()) return;
    const std::string& program = chain.front();
    std::optional<std::string> path;
    if (program.find('/') != std::string::npos) {
        if (isExecutableFile(program)) path = program;
    } else if (const auto searched = system.environment("PATH")) {
        path = findOnPath(program, *searched);
    }
    if (!path) return;
    // The program sees the chain's first word as its own name, not the path found for it:
    // {"notify", "-x"} with JSON "{}" starts with "notify", "-x", "{}".
    std::vector<std::string> argv = chain;
    if (json) argv.push_back(*json);
    system.exec(*path, argv);
}

void runAgentEvent(const std::vector<std::string>& words, const AgentEventSystem& system) {
    const auto arguments = QuorvelKit::AgentHooks::parseHookArguments(words);
    const AgentEvent event = buildAgentEvent(arguments, system);
    // Posted before the chain runs, so a chained program can neither delay
    // nor stop the card. Nobody listening is not an error.
    (void)system.send(event.encoded());
    runChain(arguments.chain, arguments.json, system);
}

} // namespace Quorvel
