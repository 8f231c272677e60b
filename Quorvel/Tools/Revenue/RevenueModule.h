#pragma once
// The Revenue tool's record: its Home card, the sales ticker started at
// launch, the Google sign-in's redirect intake and the closed notch's
// revenue figure. (Its own panel view comes later; until then the panel
// shows the tool's placeholder.)
#include "Quorvel/Shell/ToolApi/ToolModule.h"

namespace Quorvel {

class SalesModel;
class SalesTicker;
class UserDefaults;

ToolModule revenueModule(SalesModel& model, SalesTicker& ticker, UserDefaults& defaults);
// The application's ticker over the shared model.
SalesTicker& sharedSalesTicker();

} // namespace Quorvel
