// The Revenue page photographed in the light and the dark appearance for
// people to look at (build/tour/revenue-settings/): a Stripe key just
// saved, a Dodo Payments key typed, permissions missing, a refused goal
// and the Google section signed out.
#include "Quorvel/Features/SettingsWindow/RevenueAlertsLink.h"
#include "Quorvel/Features/SettingsWindow/RevenueGoalField.h"
#include "Quorvel/Features/SettingsWindow/RevenueKeySection.h"
#include "Quorvel/Features/SettingsWindow/RevenuePane.h"
#include "Quorvel/Features/SettingsWindow/SettingsPalette.h"
#include "Quorvel/Platform/Keyring.h"
#include "Quorvel/Tools/Revenue/SalesModel.h"
#include "Quorvel/Tools/Revenue/SalesPermissions.h"
#include "SettingsFixture.h"
#include "tests/support/FakeKeyring.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QLocale>

#include <qcoro/qcorotask.h>

using namespace Quorvel;
using namespace Quorvel::Testing;
using QuorvelKit::SalesProvider;

namespace {
// Answers are fixed, sale alerts on and issue alerts off, and the setters drop what they are
// given, so both pictures start from the same switches.
class TourAlerts : public RevenueAlertsLink {
public:
    bool saleAlerts() const override { return true; }
    void setSaleAlerts(bool) override {}
    bool issueAlerts() const override { return false; }
    void setIssueAlerts(bool) override {}
    void showSampleSale() override {}
    void showSampleRefund() override {}
};
} // namespace

using RevenueSettingsTourTest = SettingsFixture;

TEST_F(RevenueSettingsTourTest, RevenuePageInLightAndDark) {
    const QString folder = QStringLiteral(QUORVEL_TOUR_DIR) + "/revenue-settings";
    QDir().mkpath(folder);
    // Set before any widget exists: a QLocale built without arguments copies the default of that
    // moment, so the machine's own locale stays out of the pictures.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto keyring = std::make_shared<QuorvelTest::FakeKeyring>();
    keyring->items[{"app.quorvel.sales", "stripe"}] = {"k", "rk_live_tour"};
    Keyring::install(keyring);
    defaults->set("features.googleConnect", true);
    defaults->set("google.clientID", "123-abc.apps.googleusercontent.com");
    defaults->set("sales.goal", 5000.0);
    // The fixture's `defaults` is a store over a temporary file, separate from the standard one,
    // so the client ID is written to both.
    UserDefaults::standard().set("google.clientID", "123-abc.apps.googleusercontent.com");

    SalesModel::Services fake;
    fake.readKey = [&](SalesProvider p) -> std::optional<QString> {
        if (p == SalesProvider::stripe) return QString("rk_live_tour");
        return std::nullopt;
    };
    // The arguments are taken by value, so the coroutine owns its copies. `this` is read through
    // the closure, which has to outlive the task; waiting for refresh() below keeps it in scope.
    fake.stripeSales = [this](QString, QuorvelKit::Date now,
                              CancelFlag) -> QCoro::Task<std::vector<QuorvelKit::SalesEntry>> {
        permissions.insert(SalesPermissions::Scope::stripeProducts);
        QuorvelKit::SalesEntry e(now, "USD", 4900, true, std::string("e1"));
        co_return std::vector<QuorvelKit::SalesEntry>{e};
    };
    // Declared outside the loop because each pass hands the pane plain pointers to `sales` and
    // `alerts`, which must outlive its window.
    SalesModel sales(*defaults, permissions, fake);
    TourAlerts alerts;
    QCoro::waitFor(sales.refresh());

    for (bool dark : {false, true}) {
        // Comes before the pane is built, so construction and painting both happen under the
        // chosen appearance.
        SettingsAppearance::shared().setDark(dark);
        auto s = services();
        s.defaults = defaults.get();
        // Replaces the fixture's sales model, which has no provider behind it.
        s.sales = &sales;
        s.revenueAlerts = &alerts;
        QWidget window;
        window.setPalette(SettingsPalette::widgetPalette(dark));
        window.setAutoFillBackground(true);
        // The window owns the pane and deletes it at the end of the pass. No layout joins them, so
        // both are resized by hand.
        auto* pane = new RevenuePane(s, &window);
        window.resize(760, 1560);
        pane->resize(760, 1560);
        window.show();
        QCoreApplication::processEvents();
        auto* stripe = pane->keySections()[0];
        stripe->keyField()->setText("rk_live_tour");
        stripe->save();
        // Typed but not saved, unlike the key in the first section.
        pane->keySections()[1]->keyField()->setText("dodo_live_typed");
        pane->goalField()->setText("-20");
        pane->goalField()->commit();
        QCoreApplication::processEvents();
        const QImage shot = window.grab().toImage();
        const QString name = folder + (dark ? "/page-dark.png" : "/page-light.png");
        ASSERT_TRUE(shot.save(name)) << name.toStdString();
        // Samples near the bottom left corner: in an image 1560 pixels high that is (4, 1556).
        // Lightness runs from 0 to 255, so the light page must exceed 128 and the dark one must
        // not.
        const QColor bg = shot.pixelColor(4, shot.height() - 4);
        EXPECT_EQ(bg.lightness() > 128, !dark) << name.toStdString();
    }
    // Appearance, standard defaults, keyring and locale are shared by the whole process, so later
    // tests would otherwise inherit them.
    SettingsAppearance::shared().setDark(false);
    UserDefaults::standard().remove("google.clientID");
    Keyring::install(nullptr);
    QLocale::setDefault(QLocale::c());
}
