#pragma once
// The client of the payment providers' web APIs: read-only GET requests
// with the user's key, paged one page after the other, every body handed to
// the reply parsers. No state of its own: the Stripe calls read and add to
// the refused permissions they are handed. Failures are SalesFetchError (the
// provider answered badly), TransportError (no answer) or CancelledError.
#include "Quorvel/Tools/Revenue/RevenueHttp.h"
#include "QuorvelKit/Revenue/RevenueProvider.h"
#include "QuorvelKit/Revenue/SalesIssue.h"
#include "QuorvelKit/Revenue/SalesParsers.h"
#include "QuorvelKit/Revenue/Subscriptions.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <map>
#include <string>
#include <vector>

namespace Quorvel {

class SalesDetailStore;
class SalesPermissions;

struct SalesFetch {
    QuorvelKit::CurrencyTotals totals;
    std::vector<QuorvelKit::SalesEntry> entries;
};

namespace SalesAPI {

inline constexpr int kTimeoutMs = 20'000;
inline constexpr int kPageSize = 100;
inline constexpr int kPageCap = 30;
inline constexpr int kSubscriptionPageCap = 10;
inline constexpr double kIssueWindow = 604'800;

// The API hosts (settings "sales.stripe.host" and "sales.dodo.host").
QUrl stripeHost();
QUrl dodoHost();

// One GET; 401/403 are badKey, other non-2xx an api error when the body
// carries Stripe's error shape, else http with the status.
QCoro::Task<QByteArray> get(QUrl url, QString key, CancelFlag cancel = {});

// `pageCap` is the number of pages read at most.
QCoro::Task<SalesFetch> stripeBalance(QString key, QuorvelKit::Date since, bool expand,
                                      CancelFlag cancel = {}, int pageCap = kPageCap);
// With the source expansion unless it was refused; a failure with it is
// retried once without and remembered.
QCoro::Task<SalesFetch> stripeSales(SalesPermissions& permissions, QString key, QuorvelKit::Date since,
                                    CancelFlag cancel = {}, int pageCap = kPageCap);
QCoro::Task<SalesFetch> dodoPayments(QString key, QuorvelKit::Date since, CancelFlag cancel = {},
                                     int pageCap = kPageCap);
// Today's totals since the start of the day of `now` in the user's calendar.
QCoro::Task<QuorvelKit::CurrencyTotals>
test(SalesPermissions& permissions, QuorvelKit::SalesProvider provider, QString key, QuorvelKit::Date now);
QCoro::Task<QuorvelKit::SalesPaymentDetail> dodoPayment(QString key, QString id, CancelFlag cancel = {});
// The body of one product (for its name).
QCoro::Task<QByteArray> dodoProduct(QString key, QString id, CancelFlag cancel = {});
// Refunds of the last seven days, then disputes; one page each.
QCoro::Task<std::vector<QuorvelKit::SalesIssue>> dodoList(QString key, QuorvelKit::Date now,
                                                          CancelFlag cancel = {});

QCoro::Task<std::vector<QuorvelKit::SubscriptionRecord>> stripeSubscriptions(QString key, bool expand,
                                                                             CancelFlag cancel = {});
QCoro::Task<std::vector<QuorvelKit::SubscriptionRecord>>
dodoSubscriptions(QString key, SalesDetailStore& names, CancelFlag cancel = {});
QCoro::Task<std::vector<QuorvelKit::SubscriptionRecord>> subscriptions(SalesPermissions& permissions,
                                                                       QuorvelKit::SalesProvider provider,
                                                                       QString key, SalesDetailStore& names,
                                                                       CancelFlag cancel = {});

// The user-facing text of any failure these calls throw.
QString describe(std::exception_ptr error);

} // namespace SalesAPI

} // namespace Quorvel
