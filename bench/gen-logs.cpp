// Writes a deterministic corpus of Claude Code and Codex logs under a folder
// that stands for a home folder, with the ground truth of its per-day figures.
//
//   gen-logs HOME --bytes N [--seed S] [--projects P] [--codex-share X] [--growing]
//   gen-logs --append-chunk FILE --bytes N [--seed S]
//
// HOME/truth.json gets {"now": unix seconds after the last line, "claude":
// {day: {tokens, replies, prompts, tools}}, "codex": {...}, "bytes": ...}.
// --append-chunk writes the lines of one more Claude Code session to FILE,
// for appending to a log of the corpus (the incremental scan benchmark).
#include "bench/LogCorpus.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace {

int usage() {
    std::cerr << "usage: gen-logs HOME --bytes N [--seed S] [--projects P] [--codex-share X] [--growing]\n"
                 "       gen-logs --append-chunk FILE --bytes N [--seed S]\n";
    return 2;
}

bool number(const char* text, std::uint64_t& out) {
    const char* end = text + std::strlen(text);
    std::uint64_t v = 0;
    auto res = std::from_chars(text, end, v);
    if (res.ec != std::errc()) return false;
    std::uint64_t scale = 1;
    if (res.ptr != end) {
        const std::string_view suffix(res.ptr);
        if (suffix == "K" || suffix == "k")
            scale = 1ull << 10;
        else if (suffix == "M")
            scale = 1ull << 20;
        else if (suffix == "G")
            scale = 1ull << 30;
        else
            return false;
    }
    out = v * scale;
    return true;
}

nlohmann::json days(const std::map<std::string, QuorvelBench::DayTruth>& days) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, d] : days)
        out[key] = {{"tokens", d.tokens}, {"replies", d.replies}, {"prompts", d.prompts}, {"tools", d.tools}};
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QuorvelBench::CorpusOptions options;
    std::string home, chunk;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        std::uint64_t n = 0;
        if (arg == "--bytes") {
            const char* v = value();
            if (!v || !number(v, n)) return usage();
            options.targetBytes = n;
        } else if (arg == "--seed") {
            const char* v = value();
            if (!v || !number(v, n)) return usage();
            options.seed = n;
        } else if (arg == "--projects") {
            const char* v = value();
            if (!v || !number(v, n) || n == 0 || n > 100000) return usage();
            options.projects = static_cast<int>(n);
        } else if (arg == "--codex-share") {
            const char* v = value();
            if (!v) return usage();
            double share = 0;
            const auto res = std::from_chars(v, v + std::strlen(v), share);
            if (res.ec != std::errc() || share < 0 || share > 1) return usage();
            options.codexShare = share;
        } else if (arg == "--growing") {
            options.identicalDuplicates = false;
        } else if (arg == "--append-chunk") {
            const char* v = value();
            if (!v) return usage();
            chunk = v;
        } else if (home.empty() && !arg.starts_with("--")) {
            home = std::string(arg);
        } else {
            return usage();
        }
    }
    if (!chunk.empty()) {
        // One session's lines, written in a scratch home and moved to FILE.
        const auto scratch = std::filesystem::path(chunk).concat(".home");
        std::filesystem::remove_all(scratch);
        QuorvelBench::CorpusTruth truth;
        QuorvelBench::Rng rng(options.seed + 7777);
        const std::int64_t start = (options.endDay - 1) * 86400000LL;
        QuorvelBench::detail::writeClaudeSession(scratch.string(), "/home/dev/code/appended", rng, start,
                                                 options.targetBytes, options, truth);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch)) {
            if (entry.is_regular_file()) {
                std::filesystem::rename(entry.path(), chunk);
                break;
            }
        }
        std::filesystem::remove_all(scratch);
        std::cout << nlohmann::json{{"claude", days(truth.claude)}}.dump() << "\n";
        return 0;
    }
    if (home.empty()) return usage();
    const auto truth = QuorvelBench::generateCorpus(home, options);
    nlohmann::json out;
    out["now"] = truth.lastMillis / 1000 + 86400;
    out["claude"] = days(truth.claude);
    out["codex"] = days(truth.codex);
    out["bytes"] = {{"claude", truth.claudeBytes}, {"codex", truth.codexBytes}};
    out["files"] = {{"claude", truth.claudeFiles}, {"codex", truth.codexFiles}};
    std::ofstream(std::filesystem::path(home) / "truth.json") << out.dump(1) << "\n";
    std::cout << "wrote " << (truth.claudeBytes + truth.codexBytes) << " bytes in "
              << (truth.claudeFiles + truth.codexFiles) << " files under " << home << "\n";
    return 0;
}
