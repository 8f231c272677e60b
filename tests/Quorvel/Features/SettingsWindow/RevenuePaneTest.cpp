// The Revenue page over an in-memory keyring and a revenue store with fake
// provider clients: the hero chip, the key sections' rest states, the
// permissions card, the goal field's rules, the closed-notch choice, the
// Google section's presence and the card switches.
#include "Quorvel/Features/SettingsWindow/RevenueAlertsLink.h"
#include "Quorvel/Features/SettingsWindow/RevenueGoalField.h"
#include "Quorvel/Features/SettingsWindow/RevenueKeySection.h"
#include "Quorvel/Features/SettingsWindow/RevenuePane.h"
#include "Quorvel/Features/SettingsWindow/RevenueVisitorsSection.h"
#include "Quorvel/Features/SettingsWindow/SettingsPanes.h"
#include "Quorvel/Foundation/ArmedAction.h"
#include "Quorvel/Platform/Keyring.h"
#include "Quorvel/Tools/Revenue/SalesKeys.h"
#include "Quorvel/Tools/Revenue/SalesModel.h"
#include "Quorvel/Tools/Revenue/SalesPermissions.h"
#include "QuorvelKit/Revenue/SalesTotals.h"
#include "SettingsFixture.h"
#include "tests/support/FakeKeyring.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <cmath>
#include <limits>

using namespace Quorvel;
using namespace Quorvel::Testing;
using QuorvelKit::SalesProvider;
using Verdict = RevenueGoalField::Verdict;

