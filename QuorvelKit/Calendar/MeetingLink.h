#pragma once
// Finds the video-call link of a calendar event and names its service.
// Only http and https links of the known meeting hosts count; a host is
// recognised exactly or as a subdomain, never by a substring.
#include "QuorvelKit/Base/Calendar.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QuorvelKit {

struct MeetingLink {
    // The first call link of the first text that holds one, in order (the
    // event's URL, then its location, then its notes). A link ends at white
    // space, an angle bracket, a quote or ")"; trailing ".,;" are dropped.
    static std::optional<std::string> find(const std::vector<std::optional<std::string>>& texts);
    // "Zoom", "Meet", "Teams", "Webex", "Whereby", "FaceTime" or "Call".
    static std::string service(std::string_view url);
    // From `lead` seconds before the start until (not including) the end.
    static bool isJoinTime(Date start, Date end, Date now, double lead);
    static constexpr double kJoinLead = 600;

    // The lower-cased host of an http(s) URL; empty for anything else.
    static std::string host(std::string_view url);
};

} // namespace QuorvelKit
