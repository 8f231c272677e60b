// Times the readers of outside input on the inputs that once made them slow
// or crash, and prints one Markdown row per case: what was read, wall and
// CPU seconds, and the result. Every case must end in bounded time.
//
//   bounded-time [SCRATCH_DIR]      (default: a fresh folder under /tmp)
//
// Cases: a 64 MiB escaped string value in a Claude Code line (both readings
// and the validating scanner), JSON nested 100,000 deep (the scanner, the
// decoder and the agent settings reader), a log of 10 million short lines,
// 100,000 log files, and one 2 GiB line without a line feed (sparse file).
#include "QuorvelKit/AIUsage/AIUsageParser.h"
#include "QuorvelKit/AIUsage/AIUsageScanner.h"
#include "QuorvelKit/Agents/AgentSettingsFile.h"
#include "QuorvelKit/Base/JsonReader.h"
#include "QuorvelKit/Base/JsonScan.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <stdlib.h>
#include <unistd.h>

using namespace QuorvelKit;
namespace fs = std::filesystem;

namespace {

double cpu() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

void row(const std::string& what, const std::function<std::string()>& run) {
    const auto wall0 = std::chrono::steady_clock::now();
    const double cpu0 = cpu();
    const std::string result = run();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    std::printf("| %s | %.3f | %.3f | %s |\n", what.c_str(), wall, cpu() - cpu0, result.c_str());
    std::fflush(stdout);
}

std::string claudeLine(const std::string& text) {
    return R"({"type":"assistant","message":{"id":"msg_1","model":"m","content":[{"type":"text","text":")" +
           text + R"("}],"usage":{"output_tokens":1}},"requestId":"r","timestamp":"2025-03-07T14:05:09Z"})";
}

const Date kNow = Date::fromUnix(1741600000);

std::string records(AIUsageScanner& scanner) {
    scanner.update(kNow);
    return std::to_string(scanner.recordCount()) + " records, " +
           std::to_string(scanner.lastUpdate().filesListed) + " files";
}

} // namespace

int main(int argc, char** argv) {
    std::string scratch;
    if (argc > 1) {
        scratch = argv[1];
    } else {
        char pattern[] = "/tmp/quorvel-bounded-XXXXXX";
        scratch = mkdtemp(pattern);
    }
    std::printf("| case | wall s | CPU s | result |\n|---|---|---|---|\n");

    {
        std::string escapes;
        escapes.reserve(64u << 20);
        while (escapes.size() + 2 <= (64u << 20))
            escapes += "\\n";
        const std::string line = claudeLine(escapes);
        row("64 MiB escaped value: fast reading",
            [&] { return AIUsageParser::claude(line) ? std::string("a reply") : std::string("none"); });
        row("64 MiB escaped value: full decoding", [&] {
            return AIUsageParser::claude(line, AIUsageReading::full) ? std::string("a reply")
                                                                     : std::string("none");
        });
        row("64 MiB escaped value: JsonScan",
            [&] { return JsonScan::parse(line).exists() ? std::string("valid") : std::string("invalid"); });
    }
    {
        const std::size_t depth = 100000;
        const std::string deep = "{\"a\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
        row("100,000-deep JSON: JsonScan",
            [&] { return JsonScan::parse(deep).exists() ? "valid" : "invalid"; });
        row("100,000-deep JSON: decoder", [&] { return JsonReader::parse(deep) ? "valid" : "invalid"; });
        row("100,000-deep JSON: agent settings", [&] {
            return AgentSettingsFile::decode(deep) ? std::string("read")
                                                   : std::string("refused as unreadable");
        });
    }
    {
        const std::string home = scratch + "/lines";
        fs::create_directories(home + "/.claude/projects/p");
        {
            std::ofstream out(home + "/.claude/projects/p/s.jsonl", std::ios::binary);
            const std::string line = "{\"type\":\"summary\"}\n";
            std::string block;
            for (int i = 0; i < 100000; ++i)
                block += line;
            for (int i = 0; i < 100; ++i)
                out << block;
        }
        AIUsageScanner scanner(AIUsageScanner::Source::claude, home);
        row("10 million short lines", [&] { return records(scanner); });
    }
    {
        const std::string home = scratch + "/files";
        const std::string line = claudeLine("hi") + "\n";
        for (int f = 0; f < 100000; ++f) {
            const std::string folder = home + "/.claude/projects/p" + std::to_string(f / 1000);
            if (f % 1000 == 0) fs::create_directories(folder);
            std::ofstream(folder + "/s" + std::to_string(f) + ".jsonl", std::ios::binary) << line;
        }
        AIUsageScanner scanner(AIUsageScanner::Source::claude, home);
        row("100,000 log files", [&] { return records(scanner); });
    }
    {
        const std::string home = scratch + "/long";
        fs::create_directories(home + "/.claude/projects/p");
        const std::string path = home + "/.claude/projects/p/s.jsonl";
        std::ofstream(path, std::ios::binary) << "";
        fs::resize_file(path, std::uintmax_t{2} << 30); // 2 GiB of zero bytes, no line feed
        AIUsageScanner scanner(AIUsageScanner::Source::claude, home);
        row("one 2 GiB line", [&] { return records(scanner); });
    }
    if (argc <= 1) fs::remove_all(scratch);
    return 0;
}
