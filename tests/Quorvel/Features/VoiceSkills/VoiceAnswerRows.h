#pragma once
// A spoken answer's card rows as comparable lines.
#include "Quorvel/Features/Voice/VoiceAnswer.h"

#include <QString>

#include <vector>

namespace VoiceSkillsTest {

// One "symbol | title | subtitle | value" line a row, "-" where a part is missing.
inline std::vector<QString> rowTexts(const Quorvel::VoiceAnswer& a) {
    std::vector<QString> out;
    if (const auto* rows = a.card.rowList())
        for (const auto& r : *rows)
            out.push_back(r.symbol.value_or("-") + " | " + r.title + " | " + r.subtitle.value_or("-") +
                          " | " + r.value.value_or("-"));
    return out;
}

} // namespace VoiceSkillsTest
