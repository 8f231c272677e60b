#pragma once
// "now", "2 minutes ago", "yesterday": how long ago an entry was copied, in
// words, in a locale (ICU's relative formatter with named presentation).
#include "QuorvelKit/Base/Calendar.h"

#include <string>
#include <string_view>

namespace QuorvelKit {

struct ClipRelativeTime {
    static std::string text(Date date, Date now, std::string_view localeId = "en_US");
    // Seconds from `now` until text(date, …) next reads differently: to the
    // next whole second while under a minute old, then the next minute,
    // hour or day. Always more than 0.
    static double untilChange(Date date, Date now);
};

} // namespace QuorvelKit
