#include "tests/support/SettingsResetGuard.h"
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/FocusVisible.h"
#include "Quorvel/Foundation/KeyboardFocus.h"
#include "Quorvel/Shell/SettingsRoute.h"

namespace Quorvel::Testing {

void SettingsResetGuard::OnTestStart(const ::testing::TestInfo&) {
    SettingsRoute::setOpener({});
    KeyboardFocus::setHandler({});
    // The look in force is the one process-wide trace a test's settings
    // leave behind: back to the default look.
    Theme::setCurrent(QuorvelKit::ThemeStyle::neon);
    AnimationDriver::shared().setReduceMotion(false);
    // No test starts with the keyboard in use from the one before.
    FocusVisible::setOn(false);
}

} // namespace Quorvel::Testing
