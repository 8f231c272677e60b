#pragma once
// The release notes that ship with the application, the order of dotted
// version numbers and the rule that picks the notes due at a launch.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace QuorvelKit {

struct ReleaseNote {
    // Declaration order is the order of the sections in the window.
    enum class Kind : std::uint8_t { new_, improved, fixed, removed };

    struct Change {
        Kind kind = Kind::new_;
        std::string text;
        friend bool operator==(const Change&, const Change&) = default;
    };

    std::string version; // dotted, "1.0.2"
    std::string date;    // shown as written, never parsed
    std::vector<Change> changes;

    // The changes of one kind, in stored order (possibly none).
    std::vector<Change> changesOf(Kind kind) const;

    friend bool operator==(const ReleaseNote&, const ReleaseNote&) = default;
};

inline constexpr std::array<ReleaseNote::Kind, 4> kReleaseNoteKinds{
    ReleaseNote::Kind::new_, ReleaseNote::Kind::improved, ReleaseNote::Kind::fixed,
    ReleaseNote::Kind::removed};

// "new", "improved", "fixed", "removed".
std::string_view raw(ReleaseNote::Kind kind);
// Case-sensitive: "New" is no kind.
std::optional<ReleaseNote::Kind> releaseNoteKind(std::string_view raw);

struct ReleaseNotes {
    // The shipped notes, newest first; built once.
    static const std::vector<ReleaseNote>& all();

    // -1 when `a` is the older version, 0 when both name the same version,
    // 1 when `a` is newer. Fields between dots are whole decimal integers
    // with an optional sign; empty fields are dropped, anything else
    // (letters, blanks, numbers beyond 64 bits) counts as 0, and missing
    // trailing fields count as 0: "1.0" equals "1.0.0" and "1".
    static int compare(std::string_view a, std::string_view b);

    // The notes due at a launch of `current`, given the version recorded at
    // the previous launch and whether onboarding was ever finished.
    static std::vector<ReleaseNote> toShow(std::string_view current,
                                           const std::optional<std::string>& lastSeen, bool onboarded,
                                           std::span<const ReleaseNote> notes);
};

} // namespace QuorvelKit
