// The payment-detail cache: batches of forty details with four in flight,
// product labels, the file it keeps (created, read back, an unreadable one
// kept aside) and names asked for only once.
#include "Quorvel/Tools/Revenue/SalesDetailStore.h"
#include "QuorvelKit/Revenue/RevenueProvider.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <set>

using namespace Quorvel;
using namespace QuorvelKit;

namespace {

// Runs the detail cache against an in-memory provider and a file in a temporary folder. A test
// fills the shared Provider with details and names, builds a store through make(), then waits for
// enrich() or names(). The store's fetchers lead to the two fake coroutines, which note each id
// before they answer it. The checks compare the returned entries, those ask lists and the file on
// disk. Calling make() again on the same path stands for a later run that finds the earlier run's
// file.
struct Provider {
    std::map<std::string, SalesPaymentDetail> details;
    std::map<std::string, std::string> names;
    std::vector<std::string> detailAsks;
    std::vector<std::string> productAsks;
    // Raised when a detail fetch starts and lowered once its timer has fired, ahead of the lookup,
    // so a fetch that ends in a 404 is counted down too.
    int inFlight = 0;
    int mostInFlight = 0;
};

// The parameters are taken by value because the coroutine is suspended while its timer runs: its
// frame has to own the id and a share of the provider until then.
QCoro::Task<SalesPaymentDetail> fakeDetail(std::shared_ptr<Provider> p, QString id) {
    p->detailAsks.push_back(id.toStdString());
    p->mostInFlight = std::max(p->mostInFlight, ++p->inFlight);
    // The short wait keeps this fetch open while others start; if it answered at once,
    // mostInFlight could not rise above one.
    QTimer timer;
    timer.start(2);
    co_await timer;
    --p->inFlight;
    auto it = p->details.find(id.toStdString());
    if (it == p->details.end()) throw SalesFetchError::http(404);
    co_return SalesPaymentDetail(it->second);
}

// Answers without suspending. An unknown id gives an object with no name, not an error as in
// fakeDetail. Names go into the JSON unescaped, so a test's names must hold no quotes or
// backslashes.
QCoro::Task<QByteArray> fakeProduct(std::shared_ptr<Provider> p, QString id) {
    p->productAsks.push_back(id.toStdString());
    auto it = p->names.find(id.toStdString());
    if (it == p->names.end()) co_return QByteArray("{}");
    co_return QByteArray::fromStdString("{\"name\":\"" + it->second + "\"}");
}

// The expected net is the settlement amount less its tax, 9000 − 500 = 8500, as long as the
// settlement currency is the entry's own.
SalesPaymentDetail detail(std::vector<std::string> products, std::optional<std::string> currency = "USD") {
    SalesPaymentDetail d;
    d.country = "NL";
    d.settlementAmount = 9000;
    d.settlementTax = 500;
    d.settlementCurrency = currency;
    for (auto& id : products)
        d.products.push_back({id, 1});
    return d;
}

SalesEntry paid(const std::string& id) {
    return SalesEntry(Date::fromUnix(1.74e9), "USD", 9900, true, id);
}

class SalesDetailStoreTest : public ::testing::Test {
protected:
    // The new store is built before the assignment destroys the old one; a reference from an
    // earlier call dangles afterwards.
    SalesDetailStore& make() {
        SalesDetailStore::Fetchers f;
        f.detail = [this](QString, QString id, CancelFlag) { return fakeDetail(provider, id); };
        f.product = [this](QString, QString id, CancelFlag) { return fakeProduct(provider, id); };
        store = std::make_unique<SalesDetailStore>(path(), std::move(f));
        return *store;
    }
    // A fresh temporary folder has no Quorvel folder inside, so the store has to create it before
    // it can write.
    QString path() const { return folder.path() + "/Quorvel/sales-details.json"; }

    QTemporaryDir folder;
    std::shared_ptr<Provider> provider = std::make_shared<Provider>();
    // Declared last and so destroyed first, while the provider its fetchers use and the folder
    // still exist.
    std::unique_ptr<SalesDetailStore> store;
};

} // namespace