namespace {

// Stands in for the alert centre with plain fields for the two switches and counters for the
// sample cards. The setters emit changed() even when the value stays the same, and that signal is
// how the page hears of a change it did not make itself.
class FakeRevenueAlerts : public RevenueAlertsLink {
public:
    // The two switches start with different values, so a page that read one for the other would
    // fail the first checks of the card switch test.
    bool sale = true, issue = false;
    int sampleSales = 0, sampleRefunds = 0;
    bool saleAlerts() const override { return sale; }
    void setSaleAlerts(bool on) override {
        sale = on;
        Q_EMIT changed();
    }
    bool issueAlerts() const override { return issue; }
    void setIssueAlerts(bool on) override {
        issue = on;
        Q_EMIT changed();
    }
    void showSampleSale() override { ++sampleSales; }
    void showSampleRefund() override { ++sampleRefunds; }
};

class RevenuePaneTest : public SettingsFixture {
protected:
    // The keyring goes in before a test builds its model or page, because saving and removing run
    // through the installed one. The US English locale fixes the number format the expected texts
    // are written in, such as "1,501" in the goal field.
    void SetUp() override {
        SettingsFixture::SetUp();
        keyring = std::make_shared<QuorvelTest::FakeKeyring>();
        Keyring::install(keyring);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // The installed keyring and the default locale are shared by the whole process, so leaving
    // them set would leak into the next test. The locale becomes the C locale, not whatever was
    // set before SetUp().
    void TearDown() override {
        Keyring::install(nullptr);
        QLocale::setDefault(QLocale::c());
        SettingsFixture::TearDown();
    }
    // Writes straight into the fake's map, so the fake's count of adds stays as it was. No model
    // or page is told of the key; it shows only once something reads the keyring again.
    void storeKey(SalesProvider provider, const char* key) {
        keyring->items[{"app.quorvel.sales", provider == SalesProvider::stripe ? "stripe" : "dodo"}] = {"k",
                                                                                                        key};
    }
    // A store whose Stripe client returns one EUR sale and, optionally,
    // finds scopes refused on the way.
    std::unique_ptr<SalesModel> model(std::set<SalesPermissions::Scope> refuse = {}) {
        SalesModel::Services s;
        // Reads the fixture's own keyring, not the installed one. A test that installs another
        // backend therefore still gets its keys from here, and a key removed from that other
        // backend alone would still be found.
        s.readKey = [this](SalesProvider p) -> std::optional<QString> {
            auto it =
                keyring->items.find({"app.quorvel.sales", p == SalesProvider::stripe ? "stripe" : "dodo"});
            if (it == keyring->items.end()) return std::nullopt;
            return QString::fromUtf8(it->second.secret);
        };
        // The captures live in the lambda, not in the coroutine's frame, so the model holding the
        // lambda has to outlive a running call. The body awaits nothing and the sale is dated with
        // the day it is given.
        s.stripeSales = [this, refuse](QString, QuorvelKit::Date now,
                                       CancelFlag) -> QCoro::Task<std::vector<QuorvelKit::SalesEntry>> {
            // The refused scopes land in the fixture's permission set, the one the model is built
            // on, before the sale is returned. A refresh thus yields both a sale and its refusals,
            // and before the first fetch the set holds none of them.
            for (auto scope : refuse)
                permissions.insert(scope);
            QuorvelKit::SalesEntry e(now, "EUR", 1000, true, std::string("e1"));
            co_return std::vector<QuorvelKit::SalesEntry>{e};
        };
        s.dodoPayments = [](QString, QuorvelKit::Date,
                            CancelFlag) -> QCoro::Task<std::vector<QuorvelKit::SalesEntry>> {
            // With no payments from Dodo, the single EUR sale from Stripe is all that a refresh
            // can bring in, which makes EUR the main currency in the permissions test.
            co_return std::vector<QuorvelKit::SalesEntry>{};
        };
        // Removal through the installed keyring, as in the application.
        s.removeKey = [](SalesProvider p) { return SalesKeys::remove(p); };
        return std::make_unique<SalesModel>(*defaults, permissions, std::move(s));
    }
    // The page gets raw pointers to the model, the defaults and the alerts, so these must outlive
    // it. Tests declare the model before the page, and locals are destroyed in reverse order, so
    // the page goes first.
    SettingsServices revenueServices(SalesModel& sales) {
        auto s = services();
        s.defaults = defaults.get();
        s.sales = &sales;
        s.revenueAlerts = &alerts;
        return s;
    }

    // Shared with the installed backend, so a test can look into its items to see what the page
    // really stored.
    std::shared_ptr<QuorvelTest::FakeKeyring> keyring;
    FakeRevenueAlerts alerts;
};

} // namespace

TEST_F(RevenuePaneTest, HeroChipNamesTheConnectedProvidersInOrder) {
    struct Case {
        std::set<SalesProvider> connected;
        const char* text;
        bool live;
    };
    // The last case lists Dodo first and still expects Stripe first. A std::set sorts its members,
    // so the order written here cannot reach the text. The chip is live as soon as one provider is
    // connected.
    for (const Case& c :
         {Case{{}, "Not connected", false}, Case{{SalesProvider::dodo}, "Dodo Payments connected", true},
          Case{{SalesProvider::dodo, SalesProvider::stripe}, "Stripe · Dodo Payments connected", true}}) {
        const SettingsHeroChip chip = RevenuePane::providerStatus(c.connected);
        EXPECT_EQ(chip.text, c.text);
        EXPECT_EQ(chip.live, c.live);
    }
}

TEST_F(RevenuePaneTest, PageReadsTheKeyringWhenShownAndSectionsShowTheirRestStates) {
    auto sales = model();
    RevenuePane pane(revenueServices(*sales));
    EXPECT_EQ(pane.hero()->chip()->text, "Not connected"); // nothing read before the page shows
    // The key is stored after the page was built and while its chip still says "Not connected", so
    // the change below can only come from a read made when the page is shown.
    storeKey(SalesProvider::dodo, "dodo_key");
    showOnScreen(pane, {760, 900});
    QCoreApplication::processEvents();
    EXPECT_EQ(pane.hero()->chip()->text, "Dodo Payments connected");
    EXPECT_TRUE(pane.hero()->chip()->live);

    // The size is asserted, not just expected, because the next lines index into the list. Stripe
    // is at 0 and Dodo at 1, an order the other tests rely on too.
    ASSERT_EQ(pane.keySections().size(), 2u);
    RevenueKeySection* stripe = pane.keySections()[0];
    RevenueKeySection* dodo = pane.keySections()[1];
    EXPECT_EQ(stripe->title(), "Stripe");
    EXPECT_EQ(stripe->badgeText(), "Not connected");
    EXPECT_EQ(stripe->keyField()->placeholderText(), "Paste key");
    EXPECT_EQ(stripe->saveButton()->text(), "Save");
    EXPECT_FALSE(stripe->saveButton()->isEnabled());
    EXPECT_FALSE(stripe->testButton()->isEnabled());
    EXPECT_FALSE(stripe->removeButton()->isEnabled());
    EXPECT_EQ(stripe->keyField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(stripe->keyField()->accessibleName(), "Stripe API key");

    EXPECT_EQ(dodo->badgeText(), "Connected");
    EXPECT_EQ(dodo->keyField()->placeholderText(), "Saved. Paste a new key to replace it.");
    EXPECT_EQ(dodo->saveButton()->text(), "Replace");
    // A stored key alone does not enable Replace, since the field is empty and there is nothing
    // new to write. Test and Remove work on the stored key and so stay enabled.
    EXPECT_FALSE(dodo->saveButton()->isEnabled());
    EXPECT_TRUE(dodo->testButton()->isEnabled()); // tests the stored key
    EXPECT_TRUE(dodo->removeButton()->isEnabled());

    // Blank text is no key: nothing to save, Return does nothing.
    stripe->keyField()->setText("  \n\t ");
    EXPECT_FALSE(stripe->saveButton()->isEnabled());
    EXPECT_FALSE(stripe->testButton()->isEnabled());
    // The press puts the keyboard in the field, so that Return reaches it. The count of adds then
    // shows that no write was attempted, and the missing status that the page did not complain
    // either.
    press(stripe->keyField());
    QuorvelTest::UserInput::key(&pane, Qt::Key_Return);
    EXPECT_EQ(keyring->adds, 0);
    EXPECT_FALSE(stripe->status());
}

TEST_F(RevenuePaneTest, SaveTrimsStoresAndTellsThePageAndAFailedSaveKeepsTheDraft) {
    auto sales = model();
    RevenuePane pane(revenueServices(*sales));
    showOnScreen(pane);
    RevenueKeySection* stripe = pane.keySections()[0];
    stripe->keyField()->setText("  rk_live_abc \n");
    EXPECT_TRUE(stripe->saveButton()->isEnabled());
    press(stripe->keyField());
    QuorvelTest::UserInput::key(&pane, Qt::Key_Return);
    // The typed "  rk_live_abc \n" has to arrive without its outer blanks and line end. With
    // nothing stored, at() throws and the test fails here.
    EXPECT_EQ(keyring->items.at({"app.quorvel.sales", "stripe"}).secret, "rk_live_abc");
    EXPECT_EQ(stripe->status(), std::optional<QString>("Saved to keyring"));
    EXPECT_TRUE(stripe->statusOK());
    EXPECT_TRUE(stripe->keyField()->text().isEmpty());
    EXPECT_EQ(stripe->badgeText(), "Connected");
    EXPECT_EQ(pane.hero()->chip()->text, "Stripe connected");
    EXPECT_EQ(sales->connected(), std::vector{SalesProvider::stripe});

    // From here the fake refuses to save. The field was emptied after the successful save above,
    // but now it must keep "rk_live_new" so the user can try again. The badge stays "Connected"
    // because the earlier key is still in place.
    keyring->available = false;
    stripe->keyField()->setText("rk_live_new");
    press(stripe->saveButton());
    EXPECT_EQ(stripe->status(), std::optional<QString>("Couldn't save to the keyring"));
    EXPECT_FALSE(stripe->statusOK());
    EXPECT_EQ(stripe->keyField()->text(), "rk_live_new");
    EXPECT_EQ(stripe->badgeText(), "Connected");
}

TEST_F(RevenuePaneTest, RemovalTheKeyringRefusesIsReportedAndTheKeyStaysConnected) {
    storeKey(SalesProvider::dodo, "dodo_key");
    auto sales = model();
    RevenuePane pane(revenueServices(*sales));
    showOnScreen(pane);
    RevenueKeySection* dodo = pane.keySections()[1];
    ASSERT_TRUE(dodo->saved());

    // Reading still works, deleting does not.
    class Stubborn : public QuorvelTest::FakeKeyring {
    public:
        // Only removal is overridden; reads and writes are inherited from the fake, so the failure
        // cannot be mistaken for a keyring that is unavailable altogether.
        Status remove(const QString&, const QString&) override { return Status::unavailable; }
    };
    auto stubborn = std::make_shared<Stubborn>();
    // The stubborn keyring is a separate object and starts empty, so the stored key is copied
    // over. The model goes on reading the fixture's keyring, which still has the key as well.
    stubborn->items = keyring->items;
    Keyring::install(stubborn);
    press(dodo->removeButton()); // asks first
    press(dodo->removeButton());
    EXPECT_EQ(dodo->status(), std::optional<QString>("Couldn't remove the key from the keyring"));
    EXPECT_FALSE(dodo->statusOK());
    EXPECT_EQ(dodo->badgeText(), "Connected");
    EXPECT_TRUE(dodo->removeButton()->isEnabled());
    EXPECT_EQ(pane.hero()->chip()->text, "Dodo Payments connected");

    // With the first keyring back, removal needs two presses again, as the failed attempt used up
    // the earlier question. The entry now leaves the map the model reads, so the model ends with
    // no provider connected.
    Keyring::install(keyring);
    press(dodo->removeButton());
    press(dodo->removeButton());
    EXPECT_EQ(dodo->status(), std::optional<QString>("Key removed"));
    EXPECT_TRUE(dodo->statusOK());
    EXPECT_EQ(dodo->badgeText(), "Not connected");
    EXPECT_EQ(pane.hero()->chip()->text, "Not connected");
    EXPECT_TRUE(sales->connected().empty());
}

// One press of "Remove key", from the pointer or from the keyboard, only
// asks; the key goes with a second press while it asks, and the keyboard
// then waits in the emptied key field rather than passing on to the next
// provider's.
TEST_F(RevenuePaneTest, RemoveKeyAsksFirstAndLeavesTheKeyboardInItsOwnField) {
    // The time after which the button stops asking is measured on this clock, so the test can step
    // past it with advance() instead of waiting.
    auto clock = std::make_shared<VirtualClock>();
    Clock::install(clock);
    // Takes the clock out again even when an ASSERT returns early. It is declared before the model
    // and the page, so it is destroyed after them and they never outlive the clock they were built
    // under.
    struct Uninstall {
        ~Uninstall() { Clock::install(nullptr); }
    } uninstall;
    storeKey(SalesProvider::stripe, "rk_live_kept");
    storeKey(SalesProvider::dodo, "dodo_key");
    auto sales = model();
    RevenuePane pane(revenueServices(*sales));
    showOnScreen(pane);
    RevenueKeySection* stripe = pane.keySections()[0];
    QPushButton* remove = stripe->removeButton();

    press(remove);
    EXPECT_EQ(remove->text(), "Remove key?");
    EXPECT_EQ(remove->accessibleName(), "Remove key?");
    EXPECT_TRUE(stripe->saved());
    EXPECT_EQ(keyring->items.count({"app.quorvel.sales", "stripe"}), 1u);
    EXPECT_FALSE(stripe->status());

    // Left alone it stops asking; a later single Space asks again (the
    // press left the keyboard where it was: Tab brings it).
    clock->advance(ArmedAction::kFallBackSeconds + 0.1);
    EXPECT_EQ(remove->text(), "Remove key");
    pane.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pane));
    // Tab is pressed at most 20 times, so a button that cannot be reached makes the assertion
    // below fail instead of looping forever.
    for (int i = 0; i < 20 && pane.window()->focusWidget() != remove; ++i)
        QuorvelTest::UserInput::key(&pane, Qt::Key_Tab);
    ASSERT_EQ(pane.window()->focusWidget(), remove);
    QuorvelTest::UserInput::key(&pane, Qt::Key_Space);
    EXPECT_TRUE(stripe->saved());
    EXPECT_EQ(remove->text(), "Remove key?");

