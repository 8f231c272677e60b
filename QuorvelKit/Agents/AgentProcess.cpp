/*
 * Turns process stat text into records and climbs their parent links to find a terminal and the
 * program hosting it. The walk gets each record from the caller's lookup and passes its tty number
 * to the path decoder, whose empty result counts as having no terminal. The functions share no
 * state, so they can be called in any order.
 */
#include "QuorvelKit/Agents/AgentProcess.h"

#include <charconv>

namespace QuorvelKit {

std::optional<AgentProcess::Record> AgentProcess::parseStat(std::string_view text) {
    // "pid (comm) state ppid pgrp session tty_nr ...": comm may hold
    // spaces and parentheses, so it ends at the last ')'.
    const auto open = text.find('(');
    const auto close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return std::nullopt;
    Record record;
    record.name = std::string(text.substr(open + 1, close - open - 1));
    std::string_view rest = text.substr(close + 1);
    std::string_view fields[5];
    for (auto& field : fields) {
        const auto start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(start);
        const auto end = rest.find(' ');
        field = rest.substr(0, end);
        // Text that ends early leaves `rest` empty, so the next round finds no field and the parse
        // fails.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    }
    // fields: state, ppid, pgrp, session, tty_nr
    auto number = [](std::string_view s, auto& out) {
        const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && p == s.data() + s.size();
    };
    std::int64_t tty = 0;
    if (!number(fields[1], record.parent) || !number(fields[4], tty)) return std::nullopt;
    // Parsed as 64-bit so that this check comes before the cast, which then cannot wrap.
    if (tty < 0 || tty > 0xFFFFFFFF) return std::nullopt;
    record.ttyNumber = std::uint32_t(tty);
    return record;
}

std::optional<std::string> AgentProcess::terminalPath(std::uint32_t ttyNumber) {
    if (ttyNumber == 0) return std::nullopt;
    const std::uint32_t major = (ttyNumber >> 8) & 0xFFF;
    // The minor's low 8 bits sit below the major and its upper bits start at bit 20: 0x108801
    // gives major 136, minor 0x101, so "/dev/pts/257".
    const std::uint32_t minor = (ttyNumber & 0xFF) | ((ttyNumber >> 12) & 0xFFF00);
    if (major >= 136 && major <= 143) return "/dev/pts/" + std::to_string((major - 136) * 256 + minor);
    if (major == 4 && minor < 64) return "/dev/tty" + std::to_string(minor);
    if (major == 4) return "/dev/ttyS" + std::to_string(minor - 64);
    return std::nullopt;
}

AgentProcess::Host AgentProcess::walk(std::int32_t start,
                                      const std::function<std::optional<Record>(std::int32_t pid)>& lookup) {
    Host host;
    std::int32_t pid = start;
    bool sawTerminal = false;
    // The step limit also ends a walk whose parent links form a loop.
    for (int step = 0; step < 64 && pid > 1; ++step) {
        const auto record = lookup(pid);
        // A failed lookup keeps any tty already found but leaves the app unset.
        if (!record) break;
        const auto path = terminalPath(record->ttyNumber);
        if (path) {
            sawTerminal = true;
            // Processes without a terminal below this point were passed over, since `sawTerminal`
            // was still false.
            if (!host.tty) host.tty = path;
        } else if (sawTerminal) {
            host.app = record->name;
            host.appPID = pid;
            break;
        }
        pid = record->parent;
    }
    return host;
}

} // namespace QuorvelKit
