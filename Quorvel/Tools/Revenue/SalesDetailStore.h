#pragma once
// Dodo Payments lists payments without the buyer's country, the settled net
// or the product names. This cache fetches each paid payment's detail once
// and each product's name once, keeps both in "sales-details.json" in the
// support folder, and copies country, net and a product label into the
// entries. It never fails a refresh: what it cannot fetch stays as fetched.
#include "Quorvel/Tools/Revenue/RevenueHttp.h"
#include "QuorvelKit/Revenue/SalesParsers.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Quorvel {

class SalesDetailStore : public QObject {
    Q_OBJECT
public:
    static constexpr int kDetailsPerCall = 40;
    static constexpr int kNamesPerCall = 20;
    static constexpr int kInFlight = 4;
    static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

    // How a detail and a product body are fetched (the provider client in
    // the application, fakes in tests).
    struct Fetchers {
        std::function<QCoro::Task<QuorvelKit::SalesPaymentDetail>(QString key, QString id, CancelFlag)>
            detail;
        std::function<QCoro::Task<QByteArray>(QString key, QString id, CancelFlag)> product;
    };

    SalesDetailStore(QString path, Fetchers fetchers, QObject* parent = nullptr);
    // The application's cache file in the support folder.
    static QString defaultPath();
    static Fetchers apiFetchers();

    const QString& fileURL() const { return path_; }

    QCoro::Task<std::vector<QuorvelKit::SalesEntry>> enrich(std::vector<QuorvelKit::SalesEntry> entries,
                                                            QString key, CancelFlag cancel = {});
    // The whole name map, after fetching up to 20 missing names.
    QCoro::Task<std::map<std::string, std::string>> names(std::vector<std::string> ids, QString key,
                                                          CancelFlag cancel = {});
    void save();
    // Forgets everything and removes the file (the provider was disconnected).
    void clear();

    const std::map<std::string, QuorvelKit::SalesPaymentDetail>& details() const { return details_; }
    const std::map<std::string, std::string>& productNames() const { return names_; }

private:
    void load();
    std::map<std::string, std::string> copyOfNames() const;

    QString path_;
    Fetchers fetchers_;
    bool loaded_ = false;
    // Bumped by clear(): work that started before it adds nothing after.
    int generation_ = 0;
    std::map<std::string, QuorvelKit::SalesPaymentDetail> details_;
    std::map<std::string, std::string> names_;
};

} // namespace Quorvel