    QuorvelTest::UserInput::key(&pane, Qt::Key_Space);
    EXPECT_FALSE(stripe->saved());
    EXPECT_EQ(keyring->items.count({"app.quorvel.sales", "stripe"}), 0u);
    EXPECT_EQ(stripe->status(), std::optional<QString>("Key removed"));
    EXPECT_EQ(remove->text(), "Remove key");
    // Removal leaves no key, which disables the button that has the keyboard, and Qt moves focus
    // on from a disabled widget to the next one in the tab order. The section has to claim the
    // focus for its own field, or the "x" typed next could end up in Dodo's.
    EXPECT_EQ(pane.window()->focusWidget(), stripe->keyField());
    QuorvelTest::UserInput::type(&pane, "x");
    EXPECT_TRUE(pane.keySections()[1]->keyField()->text().isEmpty());
    EXPECT_EQ(stripe->keyField()->text(), "x");
}

TEST_F(RevenuePaneTest, WorksTextListsTodaysTotalsInDisplayOrder) {
    EXPECT_EQ(RevenueKeySection::worksText({}), "Works. Today: no sales yet");
    // Amounts are in minor units: 1999 becomes $19.99 and 50000 becomes €500.00. EUR is passed
    // first and USD printed first, so the text does not follow the order of the argument.
    const QString both = RevenueKeySection::worksText({{"EUR", 50000}, {"USD", 1999}});
    EXPECT_EQ(both, "Works. Today: $19.99 · €500.00");
}

