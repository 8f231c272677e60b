#pragma once
// The Quick Note's text rules: adding one line at the end of the note and
// the counts its footer shows.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace QuorvelKit {

struct QuickNoteText {
    // The note with `line` added as its last line: the line trimmed of
    // white space and line breaks at both ends, a line feed before it when
    // the note does not end with one, and one after it. None when nothing
    // is left to add.
    static std::optional<std::string> appended(std::string_view note, std::string_view line);

    struct Counts {
        std::size_t words = 0;      // runs of characters that are not white space
        std::size_t characters = 0; // user-perceived characters
        std::size_t lines = 0;      // 0 for the empty note, else line feeds + 1
        friend bool operator==(const Counts&, const Counts&) = default;
    };
    static Counts counts(std::string_view text);

    // "word"/"words", "character"/"characters", "line"/"lines".
    static std::string_view unit(std::size_t count, std::string_view one, std::string_view many) {
        return count == 1 ? one : many;
    }
};

} // namespace QuorvelKit
