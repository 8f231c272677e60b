#include "Quorvel/Features/SettingsWindow/RevenueAlertsLink.h"