TEST_F(RevenuePaneTest, PermissionsCardListsRefusedScopesByTheirStoredWord) {
    storeKey(SalesProvider::stripe, "rk");
    auto sales =
        model({SalesPermissions::Scope::stripeSubscriptions, SalesPermissions::Scope::stripeCharges});
    RevenuePane pane(revenueServices(*sales));
    pane.show();
    // Refusals are recorded only while the Stripe client runs, so right after show() the card has
    // nothing to list. The awaited refresh below is what fills it.
    EXPECT_TRUE(pane.permissionsSection()->isHidden());
    // Spins the event loop until the refresh has finished; without the wait, the checks could run
    // before the refusals and the sale are in.
    QCoro::waitFor(sales->refresh());
    EXPECT_EQ(pane.permissionTitles(), (QStringList{"Charges: Read", "Subscriptions: Read"}));
    EXPECT_FALSE(pane.permissionsSection()->isHidden());
    // The main currency of the fetched sales names the goal's currency.
    EXPECT_TRUE(
        pane.goalSection()->footerLabel()->text().startsWith("The goal is in your main currency (EUR)."));

    // A key change forgets the refusals; the next refresh finds none.
    auto clean = model();
    RevenuePane other(revenueServices(*clean));
    other.show();
    EXPECT_TRUE(other.permissionsSection()->isHidden());
    // No refresh is awaited for this second model, so its page has no fetched sale to take a
    // currency from and shows the USD footer, where the first page named EUR.
    EXPECT_EQ(other.goalSection()->footerLabel()->text(), RevenuePane::goalFooter("USD"));
}

