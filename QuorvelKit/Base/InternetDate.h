#pragma once
// ISO 8601 internet date-times as services write them:
// "2025-03-09T14:05:00Z", "2025-03-09T14:05:00.123+01:00".
#include <optional>
#include <string_view>

#include "QuorvelKit/Base/Calendar.h"

namespace QuorvelKit {

struct InternetDate {
    // How the zone offset after the time is written; "Z" is always accepted.
    enum class Offset { withColon, withoutColon };
    enum class Fraction { required, forbidden, optional };

    // Full date with dashes, the letter T, the time with colons (seconds
    // included), then the zone. Fields are range-checked (no 30 February, no
    // second 60); none for anything else.
    static std::optional<Date> parse(std::string_view text, Fraction fraction = Fraction::optional,
                                     Offset offset = Offset::withColon);
};

} // namespace QuorvelKit
