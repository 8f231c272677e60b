#pragma once
// Puts back everything process-wide before each application test: the
// settings route, the keyboard-focus handler, the look in force, the
// motion switch and whether the keyboard is in use (focus rings). Settings are no longer among them: each test makes its own.
// Installed once by the tests' main.
#include <gtest/gtest.h>

namespace Quorvel::Testing {

class SettingsResetGuard : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override;
};

} // namespace Quorvel::Testing
