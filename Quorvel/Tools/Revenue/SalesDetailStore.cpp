/*
 * Fills in sales entries from a cache of payment details and product names that is read from disk
 * on first use and saved after fetching. enrich() fetches the details it lacks, asks names() for
 * the names of their first products, then copies the results into the entries. Both are
 * coroutines, and the store may be cleared or destroyed while they wait. So after waiting on
 * requests they check a QPointer before touching members, and compare generation_ before adding
 * results or saving.
 */
#include "Quorvel/Tools/Revenue/SalesDetailStore.h"

#include "Quorvel/Foundation/AppSupport.h"
#include "Quorvel/Foundation/AtomicFile.h"
#include "Quorvel/Tools/Revenue/RevenueHttp.h"
#include "Quorvel/Tools/Revenue/SalesAPI.h"
#include "QuorvelKit/Base/JsonReader.h"

#include <QFile>
#include <QPointer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <set>

namespace Quorvel {

using namespace QuorvelKit;

namespace {
constexpr const char* kWhat = "payment-detail cache";
} // namespace

SalesDetailStore::SalesDetailStore(QString path, Fetchers fetchers, QObject* parent)
    : QObject(parent), path_(std::move(path)), fetchers_(std::move(fetchers)) {}

QString SalesDetailStore::defaultPath() {
    return appSupportDirectory() + QStringLiteral("/sales-details.json");
}

SalesDetailStore::Fetchers SalesDetailStore::apiFetchers() {
    Fetchers f;
    // The detail fetcher hands back a parsed value, while the product fetcher hands back the raw
    // body, which names() parses itself.
    f.detail = [](QString key, QString id, CancelFlag cancel) {
        return SalesAPI::dodoPayment(key, id, cancel);
    };
    f.product = [](QString key, QString id, CancelFlag cancel) {
        return SalesAPI::dodoProduct(key, id, cancel);
    };
    return f;
}

void SalesDetailStore::load() {
    // The flag is set before reading, so a missing or unreadable file is tried once and later
    // calls keep what is in memory.
    if (loaded_) return;
    loaded_ = true;
    const AtomicFile::OwnRead file = AtomicFile::readOwn(path_, kMaxFileSize, kWhat);
    if (!file.present) return; // missing, or moved aside already
    const QByteArray& bytes = file.bytes;
    // Parsing goes into local maps, and the members are replaced only after both parts pass. One
    // bad detail or name therefore leaves the cache empty, never half filled.
    std::map<std::string, SalesPaymentDetail> details;
    std::map<std::string, std::string> names;
    bool ok = false;
    if (auto top = JsonReader::parseObject(RevenueHttp::bodyText(bytes))) {
        const auto* d = JsonReader::object(*top, "details");
        const auto* n = JsonReader::object(*top, "names");
        ok = d && n;
        if (ok)
            for (const auto& [id, value] : d->items()) {
                auto detail = SalesPaymentDetail::fromJson(value);
                if (!detail) {
                    ok = false;
                    break;
                }
                details.emplace(id, std::move(*detail));
            }
        if (ok)
            for (const auto& [id, value] : n->items()) {
                if (!value.is_string()) {
                    ok = false;
                    break;
                }
                names.emplace(id, value.get<std::string>());
            }
    }
    if (!ok) {
        // A cache is rebuilt from the provider, but the bytes are kept aside
        // rather than overwritten by the next save.
        (void)AtomicFile::setAside(path_, QStringLiteral("not a payment-detail cache"), kWhat);
        return;
    }
    details_ = std::move(details);
    names_ = std::move(names);
}

// The task's result is moved out of what co_return names: hand it a copy,
// never the cache itself.
std::map<std::string, std::string> SalesDetailStore::copyOfNames() const {
    return names_;
}

void SalesDetailStore::save() {
    nlohmann::json details = nlohmann::json::object();
    for (const auto& [id, detail] : details_)
        details[id] = detail.toJson();
    nlohmann::json names = nlohmann::json::object();
    for (const auto& [id, name] : names_)
        names[id] = name;
    const nlohmann::json top{{"details", details}, {"names", names}};
    std::string text;
    // Invalid UTF-8 is written as replacement characters instead of throwing. If dump still
    // throws, the file on disk stays as it was.
    try {
        text = top.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (...) {
        return;
    }
    (void)AtomicFile::writeOwn(path_, QByteArray::fromStdString(text));
}

void SalesDetailStore::clear() {
    // Raising the generation makes fetches already under way drop their results and skip their
    // save, which would otherwise bring the removed file back. Setting loaded_ keeps a later
    // load() from reading the disk.
    ++generation_;
    details_.clear();
    names_.clear();
    loaded_ = true;
    QFile::remove(path_);
}

QCoro::Task<std::map<std::string, std::string>> SalesDetailStore::names(std::vector<std::string> ids,
                                                                        QString key, CancelFlag cancel) {
    load();
    std::vector<std::string> missing;
    for (const auto& id : ids)
        if (!names_.count(id)) missing.push_back(id);
    if (missing.empty()) co_return copyOfNames();
    // With 25 names missing, the first 20 are requested now and the other 5 are left for a later
    // call.
    if (missing.size() > std::size_t(kNamesPerCall)) missing.resize(kNamesPerCall);
    const int generation = generation_;
    QPointer<SalesDetailStore> self(this);
    for (const auto& id : missing) {
        if (cancel && cancel->load()) break;
        // An id may be repeated in the list, or another call may have stored its name during a
        // wait; either way it is not requested again.
        if (names_.count(id)) continue;
        std::optional<std::string> name;
        try {
            const QByteArray body = co_await fetchers_.product(key, QString::fromStdString(id), cancel);
            name = SalesTotals::dodoProductName(RevenueHttp::bodyText(body));
        } catch (...) {
        }
        if (!self) co_return std::map<std::string, std::string>{};
        // A failed request or a body without a name stores nothing, so the id still counts as
        // missing and is tried again by a later call.
        if (name && generation == generation_) names_[id] = *name;
    }
    // This also runs after a cancel, so names fetched before it are kept.
    if (generation == generation_) save();
    co_return copyOfNames();
}

QCoro::Task<std::vector<SalesEntry>> SalesDetailStore::enrich(std::vector<SalesEntry> entries, QString key,
                                                              CancelFlag cancel) {
    load();
    // The set drops repeated ids and fixes the order in which the cap cuts: of 45 wanted ids, the
    // first 40 in text order are fetched and 5 wait for a later call.
    std::set<std::string> wanted;
    for (const auto& entry : entries)
        if (entry.paid && entry.id && !details_.count(*entry.id)) wanted.insert(*entry.id);
    std::vector<std::string> ids(wanted.begin(), wanted.end()); // ascending text order
    if (ids.size() > std::size_t(kDetailsPerCall)) ids.resize(kDetailsPerCall);
    const int generation = generation_;
    QPointer<SalesDetailStore> self(this);

    if (!ids.empty()) {
        // A sliding window: at most four requests in flight; each finished
        // request starts the next id.
        auto next = std::make_shared<std::size_t>(0);
        auto fetched = std::make_shared<std::map<std::string, SalesPaymentDetail>>();
        // The lambda captures nothing and takes all it needs as parameters, which are copied into
        // the coroutine's frame. Each worker thus stays valid after the lambda or the store is
        // gone.
        auto worker = [](std::vector<std::string> all, std::shared_ptr<std::size_t> cursor,
                         std::shared_ptr<std::map<std::string, SalesPaymentDetail>> out, Fetchers fetchers,
                         QString key, CancelFlag cancel) -> QCoro::Task<> {
            while (*cursor < all.size()) {
                if (cancel && cancel->load()) co_return;
                // The cursor moves on before the wait, so the next worker to run takes a different
                // id.
                const std::string id = all[(*cursor)++];
                // The right side of the assignment is evaluated first, so a failed request leaves
                // no empty detail under its id, and the worker goes on with the next one.
                try {
                    (*out)[id] = co_await fetchers.detail(key, QString::fromStdString(id), cancel);
                } catch (...) {
                }
            }
        };
        std::vector<QCoro::Task<>> workers;
        // A QCoro task starts running when it is called, so this loop already sends the first
        // requests. Three ids start three workers, forty start four.
        for (int i = 0; i < kInFlight && std::size_t(i) < ids.size(); ++i)
            workers.push_back(worker(ids, next, fetched, fetchers_, key, cancel));
        // Waiting for the workers in turn does not serialise them; the loop ends when the slowest
        // is done.
        for (auto& w : workers)
            co_await w;
        if (!self) co_return entries;
        if (generation == generation_) {
            for (auto& [id, detail] : *fetched)
                details_[id] = std::move(detail);
            save();
        }
    }

    // Details cached earlier are included too, so a name that could not be fetched before gets
    // another chance. Only a payment's first product is looked up.
    std::set<std::string> productIds;
    for (const auto& entry : entries) {
        if (!entry.id) continue;
        auto it = details_.find(*entry.id);
        if (it != details_.end() && !it->second.products.empty())
            productIds.insert(it->second.products[0].productID);
    }
    std::map<std::string, std::string> nameMap;
    if (!productIds.empty())
        nameMap = co_await names(std::vector<std::string>(productIds.begin(), productIds.end()), key, cancel);
    if (!self) co_return entries;

    for (auto& entry : entries) {
        if (!entry.id) continue;
        auto it = details_.find(*entry.id);
        if (it == details_.end()) continue;
        // A payment with three products whose first is named "Pro" is labelled "Pro +2", or
        // "Product +2" while that name is unknown. An entry without a cached detail is returned as
        // it came.
        const SalesPaymentDetail& detail = it->second;
        entry.country = detail.country;
        entry.net = detail.net(entry.currency);
        if (!detail.products.empty()) {
            auto name = nameMap.find(detail.products[0].productID);
            std::string label = name != nameMap.end() ? name->second : std::string("Product");
            if (detail.products.size() >= 2) label += " +" + std::to_string(detail.products.size() - 1);
            entry.product = label;
        }
    }
    co_return entries;
}

} // namespace Quorvel
