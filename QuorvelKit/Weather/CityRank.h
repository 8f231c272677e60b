#pragma once
// How large a place is, for ordering cities that share a name. The offline
// city database holds no population, so "larger" is read from what is known
// without one, in this order:
//   0  the capital of its country;
//   1  the city its own time zone is named after: the time zone database
//      names each zone after the most populous city of its region
//      (Europe/London, Australia/Sydney), so such a city is its region's
//      largest;
//   2  the capital of its state, province or territory, in the federations
//      whose namesakes crowd the database (United States, Canada, Australia);
//   3  the more populous of namesakes that none of the above tells apart
//      (Portland, Oregon over Portland, Maine), from census figures;
//   4  anything else, which keeps the database's order.
// Names are the database's English names, spelled as it spells them.
#include <string_view>

namespace QuorvelKit {

struct CityRank {
    static int size(std::string_view countryCode, std::string_view region, std::string_view englishName,
                    std::string_view timeZoneId);
};

} // namespace QuorvelKit
