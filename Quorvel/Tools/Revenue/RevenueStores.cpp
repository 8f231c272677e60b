#include "Quorvel/Tools/Revenue/RevenueStores.h"

#include "Quorvel/Tools/Revenue/GoogleAPI.h"
#include "Quorvel/Tools/Revenue/GoogleSignIn.h"
#include "Quorvel/Tools/Revenue/SalesDetailStore.h"
#include "Quorvel/Tools/Revenue/SalesModel.h"
#include "Quorvel/Tools/Revenue/SalesPermissions.h"
#include "Quorvel/Tools/Revenue/SalesTicker.h"
#include "Quorvel/Tools/Revenue/VisitorsModel.h"

namespace Quorvel {

RevenueStores::RevenueStores(UserDefaults& defaults)
    : defaults_(defaults), permissions_(std::make_unique<SalesPermissions>()),
      tokens_(std::make_unique<GoogleAPI::TokenCache>()) {
    details_ =
        std::make_unique<SalesDetailStore>(SalesDetailStore::defaultPath(), SalesDetailStore::apiFetchers());
    sales_ = std::make_unique<SalesModel>(defaults, *permissions_,
                                          SalesModel::apiServices(*permissions_, *details_));
    ticker_ = std::make_unique<SalesTicker>(*sales_, defaults);
    signIn_ = std::make_unique<GoogleSignIn>(*tokens_);
}

VisitorsModel& RevenueStores::visitors() {
    if (!visitors_)
        visitors_ = std::make_unique<VisitorsModel>(defaults_, VisitorsModel::googleServices(*tokens_));
    return *visitors_;
}

// Members go in reverse order: the ticker before the model it follows, the
// model before the permissions and details its services point at.
RevenueStores::~RevenueStores() = default;

} // namespace Quorvel
