#include "QuorvelKit/Base/UnicodeText.h"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>
#include <unicode/utext.h>

namespace QuorvelKit::UnicodeText {

namespace {

// Decodes the code point at `i` and moves `i` past it.
char32_t next(std::string_view text, std::size_t& i) {
    UChar32 c = 0;
    int32_t at = int32_t(i);
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), at, int32_t(text.size()), c);
    i = std::size_t(at);
    return c < 0 ? U'\uFFFD' : char32_t(c);
}

// The code point that ends just before `end`, and where it starts.
char32_t previous(std::string_view text, std::size_t& end) {
    UChar32 c = 0;
    int32_t at = int32_t(end);
    U8_PREV(reinterpret_cast<const uint8_t*>(text.data()), 0, at, c);
    end = std::size_t(at);
    return c < 0 ? U'\uFFFD' : char32_t(c);
}

template <class Pred> std::string_view trimWith(std::string_view text, Pred drop) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t after = start;
        if (!drop(next(text, after))) break;
        start = after;
    }
    std::size_t end = text.size();
    while (end > start) {
        std::size_t before = end;
        if (!drop(previous(text, before))) break;
        end = before;
    }
    return text.substr(start, end - start);
}

} // namespace

bool isLineBreak(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isWhitespace(char32_t c) {
    return u_isUWhiteSpace(UChar32(c));
}

std::string_view trimmed(std::string_view text) {
    return trimWith(text, [](char32_t c) { return isWhitespace(c); });
}

std::string_view trimmedSpaces(std::string_view text) {
    return trimWith(text, [](char32_t c) { return isWhitespace(c) && !isLineBreak(c); });
}

std::string_view trimmedSpacesAndTabs(std::string_view text) {
    return trimWith(text, [](char32_t c) { return c == U' ' || c == U'\t'; });
}

bool containsLineBreak(std::string_view text) {
    for (std::size_t i = 0; i < text.size();)
        if (isLineBreak(next(text, i))) return true;
    return false;
}

bool containsWhitespace(std::string_view text) {
    for (std::size_t i = 0; i < text.size();)
        if (isWhitespace(next(text, i))) return true;
    return false;
}

namespace {

// Calls `each(offset)` for every grapheme boundary after the start; stops
// when it returns false.
template <class Each> void graphemeBoundaries(std::string_view text, Each each) {
    UErrorCode status = U_ZERO_ERROR;
    UText* ut = utext_openUTF8(nullptr, text.data(), int64_t(text.size()), &status);
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !it) {
        utext_close(ut);
        return;
    }
    it->setText(ut, status);
    for (int32_t b = it->next(); b != icu::BreakIterator::DONE; b = it->next())
        if (!each(std::size_t(b))) break;
    utext_close(ut);
}

bool isAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

} // namespace

std::size_t characterCount(std::string_view text) {
    if (text.empty()) return 0;
    if (isAscii(text)) {
        // CR LF is one character.
        std::size_t n = text.size();
        for (std::size_t i = 0; i + 1 < text.size(); ++i)
            if (text[i] == '\r' && text[i + 1] == '\n') --n;
        return n;
    }
    std::size_t n = 0;
    graphemeBoundaries(text, [&](std::size_t) {
        ++n;
        return true;
    });
    return n;
}

std::string_view prefixCharacters(std::string_view text, std::size_t count) {
    if (count == 0) return {};
    // ASCII has a character boundary between any two bytes but CR LF, and
    // the boundary after the last one counted holds unless a mark that
    // joins it follows (never ASCII). A list's titles are cut this way many
    // at a time; any other byte on the way hands the text to the full rules.
    {
        std::size_t n = 0, i = 0;
        while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) {
            i += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
            if (++n == count) {
                if (i == text.size() || static_cast<unsigned char>(text[i]) < 0x80) return text.substr(0, i);
                break;
            }
        }
        if (i == text.size()) return text;
    }
    std::size_t end = text.size();
    std::size_t n = 0;
    graphemeBoundaries(text, [&](std::size_t b) {
        if (++n == count) {
            end = b;
            return false;
        }
        return true;
    });
    return text.substr(0, end);
}

std::string_view prefixBytes(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t end = bytes;
    // Step back over continuation bytes to the start of the cut sequence.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

std::string folded(std::string_view text) {
    if (isAscii(text)) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        return out;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString source =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    icu::UnicodeString decomposed = U_SUCCESS(status) ? nfd->normalize(source, status) : source;
    if (U_FAILURE(status)) decomposed = source;
    icu::UnicodeString stripped;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) stripped.append(c);
        i += U16_LENGTH(c);
    }
    stripped.foldCase();
    std::string out;
    stripped.toUTF8String(out);
    return out;
}

} // namespace QuorvelKit::UnicodeText