TEST_F(RevenuePaneTest, GoalVerdictsFollowTheLocaleAndRefuseWhatCannotBeAGoal) {
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    using K = Verdict::Kind;
    struct Case {
        const char* text;
        QLocale locale;
        const char* currency;
        K kind;
        double amount;
    };
    // In German the dot groups and the comma marks decimals, so "1.500,5" is 1500.5. Empty text
    // and "0" both mean no goal, while "inf" and "nan" count as not positive rather than
    // unreadable. In minor units the last amount stays 90071992547409 for yen but becomes
    // 90071992547409000 for dinars, which is past the limit.
    const Case cases[] = {
        {"1,500", en, "USD", K::goal, 1500},
        {"1500.7", en, "USD", K::goal, 1500.7},
        {"1.500,5", de, "EUR", K::goal, 1500.5},
        {" 250 ", en, "USD", K::goal, 250},
        {"", en, "USD", K::none, 0},
        {"0", en, "USD", K::none, 0},
        {"abc", en, "USD", K::unreadable, 0},
        {"-5", en, "USD", K::notPositive, 0},
        {"inf", en, "USD", K::notPositive, 0},
        {"nan", en, "USD", K::notPositive, 0},
        {"1e300", en, "USD", K::tooLarge, 0},
        // The same amount fits in yen (no minor digits) but not in dinars (three).
        {"90071992547409", en, "JPY", K::goal, 90071992547409},
        {"90071992547409", en, "KWD", K::tooLarge, 0},
    };
    for (const Case& c : cases) {
        const Verdict v = RevenueGoalField::judge(c.text, c.locale, c.currency);
        EXPECT_EQ(v.kind, c.kind) << c.text << " " << c.currency;
        // The amount is compared only for a goal; the zeros in the other rows just fill the table.
        if (c.kind == K::goal) {
            EXPECT_DOUBLE_EQ(v.amount, c.amount) << c.text;
        }
        // A refusal line exists exactly when the verdict is not stored. Goal and none therefore
        // give no line, and each of the other three kinds must give one.
        EXPECT_EQ(RevenueGoalField::refusal(v).isEmpty(), v.stored()) << c.text;
    }
    EXPECT_EQ(RevenueGoalField::display(0, en), "0");
    // The display rounds to whole units, so 1500.7 reads "1,501". The shown text is thus not
    // always the stored goal, which matters when the field is committed.
    EXPECT_EQ(RevenueGoalField::display(1500.7, en), "1,501");
    EXPECT_EQ(RevenueGoalField::display(1500.7, de), "1.501");
}

