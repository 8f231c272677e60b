#include "QuorvelKit/AILimitText.h"
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace QuorvelKit {

std::string AILimitText::duration(double seconds) {
    if (!std::isfinite(seconds) || seconds < 60) return "<1m";
    // Beyond a hundred thousand years nothing reads differently; the cap keeps
    // the conversion to an integer defined.
    constexpr double maxMinutes = 6e10;
    const auto m = static_cast<std::int64_t>(std::min(std::ceil(seconds / 60.0), maxMinutes));
    std::string text;
    auto add = [&text](std::int64_t number, char unit) {
        if (!text.empty()) text += ' ';
        text += std::to_string(number);
        text += unit;
    };
    if (m <= 59) {
        add(m, 'm');
    } else if (m <= 1439) {
        add(m / 60, 'h');
        if (m % 60) add(m % 60, 'm');
    } else {
        add(m / 1440, 'd');
        if ((m / 60) % 24) add((m / 60) % 24, 'h');
    }
    return text;
}

} // namespace QuorvelKit