TEST_F(SalesDetailStoreTest, FortySmallestIdsNowTheRestNextTimeFourAtATime) {
    std::vector<SalesEntry> entries;
    for (int i = 0; i < 45; ++i) {
        // Three digits throughout, pay_100 to pay_144, so the strings sort as the numbers do and
        // the forty smallest end at pay_139.
        const std::string id = "pay_" + std::to_string(100 + i);
        provider->details[id] = detail({});
        entries.push_back(paid(id));
    }
    // Not a paid entry, so it must not be asked about: the total below stops at 45, not 46.
    entries.push_back(SalesEntry(Date::fromUnix(1.74e9), "USD", -100, false, std::string("refund")));
    auto& s = make();
    (void)QCoro::waitFor(s.enrich(entries, "k"));
    EXPECT_EQ(provider->detailAsks.size(), 40u);
    EXPECT_EQ(
        std::set<std::string>(provider->detailAsks.begin(), provider->detailAsks.end()).count("pay_144"), 0u);
    EXPECT_LE(provider->mostInFlight, 4);
    // At least two at once shows that the fetches overlap and do not simply run one after another.
    EXPECT_GE(provider->mostInFlight, 2);
    EXPECT_TRUE(QFile::exists(path())); // folder and file created
    (void)QCoro::waitFor(s.enrich(entries, "k"));
    EXPECT_EQ(provider->detailAsks.size(), 45u);
    (void)QCoro::waitFor(s.enrich(entries, "k"));
    EXPECT_EQ(provider->detailAsks.size(), 45u); // everything cached
}

TEST_F(SalesDetailStoreTest, EntriesGetCountryNetAndAProductLabel) {
    provider->details = {{"a", detail({"pdt_1", "pdt_2", "pdt_3"})},
                         {"b", detail({"pdt_x", "pdt_1"})},
                         {"c", detail({})},
                         {"d", detail({"pdt_1"}, "EUR")}};
    provider->names = {{"pdt_1", "Pro"}};
    auto& s = make();
    // "missing" has no details, so its fetch throws a 404; the batch still completes and that
    // entry comes back unchanged.
    std::vector<SalesEntry> entries{paid("a"), paid("b"), paid("c"), paid("d"), paid("missing")};
    entries[2].product = "kept";
    const auto out = QCoro::waitFor(s.enrich(entries, "k"));
    ASSERT_EQ(out.size(), 5u);
    // Three products: the first one's name, then the count of the other two.
    EXPECT_EQ(out[0].product, std::optional<std::string>("Pro +2"));
    EXPECT_EQ(out[0].country, std::optional<std::string>("NL"));
    EXPECT_EQ(out[0].net, std::optional<std::int64_t>(8500));
    // pdt_x comes first but has no name, so the word Product takes its place.
    EXPECT_EQ(out[1].product, std::optional<std::string>("Product +1"));
    // Details without products leave the entry's own label alone, while the net is still filled
    // in.
    EXPECT_EQ(out[2].product, std::optional<std::string>("kept"));
    EXPECT_EQ(out[2].net, std::optional<std::int64_t>(8500));
    EXPECT_FALSE(out[3].net); // settled in another currency
    EXPECT_EQ(out[4], entries[4]);

    // Names known are never asked again; unnamed ones are.
    provider->productAsks.clear();
    const auto names = QCoro::waitFor(s.names({"pdt_1"}, "k"));
    EXPECT_EQ(names.at("pdt_1"), "Pro");
    EXPECT_TRUE(provider->productAsks.empty());
    (void)QCoro::waitFor(s.names({"pdt_x"}, "k"));
    EXPECT_EQ(provider->productAsks, std::vector<std::string>{"pdt_x"});
}

TEST_F(SalesDetailStoreTest, TheFileIsReadBackAndAnUnreadableOneIsKeptAside) {
    provider->details = {{"a", detail({"pdt_1"})}};
    provider->names = {{"pdt_1", "Pro"}};
    {
        auto& s = make();
        (void)QCoro::waitFor(s.enrich({paid("a")}, "k"));
    }
    provider->detailAsks.clear();
    provider->productAsks.clear();
    {
        auto& s = make();
        const auto out = QCoro::waitFor(s.enrich({paid("a")}, "k"));
        EXPECT_EQ(out[0].product, std::optional<std::string>("Pro"));
        EXPECT_TRUE(provider->detailAsks.empty());
        EXPECT_TRUE(provider->productAsks.empty());
    }

    // Without "names" the file is not this cache's: it goes aside, not away.
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"({"details":{}})");
    file.close();
    auto& s = make();
    (void)QCoro::waitFor(s.enrich({paid("a")}, "k"));
    // The ask list was still empty, so this one ask shows that nothing was taken from the replaced
    // file.
    EXPECT_EQ(provider->detailAsks.size(), 1u);
    const QStringList aside = QDir(folder.path() + "/Quorvel").entryList({"sales-details.json.unreadable-*"});
    ASSERT_EQ(aside.size(), 1);

    s.clear(); // the provider was disconnected
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_TRUE(s.details().empty());
}
