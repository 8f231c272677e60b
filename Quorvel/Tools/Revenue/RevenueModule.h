#pragma once
// The Revenue tool's record: its panel view, its Home card, the sales
// ticker started at launch, the Google sign-in's redirect intake and the
// closed notch's revenue figure.
#include "Quorvel/Shell/ToolApi/ToolModule.h"

#include <functional>

namespace Quorvel {

class GoogleSignIn;
class SalesModel;
class SalesTicker;
class UrlIntake;
class UserDefaults;
class VisitorsModel;

// `visitors` is asked for when the tool's view is made (making the store
// reads the keyring); `urls` brings the sign-in redirect back from the browser; `openSettings`
// shows the settings window at the Revenue page (the tool's "connect a
// provider" path); it is handed in by whoever owns that window.
ToolModule revenueModule(SalesModel& model, SalesTicker& ticker, std::function<VisitorsModel&()> visitors,
                         GoogleSignIn& signIn, UserDefaults& defaults, UrlIntake& urls,
                         std::function<void()> openSettings);

} // namespace Quorvel
