#pragma once
// Reads one coding agent's conversation logs from disk and keeps the usage
// records of the last 400 days. Reading is incremental: each file is read
// from where the previous scan stopped, between full listings only the
// files the kernel reports as changed are looked at, lines are tested with byte needles
// before any decoding, and records are kept once per key (a later line with
// the same key replaces the earlier record).
//
// Memory: records are held compactly (names interned, keys as 128-bit
// digests), so a year of heavy use stays within tens of megabytes.
//
// Not thread-safe: one scanner is used from one queue at a time.
#include "QuorvelKit/AIUsage/AIUsageDay.h"
#include "QuorvelKit/AIUsage/AIUsageEntry.h"
#include "QuorvelKit/Base/Calendar.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QuorvelKit {

class AIUsageScanner {
public:
    enum class Source { claude, codex };

    static constexpr double kHorizon = 34'560'000; // 400 days
    // Bytes read at a time: small enough that a chunk is still in the CPU's
    // cache when its lines are tested.
    static constexpr std::size_t kChunkSize = 256 * 1024;
    // A line still unfinished after this many bytes is skipped up to its
    // line feed: no agent writes such lines, and holding one would hold
    // unbounded memory.
    static constexpr std::size_t kDefaultLineCap = 64 * 1024 * 1024;
    // Between full listings an update looks only at the files the kernel
    // said changed; everything is listed again at least this often (seconds
    // of `now`), for file systems whose changes go unnoticed (network homes).
    static constexpr double kFullListingInterval = 300;

    // `home`: the user's home folder. `codexHome`: the value of CODEX_HOME
    // (none when unset; an empty value counts as unset). Touches no file.
    AIUsageScanner(Source source, std::string home, std::optional<std::string> codexHome = std::nullopt);
    ~AIUsageScanner();
    AIUsageScanner(AIUsageScanner&&) noexcept;
    AIUsageScanner& operator=(AIUsageScanner&&) noexcept;

    // CODEX_HOME from the process environment, none when unset or empty.
    static std::optional<std::string> codexHomeFromEnvironment();
    // The Codex folder: CODEX_HOME when set and not empty, else home/.codex.
    static std::string codexFolder(std::string_view home, const std::optional<std::string>& codexHome);

    Source source() const;
    const std::string& root() const;

    // Reads what is new in the logs and drops records older than the horizon.
    void update(Date now);
    // update(now), then every record held. The keys of the returned records
    // are the digests the scanner keeps ("k:" and 32 hex digits).
    std::vector<AIUsageEntry> scan(Date now);
    // The records held, as day records of `calendar`; the same as
    // AIUsageAnalyzer::days of scan()'s result, without building it.
    AIUsageDays days(const Calendar& calendar) const;
    std::size_t recordCount() const;

    struct Statistics {
        bool listedAll = false;        // every folder was listed, not only the changes
        std::uint64_t filesListed = 0; // files looked at
        std::uint64_t filesOpened = 0;
        std::uint64_t bytesRead = 0;
        std::uint64_t linesRead = 0;
    };
    // What the last update did.
    const Statistics& lastUpdate() const;

    void setLineCap(std::size_t bytes); // tests

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace QuorvelKit