TEST_F(RevenuePaneTest, GoalFieldStoresAGoalAndRefusesAnImpossibleOneWithItsOwnLine) {
    auto sales = model();
    RevenuePane pane(revenueServices(*sales));
    pane.show();
    RevenueGoalField* field = pane.goalField();
    EXPECT_EQ(field->text(), "0"); // the default goal shows as 0, not the placeholder
    EXPECT_EQ(field->placeholderText(), "None");

    field->setText("2500.4");
    field->commit();
    EXPECT_EQ(defaults->doubleValue("sales.goal"), std::optional<double>(2500.4));
    EXPECT_EQ(field->text(), "2500.4"); // kept as typed
    EXPECT_FALSE(pane.goalStatus()->text());

    // One is negative, one is beyond the range of a double and one is no number. Each leaves the
    // 2500.4 stored before untouched and puts up a line of its own.
    for (const char* bad : {"-100", "1e400", "lots"}) {
        field->setText(bad);
        field->commit();
        EXPECT_EQ(defaults->doubleValue("sales.goal"), std::optional<double>(2500.4)) << bad;
        ASSERT_TRUE(pane.goalStatus()->text()) << bad;
        EXPECT_FALSE(pane.goalStatus()->ok());
        EXPECT_EQ(field->text(), bad); // what was typed stays for mending
    }
    // An emptied field is a valid answer: it stores 0 instead of removing the setting, and it
    // clears the line left by the last refused text.
    field->setText("");
    field->commit();
    EXPECT_EQ(defaults->doubleValue("sales.goal"), std::optional<double>(0));
    EXPECT_FALSE(pane.goalStatus()->text());
}

TEST_F(RevenuePaneTest, AFractionalGoalShownRoundedIsNotStoredRoundedWhenTheFieldIsLeft) {
    defaults->set("sales.goal", 1500.7);
    auto sales = model();
    RevenuePane pane(revenueServices(*sales));
    pane.show();
    RevenueGoalField* field = pane.goalField();
    EXPECT_EQ(field->text(), "1,501");
    // Reading "1,501" back would give 1501 and overwrite 1500.7. A commit therefore has to notice
    // that the text is still the one the page put there and leave the stored value alone.
    field->commit(); // Return, or focus leaving, with the shown text untouched
    EXPECT_EQ(defaults->doubleValue("sales.goal"), std::optional<double>(1500.7));
    EXPECT_FALSE(pane.goalStatus()->text());
}

TEST_F(RevenuePaneTest, ClosedNotchChoiceStartsFromTheStoredWordAndStoresTheChosenOne) {
    defaults->set("sales.closedShows", "mrr");
    auto sales = model();
    RevenuePane pane(revenueServices(*sales));
    // The picker works with positions and the defaults with words: "mrr" is 3, "goal" is 2, and a
    // word it does not know falls back to 0.
    EXPECT_EQ(pane.closedPicker()->current(), 3);
    pane.closedPicker()->setCurrent(2);
    // The signal is emitted by hand, since no real press happens here; it stands for the user's
    // choice and leads to the word being stored.
    Q_EMIT pane.closedPicker()->chosen(2);
    EXPECT_EQ(defaults->stringValue("sales.closedShows"), std::optional<QString>("goal"));

    defaults->set("sales.closedShows", "nonsense");
    RevenuePane other(revenueServices(*sales));
    EXPECT_EQ(other.closedPicker()->current(), 0); // "Today"
}

