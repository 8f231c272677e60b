#pragma once
// Timed lyrics and their reader for the LRC text format: "[mm:ss.xx]words"
// lines, several stamps before one text, an "[offset:±ms]" line that moves
// every later line, and "<mm:ss.xx>" word stamps that are dropped. The
// reader never fails: what it cannot read it skips.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QuorvelKit {

struct LyricLine {
    double time = 0;  // seconds from the start of the song, never negative
    std::string text; // may be empty (an instrumental gap)
    bool operator==(const LyricLine&) const = default;
};

struct SyncedLyrics {
    std::vector<LyricLine> lines; // ascending by time; equal times keep their order

    SyncedLyrics() = default;
    explicit SyncedLyrics(std::vector<LyricLine> lines); // sorts, stable

    // No line with words (also true without lines).
    bool isEmpty() const;
    // The line current at `t`: the last whose time is ≤ t; none before the
    // first line or for a time that is not a number.
    std::optional<int> index(double t) const;
    // The first line start strictly after `t`.
    std::optional<double> nextChange(double t) const;
    // How long line `i` stays current: up to the next line, else 10 s but
    // not past `songEnd`; at least 0.1 s; 0 for an index out of range.
    double duration(int i, double songEnd) const;

    bool operator==(const SyncedLyrics&) const = default;
};

struct LRC {
    static SyncedLyrics parse(std::string_view text);

    struct Candidate {
        double duration = 0;
        std::optional<std::string> synced;
    };
    // The synced text of the search result closest in length to the song,
    // within 4 s when the song's length is known; the first wins a tie.
    static std::optional<std::string> bestMatch(const std::vector<Candidate>& candidates,
                                                double songDuration);

    // The title without edition and feature notes ("Song (Remastered)",
    // "Song - Mono Version" → "Song"), for searching.
    static std::string searchTitle(std::string_view title);

    // Word stamps removed, white-space runs made one space, trimmed.
    static std::string cleanText(std::string_view text);
};

} // namespace QuorvelKit
