#include "QuorvelKit/Agents/AgentHooks.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace QuorvelKit {

namespace {

// Tab and the space separators (category Zs); line breaks do not count.
bool isBlank(UChar32 c) {
    return c == '\t' || (c >= 0 && u_charType(c) == U_SPACE_SEPARATOR);
}

bool beginsWithBrace(std::string_view word) {
    int32_t i = 0;
    const auto length = static_cast<int32_t>(std::min<std::size_t>(word.size(), INT32_MAX));
    while (i < length) {
        UChar32 c;
        U8_NEXT(word.data(), i, length, c);
        if (isBlank(c)) continue;
        return c == '{';
    }
    return false;
}

} // namespace

AgentHooks::HookArguments AgentHooks::parseHookArguments(std::span<const std::string> words) {
    HookArguments result;
    if (!words.empty()) result.agent = words[0];
    if (words.size() > 1) result.event = words[1];
    auto rest = words.size() > 2 ? words.subspan(2) : std::span<const std::string>{};
    if (!rest.empty() && beginsWithBrace(rest.back())) {
        result.json = rest.back();
        rest = rest.first(rest.size() - 1);
    }
    auto flag = std::find(rest.begin(), rest.end(), chainFlag);
    if (flag != rest.end()) result.chain.assign(flag + 1, rest.end());
    return result;
}

} // namespace QuorvelKit
