// Claude Code log lines: the fast reading (straight from the bytes, and the
// scanner's way) against the full decoding, on every line that is JSON;
// on any other bytes, no crash.
#include "QuorvelKit/AIUsage/AIUsageParser.h"
#include "QuorvelKit/Base/JsonReader.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <string_view>

using namespace QuorvelKit;
using Reading = AIUsageReading;

namespace {

std::optional<AIUsageEntry> owned(const std::optional<AIUsageRecordView>& view) {
    if (!view) return std::nullopt;
    return view->entry();
}

std::vector<AIUsageEntry> owned(const std::vector<AIUsageRecordView>& views) {
    std::vector<AIUsageEntry> out;
    for (const auto& v : views)
        out.push_back(v.entry());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const bool json = JsonReader::parse(line).has_value();

    const auto fullReply = AIUsageParser::claude(line, Reading::full);
    const auto fastReply = AIUsageParser::claude(line, Reading::fast);
    const auto fullTools = AIUsageParser::claudeTools(line, Reading::full);
    const auto fastTools = AIUsageParser::claudeTools(line, Reading::fast);
    const auto fullPrompt = AIUsageParser::claudePrompt(line, Reading::full);
    const auto fastPrompt = AIUsageParser::claudePrompt(line, Reading::fast);
    (void)AIUsageParser::claudeFastReading(line);

    // The scanner's way: one reading of the line for the reply, its tools
    // and whether a prompt may stand there.
    AIUsageLineReader reader;
    std::optional<AIUsageEntry> scannedReply;
    std::vector<AIUsageEntry> scannedTools;
    bool mayBePrompt = true;
    if (AIUsageParser::mightBeClaudeUsage(line)) {
        scannedReply = owned(reader.claudeAssistantReply(line));
        if (reader.scannedLineHasToolUse()) {
            std::vector<AIUsageRecordView> views;
            reader.claudeToolsOfScannedLine(line, views);
            scannedTools = owned(views);
        }
        mayBePrompt = !reader.scannedLineIsAssistant(line);
    }
    if (!json) return 0;
    FUZZ_CHECK(fastReply == fullReply);
    FUZZ_CHECK(fastTools == fullTools);
    FUZZ_CHECK(fastPrompt == fullPrompt);
    if (AIUsageParser::mightBeClaudeUsage(line)) {
        FUZZ_CHECK(scannedReply == fullReply);
        if (!fullTools.empty()) FUZZ_CHECK(scannedTools == fullTools);
        if (fullPrompt) FUZZ_CHECK(mayBePrompt);
    }
    return 0;
}
