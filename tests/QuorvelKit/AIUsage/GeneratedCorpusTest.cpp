// The benchmark's corpus generator writes realistic logs with the per-day
// figures they must give; the scanner's day records must match them.
#include "bench/LogCorpus.h"

#include "QuorvelKit/AIUsage/AIUsageAnalyzer.h"
#include "QuorvelKit/AIUsage/AIUsageScanner.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace QuorvelKit;

namespace {

// Reshapes the scanner's day records into the generator's own type, in the order tokens, replies,
// prompts, tools, so one map comparison covers both the set of days and the figures of each.
std::map<std::string, QuorvelBench::DayTruth> asTruth(const AIUsageDays& days) {
    std::map<std::string, QuorvelBench::DayTruth> out;
    for (const auto& [key, d] : days)
        out[key] = {d.tokens, d.replies, d.prompts, d.tools};
    return out;
}

void checkCorpus(bool identicalDuplicates) {
    char tmpl[] = "/tmp/quorvel-corpus-XXXXXX";
    // mkdtemp fills in the X's in place, so tmpl has to be a writable array. Both scanners get
    // this folder as their home.
    const std::string home = mkdtemp(tmpl);
    QuorvelBench::CorpusOptions options;
    options.targetBytes = 3 << 20;
    options.projects = 20;
    options.sessionScale = 100'000;
    options.seed = identicalDuplicates ? 11 : 12;
    options.identicalDuplicates = identicalDuplicates;
    const auto truth = QuorvelBench::generateCorpus(home, options);
    // Without files on both sides the comparisons below could hold between empty maps and prove
    // nothing.
    ASSERT_GT(truth.claudeFiles, 3u);
    ASSERT_GT(truth.codexFiles, 0u);

    // One day, 86400 seconds, after the corpus's lastMillis, so now lies past it.
    const Date now = Date::fromUnix(static_cast<double>(truth.lastMillis / 1000 + 86400));
    const Calendar utc("UTC");
    AIUsageScanner claude(AIUsageScanner::Source::claude, home);
    AIUsageScanner codex(AIUsageScanner::Source::codex, home);
    claude.update(now);
    codex.update(now);
    EXPECT_EQ(asTruth(claude.days(utc)), truth.claude);
    EXPECT_EQ(asTruth(codex.days(utc)), truth.codex);
    // The compact path and the records path agree.
    EXPECT_EQ(claude.days(utc), AIUsageAnalyzer::days(claude.scan(now), utc));
    std::filesystem::remove_all(home);
}

} // namespace

namespace QuorvelBench {
// GoogleTest finds PrintTo by argument-dependent lookup, so it must sit in DayTruth's namespace.
void PrintTo(const DayTruth& d, std::ostream* os) {
    *os << "{tokens " << d.tokens << ", replies " << d.replies << ", prompts " << d.prompts << ", tools "
        << d.tools << "}";
}
} // namespace QuorvelBench

TEST(GeneratedCorpus, ScannerDaysMatchTheGroundTruth) {
    checkCorpus(true);
}

TEST(GeneratedCorpus, GrowingStreamedUsageCountsTheLastLine) {
    checkCorpus(false);
}
