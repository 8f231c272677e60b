#include "tests/support/SettingsResetGuard.h"
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Foundation/KeyboardFocus.h"
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Shell/SettingsRoute.h"
#include "Quorvel/Shell/ToolApi/ClosedEarFeeds.h"
#include "Quorvel/Shell/ToolApi/ToolModule.h"

namespace Quorvel::Testing {

void SettingsResetGuard::OnTestStart(const ::testing::TestInfo&) {
    ToolRegistry::shared().reset();
    ClosedEarFeeds& feeds = ClosedEarFeeds::shared();
    feeds.revenueFigure = {};
    feeds.limitGlance = {};
    feeds.chooseLimitProvider = {};
    SettingsRoute::setOpener({});
    KeyboardFocus::setHandler({});
    AppSettings::shared().resetToDefaults();
    AnimationDriver::shared().setReduceMotion(false);
}

} // namespace Quorvel::Testing
