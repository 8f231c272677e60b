#pragma once
// Small helpers shared by the revenue tests: fixtures and dates.
#include <fstream>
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

} // namespace RevenueFixtures
