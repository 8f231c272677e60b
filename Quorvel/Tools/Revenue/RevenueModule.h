#pragma once
// The Revenue tool's record: its panel view, its Home card, the sales
// ticker started at launch, the Google sign-in's redirect intake and the
// closed notch's revenue figure.
#include "Quorvel/Shell/ToolApi/ToolModule.h"

namespace Quorvel {

class SalesModel;
class SalesTicker;
class UrlIntake;
class UserDefaults;

// `urls` brings the sign-in redirect back from the browser.
ToolModule revenueModule(SalesModel& model, SalesTicker& ticker, UserDefaults& defaults, UrlIntake& urls);
// The application's ticker over the shared model.
SalesTicker& sharedSalesTicker();

} // namespace Quorvel
