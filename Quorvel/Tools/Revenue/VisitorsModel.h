#pragma once
// The visitors and search figures of the Revenue tool: whether Google is
// connected, the chosen GA4 property and Search Console site, the latest
// active-user counts and search figures per period, the last failure's
// text and a loading flag. Reads at most every 240 seconds unless forced.
#ifndef Q_MOC_RUN
#include "QuorvelKit/Revenue/Analytics.h"
#endif

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace Quorvel {

class UserDefaults;
namespace GoogleAPI {
class TokenCache;
}

class VisitorsModel : public QObject {
    Q_OBJECT
public:
    using VisitorPeriod = QuorvelKit::VisitorPeriod;
    static constexpr double kReadInterval = 240;

    struct Services {
        std::function<std::optional<QString>()> refreshToken;
        std::function<QCoro::Task<std::map<VisitorPeriod, std::int64_t>>(QString, QuorvelKit::Date)>
            visitorCounts;
        std::function<QCoro::Task<std::map<VisitorPeriod, QuorvelKit::SearchStats>>(QString,
                                                                                    QuorvelKit::Date)>
            searchStats;
        std::function<QCoro::Task<bool>()> disconnect;
    };

    VisitorsModel(UserDefaults& defaults, Services services, QObject* parent = nullptr);
    // Google's APIs over the run's access-token cache.
    static Services googleServices(GoogleAPI::TokenCache& tokens);

    void reloadSettings();
    QCoro::Task<> refresh(bool force = false);
    // Signs Google out, forgets the chosen property and site and clears
    // every figure; a read in flight publishes nothing afterwards. True when Google confirmed the revocation.
    QCoro::Task<bool> disconnectGoogle();

    bool connected() const { return connected_; }
    const QString& property() const { return property_; }
    const QString& site() const { return site_; }
    const std::map<VisitorPeriod, std::int64_t>& counts() const { return counts_; }
    const std::map<VisitorPeriod, QuorvelKit::SearchStats>& search() const { return search_; }
    const std::optional<QString>& error() const { return error_; }
    bool loading() const { return loading_; }
    std::optional<QuorvelKit::Date> lastRead() const { return lastRead_; }

    bool isReady() const { return connected_ && (!property_.isEmpty() || !site_.isEmpty()); }
    bool hasProperty() const { return connected_ && !property_.isEmpty(); }
    bool hasSite() const { return connected_ && !site_.isEmpty(); }

Q_SIGNALS:
    void changed();

private:
    UserDefaults& defaults_;
    Services services_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    int generation_ = 0;

    bool connected_ = false;
    QString property_;
    QString site_;
    std::map<VisitorPeriod, std::int64_t> counts_;
    std::map<VisitorPeriod, QuorvelKit::SearchStats> search_;
    std::optional<QString> error_;
    bool loading_ = false;
    std::optional<QuorvelKit::Date> lastRead_;
};

} // namespace Quorvel
