#pragma once
// Small helpers shared by the revenue tests: fixtures and dates.
#include "QuorvelKit/Revenue/SalesParsers.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"

namespace RevenueFixtures {

inline std::string read(const std::string& name) {
    const std::string path = std::string(QUORVEL_FIXTURES) + "/revenue/" + name;
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << name;
    return TestFiles::readText(path);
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

// A sale in US cents.
inline QuorvelKit::SalesEntry usd(QuorvelKit::Date date, std::int64_t amount, bool paid = true) {
    return {date, "USD", amount, paid};
}

} // namespace RevenueFixtures
