#pragma once
// A city search that finds nothing, for the weather store in tests.
#include "Quorvel/Platform/CityLookup.h"

#include <QString>

#include <vector>

namespace QuorvelTest {

// Finds no city for any name.
struct NoCities : Quorvel::CityLookup {
    std::vector<Quorvel::CityMatch> find(const QString&, int) override { return {}; }
};

} // namespace QuorvelTest
