#pragma once
// The hook process's ancestry, read from /proc: which terminal device the
// agent runs on and which program hosts it (the terminal emulator). The
// reading of files is the caller's; this only interprets what was read.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace QuorvelKit {

struct AgentProcess {
    struct Record {
        std::int32_t parent = 0;
        std::uint32_t ttyNumber = 0; // the kernel's tty_nr: 0 without a controlling terminal
        std::string name;            // the command name (comm)
        friend bool operator==(const Record&, const Record&) = default;
    };

    // A /proc/<pid>/stat line; none when it is not one.
    static std::optional<Record> parseStat(std::string_view text);

    // The device path of a tty number: "/dev/pts/N" for pseudo-terminals,
    // "/dev/ttyN" and "/dev/ttySN" for consoles and serial lines; none for
    // 0 and for any other device.
    static std::optional<std::string> terminalPath(std::uint32_t ttyNumber);

    struct Host {
        std::optional<std::string> app; // the host's command name
        std::optional<std::int32_t> appPID;
        std::optional<std::string> tty; // the nearest terminal device
        friend bool operator==(const Host&, const Host&) = default;
    };

    // Walks up from `start` (at most 64 processes, never to pid 1 or below).
    // The first terminal met wins; the host is the first process above a
    // terminal's processes that has no terminal of its own (the emulator,
    // or the editor's terminal host).
    static Host walk(std::int32_t start,
                     const std::function<std::optional<Record>(std::int32_t pid)>& lookup);
};

} // namespace QuorvelKit
