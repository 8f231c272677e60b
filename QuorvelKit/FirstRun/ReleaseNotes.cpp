/*
 * Holds the shipped release notes and decides which of them a launch shows. toShow() filters the
 * notes it is given with compare(), which splits both versions into numbers through fields() and
 * fieldValue() and compares them position by position. Malformed version text never raises an
 * error: a field that cannot be read becomes 0. The notes are built once and stay unchanged; the
 * results are copies.
 */
#include "QuorvelKit/FirstRun/ReleaseNotes.h"

#include <algorithm>
#include <limits>

namespace QuorvelKit {

std::vector<ReleaseNote::Change> ReleaseNote::changesOf(Kind kind) const {
    std::vector<Change> found;
    for (const Change& change : changes)
        if (change.kind == kind) found.push_back(change);
    return found;
}

std::string_view raw(ReleaseNote::Kind kind) {
    switch (kind) {
    case ReleaseNote::Kind::new_:
        return "new";
    case ReleaseNote::Kind::improved:
        return "improved";
    case ReleaseNote::Kind::fixed:
        return "fixed";
    case ReleaseNote::Kind::removed:
        return "removed";
    }
    return "new";
}

std::optional<ReleaseNote::Kind> releaseNoteKind(std::string_view text) {
    // Searches by way of raw(), so the texts are spelled in one place and a new kind needs only
    // its raw() case and an entry in kReleaseNoteKinds.
    for (ReleaseNote::Kind kind : kReleaseNoteKinds)
        if (raw(kind) == text) return kind;
    return std::nullopt;
}

const std::vector<ReleaseNote>& ReleaseNotes::all() {
    using K = ReleaseNote::Kind;
    static const std::vector<ReleaseNote> notes{
        {"1.0.2",
         "October 2026",
         {
             {K::new_,
              "A card drops out of the notch when Claude Code or Codex passes 80% or 95% of a plan limit, "
              "when the limit is reached and when it resets."},
             {K::new_, "The closed notch can show your AI plan limit next to the agent."},
             {K::new_,
              "Keep Awake stops your computer and its display from sleeping for 30 minutes, 1 hour, 2 hours "
              "or until you turn it off. It is in System and in the menu bar menu."},
             {K::new_,
              "Calendar events with a Zoom, Google Meet, Microsoft Teams, Webex, Whereby or FaceTime link "
              "get a Join button. It stands out from ten minutes before the start and also appears on Home."},
             {K::improved,
              "File Shelf takes images, links and text dragged in from a browser or another app, and can "
              "paste what's on the clipboard."},
         }},
        {"1.0.1",
         "October 2026",
         {
             {K::new_,
              "Revenue shows the month so far against your monthly goal, where the month is heading at the "
              "current pace, and how it compares with last month."},
             {K::new_,
              "Subscription businesses get a Subscriptions view with MRR, active subscribers, churn, plans "
              "and recent changes."},
             {K::new_, "Revenue lists your best-selling products and where your buyers are."},
             {K::new_, "A card drops out of the notch for every new sale, refund and dispute."},
             {K::new_, "AI Usage has been rebuilt: streak, today's tokens, plan limits, prompts, tool calls, "
                       "sessions, "
                       "top project and model, and a year of activity at a glance."},
             {K::new_, "You can choose what the closed notch shows: today's revenue, this month, goal "
                       "progress or MRR."},
             {K::improved, "Stripe, Dodo Payments, Claude and Codex now appear with their real logos."},
             {K::improved, "AI Usage keeps its history on your computer after Claude Code removes old logs."},
             // Terminals here are brought back through the window manager;
             // the pane that is selected is a tmux pane.
             {K::fixed,
              "Fixed an issue where clicking Open on a Claude Code or Codex card did not bring back the app "
              "the agent runs in. In tmux the right pane is selected."},
             {K::fixed,
              "Fixed an issue where Codex alerts could not be turned on when Codex already ran another "
              "notify program, such as Codex Computer Use."},
             {K::removed, "The Shortcuts tool has been removed. Your shortcuts stay where they are."},
         }},
    };
    return notes;
}

namespace {

// A whole decimal integer with an optional sign; anything else is 0.
std::int64_t fieldValue(std::string_view field) {
    bool negative = false;
    std::size_t i = 0;
    if (!field.empty() && (field[0] == '+' || field[0] == '-')) {
        negative = field[0] == '-';
        i = 1;
    }
    // Covers an empty field and a sign with no digits after it.
    if (i == field.size()) return 0;
    // Accumulated as a negative number so that the smallest value fits.
    std::int64_t value = 0;
    constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
    for (; i < field.size(); ++i) {
        const char c = field[i];
        if (c < '0' || c > '9') return 0;
        const int digit = c - '0';
        // Checks before multiplying, since signed overflow is undefined. The division rounds
        // towards zero, which makes the bound exact: after 922337203685477580 a digit 8 still fits
        // as the lowest value, while a digit 9 gives the bound -922337203685477579 and the field
        // counts as 0.
        if (value < (kLowest + digit) / 10) return 0;
        value = value * 10 - digit;
    }
    if (negative) return value;
    // The lowest value has no positive counterpart, so negating it would overflow:
    // "-9223372036854775808" is kept, the same digits without the minus count as 0.
    if (value == kLowest) return 0; // one beyond the largest
    return -value;
}

std::vector<std::int64_t> fields(std::string_view version) {
    std::vector<std::int64_t> values;
    std::size_t start = 0;
    // With <= a trailing dot or an empty text still gives one last, empty field, which is dropped
    // below. After the final field `start` is size + 1, which ends the loop before substr() could
    // be given a position out of range.
    while (start <= version.size()) {
        std::size_t dot = version.find('.', start);
        if (dot == std::string_view::npos) dot = version.size();
        const std::string_view field = version.substr(start, dot - start);
        // A dropped field moves the later ones up: "1..2" gives 1 and 2, the same as "1.2".
        if (!field.empty()) values.push_back(fieldValue(field));
        start = dot + 1;
    }
    return values;
}

} // namespace

// Compares numbers and not text, so "1.0.10" is newer than "1.0.9". The shorter version is padded
// with zeros up to the longer one's length, and the first difference decides.
int ReleaseNotes::compare(std::string_view a, std::string_view b) {
    const std::vector<std::int64_t> pa = fields(a);
    const std::vector<std::int64_t> pb = fields(b);
    const std::size_t n = std::max(pa.size(), pb.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t x = i < pa.size() ? pa[i] : 0;
        const std::int64_t y = i < pb.size() ? pb[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

std::vector<ReleaseNote> ReleaseNotes::toShow(std::string_view current,
                                              const std::optional<std::string>& lastSeen, bool onboarded,
                                              std::span<const ReleaseNote> notes) {
    std::vector<ReleaseNote> due;
    // With a recorded version, every note after it up to and including `current` is due: from
    // 1.0.0 to 1.0.2 that is 1.0.2 and 1.0.1. After a step back to an older version no note can
    // meet both conditions, so the result is empty.
    if (lastSeen) {
        if (*lastSeen == current) return due;
        for (const ReleaseNote& note : notes)
            if (compare(note.version, *lastSeen) > 0 && compare(note.version, current) <= 0)
                due.push_back(note);
        // The newest comes first whatever order the caller's notes have. Versions that compare
        // equal, such as "1.0" and "1.0.0", keep their order from `notes`.
        std::stable_sort(due.begin(), due.end(), [](const ReleaseNote& a, const ReleaseNote& b) {
            return compare(a.version, b.version) > 0;
        });
        return due;
    }
    // Without a recorded version, a user who has not finished onboarding gets no notes, and one
    // who has gets only the current version's, not the whole backlog. This match is on the exact
    // text, so "1.0" does not find a note for "1.0.0".
    if (!onboarded) return due;
    for (const ReleaseNote& note : notes)
        if (note.version == current) due.push_back(note);
    return due;
}

} // namespace QuorvelKit
