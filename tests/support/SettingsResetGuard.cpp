#include "tests/support/SettingsResetGuard.h"
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Foundation/KeyboardFocus.h"
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Shell/SettingsRoute.h"

namespace Quorvel::Testing {

void SettingsResetGuard::OnTestStart(const ::testing::TestInfo&) {
    SettingsRoute::setOpener({});
    KeyboardFocus::setHandler({});
    AppSettings::shared().resetToDefaults();
    AnimationDriver::shared().setReduceMotion(false);
}

} // namespace Quorvel::Testing
