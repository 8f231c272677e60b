/*
 * Reads one raw line from a stream under a byte cap and leaves trimming and the validity check to
 * KeyText.
 */
#include "QuorvelKit/Voice/VoiceKeyLine.h"

#include "QuorvelKit/Base/KeyText.h"

#include <istream>

namespace QuorvelKit::VoiceKeyLine {

std::optional<std::string> read(std::istream& in, std::size_t maxBytes) {
    std::string line;
    for (;;) {
        const int c = in.get();
        if (c == std::char_traits<char>::eof() || c == '\n') break;
        // Tested after the line-end check, so exactly maxBytes bytes followed by a line break
        // still pass.
        if (line.size() == maxBytes) return std::nullopt;
        line.push_back(char(c));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::optional<std::string> key(std::string_view line) {
    return KeyText::key(line);
}

} // namespace QuorvelKit::VoiceKeyLine
