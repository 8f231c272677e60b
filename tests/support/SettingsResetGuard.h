#pragma once
// Puts back everything process-wide before each application test: the tool
// registry, the ear feeds, the settings route, the user's settings and the
// motion switch. Installed once by the tests' main.
#include <gtest/gtest.h>

namespace Quorvel::Testing {

class SettingsResetGuard : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override;
};

} // namespace Quorvel::Testing