TEST_F(RevenuePaneTest, GoogleSectionComesAndGoesWithTheHiddenSwitch) {
    auto sales = model();
    RevenuePane pane(revenueServices(*sales));
    pane.show();
    // While the switch is off there is no section at all, not a hidden one. Code that uses it must
    // ask the page for the pointer each time, as one kept from earlier is no longer valid once the
    // switch goes off.
    EXPECT_EQ(pane.visitorsSection(), nullptr);
    defaults->set("features.googleConnect", true);
    ASSERT_NE(pane.visitorsSection(), nullptr);
    // Between the goal section and the new-sales section.
    const int goalY = pane.goalSection()->mapTo(&pane, QPoint()).y();
    // The section was just inserted into a visible page, so pending layout work has to run before
    // positions mean anything. The goal section's position is read again afterwards for the same
    // reason.
    QCoreApplication::processEvents();
    const int googleY = pane.visitorsSection()->mapTo(&pane, QPoint()).y();
    const int salesY = pane.saleSwitch()->mapTo(&pane, QPoint()).y();
    EXPECT_LT(pane.goalSection()->mapTo(&pane, QPoint()).y(), googleY);
    EXPECT_LT(googleY, salesY);
    (void)goalY;
    defaults->set("features.googleConnect", false);
    EXPECT_EQ(pane.visitorsSection(), nullptr);
}

TEST_F(RevenuePaneTest, CardSwitchesFollowTheAlertCentreAndTryItPlaysSamples) {
    auto sales = model();
    RevenuePane pane(revenueServices(*sales));
    showOnScreen(pane);
    EXPECT_TRUE(pane.saleSwitch()->isChecked());
    EXPECT_FALSE(pane.issueSwitch()->isChecked());
    press(pane.issueSwitch());
    EXPECT_TRUE(alerts.issue);
    // Goes around the page, so its switch can only follow through changed(). The press on the
    // issue switch above tests the other direction, from page to alerts.
    alerts.setSaleAlerts(false); // changed elsewhere
    EXPECT_FALSE(pane.saleSwitch()->isChecked());
    press(pane.sampleSaleButton());
    press(pane.sampleRefundButton());
    EXPECT_EQ(alerts.sampleSales, 1);
    EXPECT_EQ(alerts.sampleRefunds, 1);
}

TEST_F(RevenuePaneTest, EverySectionIsFoundByTheSharedWordsAndItsOwn) {
    auto sales = model();
    RevenuePane pane(revenueServices(*sales));
    pane.show();
    // "Dispute" is among the shared words and keeps every section checked here, whereas "target"
    // belongs to the goal section. Each search replaces the one before, so the goal section hidden
    // by "restricted key" comes back with "target".
    SettingsSearch search{"Dispute", false};
    pane.applySearch(search);
    for (auto* key : pane.keySections())
        EXPECT_FALSE(key->isHidden());
    EXPECT_FALSE(pane.goalSection()->isHidden());
    pane.applySearch({"restricted key", false});
    EXPECT_TRUE(pane.goalSection()->isHidden());
    EXPECT_TRUE(pane.keySections()[0]->isHidden());
    pane.applySearch({"target", false});
    EXPECT_FALSE(pane.goalSection()->isHidden());
    pane.applySearch({"Dodo Payments", false});
    EXPECT_FALSE(pane.keySections()[0]->isHidden()); // the shared words name both providers
}

TEST_F(RevenuePaneTest, StripeFooterLinkOpensThroughTheDesktopAndDodoFooterIsPlain) {
    auto sales = model();
    auto s = revenueServices(*sales);
    QList<QUrl> opened;
    // The hook is set before the page is built from these services. It captures the list by
    // reference, so the list is declared ahead of the page and outlives it.
    s.openUrl = [&](const QUrl& url) { opened << url; };
    RevenuePane pane(s);
    QLabel* stripe = pane.keySections()[0]->footerLabel();
    QLabel* dodo = pane.keySections()[1]->footerLabel();
    EXPECT_EQ(dodo->textFormat(), Qt::PlainText);
    EXPECT_EQ(dodo->text(), "API key from Dodo Payments → Developer → API Keys.");
    // A QLabel that opens external links itself does not emit linkActivated. With that turned off
    // the click arrives as a signal, which the page passes on to openUrl, and the test can emit it
    // directly.
    EXPECT_FALSE(stripe->openExternalLinks());
    Q_EMIT stripe->linkActivated("https://dashboard.stripe.com/apikeys");
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://dashboard.stripe.com/apikeys")});
}
