#pragma once
// Small helpers shared by the revenue tests: fixtures and dates.
#include "QuorvelKit/SalesParsers.h"

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace RevenueFixtures {

inline std::string read(const std::string& name) {
    std::ifstream in(std::string(QUORVEL_FIXTURES) + "/revenue/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The error a parser throws for a rejected reply; a test failure when it
// throws none.
inline QuorvelKit::SalesParseError parseError(const std::function<void()>& run) {
    try {
        run();
    } catch (const QuorvelKit::SalesParseError& e) {
        return e;
    }
    ADD_FAILURE() << "no SalesParseError thrown";
    return QuorvelKit::SalesParseError::apiError("<none>");
}

} // namespace RevenueFixtures
