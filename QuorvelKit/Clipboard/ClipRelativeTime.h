#pragma once
// "now", "2 minutes ago", "yesterday": how long ago an entry was copied, in
// words, in a locale (ICU's relative formatter with named presentation).
#include "QuorvelKit/Base/Calendar.h"

#include <string>
#include <string_view>

namespace QuorvelKit {

struct ClipRelativeTime {
    static std::string text(Date date, Date now, std::string_view localeId = "en_US");
};

} // namespace QuorvelKit
