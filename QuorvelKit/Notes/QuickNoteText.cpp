/*
 * Appends a trimmed line to a note and counts a note's words, characters and lines, without
 * changing its input or keeping state.
 */
#include "QuorvelKit/Notes/QuickNoteText.h"
#include "QuorvelKit/Base/UnicodeText.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace QuorvelKit {

std::optional<std::string> QuickNoteText::appended(std::string_view note, std::string_view line) {
    const std::string_view t = UnicodeText::trimmed(line);
    if (t.empty()) return std::nullopt;
    std::string out(note);
    if (!out.empty() && out.back() != '\n') out += '\n';
    out += t;
    out += '\n';
    return out;
}

QuickNoteText::Counts QuickNoteText::counts(std::string_view text) {
    Counts c;
    if (text.empty()) return c;
    c.characters = UnicodeText::characterCount(text);
    std::size_t feeds = 0;
    bool inWord = false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = int32_t(text.size());
    for (int32_t i = 0; i < length;) {
        const int32_t at = i;
        UChar32 cp = 0;
        U8_NEXT(bytes, i, length, cp);
        // U8_NEXT gives a negative value for malformed UTF-8; treated as U+FFFD, those bytes count
        // as part of a word.
        if (cp < 0) cp = 0xFFFD;
        // A line feed right after a carriage return is not counted: "a\nb" has 2 lines, "a\r\nb"
        // has 1.
        if (cp == '\n' && !(at > 0 && text[std::size_t(at) - 1] == '\r')) ++feeds;
        const int8_t type = u_charType(cp);
        // A combining mark belongs to the character before it.
        if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK) continue;
        if (UnicodeText::isWhitespace(char32_t(cp))) {
            inWord = false;
        } else if (!inWord) {
            // Only the step into a word counts, so "a  b" gives 2.
            inWord = true;
            ++c.words;
        }
    }
    c.lines = feeds + 1;
    return c;
}

} // namespace QuorvelKit
