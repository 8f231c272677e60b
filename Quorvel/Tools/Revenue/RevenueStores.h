#pragma once
// The revenue stores of a run, made once where the application is put
// together and handed to the Revenue tool, its Home card, the settings
// window's Revenue page and the voice skills. The refused Stripe
// permissions and the Google access token live only in memory; the payment
// details are cached in the support folder.
#include <memory>

namespace Quorvel {

class GoogleSignIn;
class SalesDetailStore;
class SalesModel;
class SalesPermissions;
class SalesTicker;
class UserDefaults;
class VisitorsModel;
namespace GoogleAPI {
class TokenCache;
}

class RevenueStores {
public:
    // Over the keyring, the provider clients and Google's APIs; the payment
    // details in the support folder.
    explicit RevenueStores(UserDefaults& defaults);
    ~RevenueStores();
    RevenueStores(const RevenueStores&) = delete;
    RevenueStores& operator=(const RevenueStores&) = delete;

    SalesModel& sales() { return *sales_; }
    // Keeps the sales fresh while a provider is connected.
    SalesTicker& ticker() { return *ticker_; }
    GoogleSignIn& googleSignIn() { return *signIn_; }
    // Made the first time it is asked for: making it reads the keyring,
    // which a launch should not wait on.
    VisitorsModel& visitors();

private:
    UserDefaults& defaults_;
    std::unique_ptr<SalesPermissions> permissions_;
    std::unique_ptr<GoogleAPI::TokenCache> tokens_;
    std::unique_ptr<SalesDetailStore> details_;
    std::unique_ptr<SalesModel> sales_;
    std::unique_ptr<SalesTicker> ticker_;
    std::unique_ptr<GoogleSignIn> signIn_;
    std::unique_ptr<VisitorsModel> visitors_;
};

} // namespace Quorvel
