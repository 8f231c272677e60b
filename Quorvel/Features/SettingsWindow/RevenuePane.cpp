/*
 * Builds the Revenue settings page section by section in the constructor, then keeps it in step
 * with what can change behind it. The sales model's change signal leads to refreshFromModel, the
 * alerts link's to refreshAlerts, and a change of the Google switch in the defaults to
 * placeVisitors. Which providers have a key is read from the keyring by reloadConnected, when the
 * page is shown and when a key section reports a change. The refresh methods write straight into
 * widgets the constructor made, so they can run only once those widgets exist.
 */
#include "Quorvel/Features/SettingsWindow/RevenuePane.h"
#include "Quorvel/Features/SettingsWindow/SettingsWidgets.h"

#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Features/SettingsWindow/RevenueAlertsLink.h"
#include "Quorvel/Features/SettingsWindow/RevenueGoalField.h"
#include "Quorvel/Features/SettingsWindow/RevenueKeySection.h"
#include "Quorvel/Features/SettingsWindow/RevenueVisitorsSection.h"
#include "Quorvel/Features/SettingsWindow/SettingsPanes.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Tools/Revenue/GoogleSignIn.h"
#include "Quorvel/Tools/Revenue/SalesKeys.h"
#include "Quorvel/Tools/Revenue/SalesModel.h"
#include "Quorvel/Tools/Revenue/SalesPermissions.h"
#include "Quorvel/Tools/Revenue/VisitorsModel.h"
#include "QuorvelKit/Revenue/SalesDaily.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Quorvel {

using QuorvelKit::SalesProvider;
using QuorvelKit::SettingsTab;
using Scope = SalesPermissions::Scope;

namespace {

// Works on its own copy of the list, so each section can add words without changing the shared
// terms the next section gets.
QStringList with(QStringList terms, std::initializer_list<const char*> own) {
    for (const char* t : own)
        terms << QString::fromUtf8(t);
    return terms;
}

// One row of the permissions card. refreshFromModel walks the table below, not the model's set of
// refused scopes, so a scope needs an entry there to be listed, and the order of the entries is
// the order of the rows.
struct ScopeText {
    Scope scope;
    const char* raw;
    const char* title;
    const char* subtitle;
};
// Ordered by the scope's stored word, which is how the card lists them.
constexpr ScopeText kScopes[] = {
    {Scope::stripeCharges, "stripeCharges", "Charges: Read",
     "Buyer countries and product names of Stripe sales."},
    {Scope::stripeProducts, "stripeProducts", "Products: Read", "Plan names in Subscriptions."},
    {Scope::stripeSubscriptions, "stripeSubscriptions", "Subscriptions: Read", "MRR, subscribers and churn."},
};

// Worked out afresh from the model's entries at each call, so the result can change whenever the
// sales do; refreshFromModel passes it on to the footer, the label and the goal field together.
QString mainCurrency(const SalesModel& sales) {
    return QString::fromStdString(QuorvelKit::SalesDaily::mainCurrency(sales.entries()));
}

} // namespace

// The shared base list: the privacy and key sections take it as it is, while the later sections
// add words of their own to it. A word added here therefore reaches all of them.
QStringList RevenuePane::searchTerms() {
    return {QStringLiteral("Revenue"),
            QStringLiteral("Sales"),
            QStringLiteral("Stripe"),
            QStringLiteral("Dodo Payments"),
            QStringLiteral("API key"),
            QStringLiteral("Keyring"),
            QStringLiteral("Test connection"),
            QStringLiteral("Remove key"),
            QStringLiteral("Google"),
            QStringLiteral("Google Analytics"),
            QStringLiteral("GA4"),
            QStringLiteral("Search Console"),
            QStringLiteral("Visitors"),
            QStringLiteral("Conversion"),
            QStringLiteral("Goal"),
            QStringLiteral("MRR"),
            QStringLiteral("Subscriptions"),
            QStringLiteral("Refund"),
            QStringLiteral("Dispute"),
            QStringLiteral("Closed notch")};
}

// Walks the fixed provider list instead of the set, so the names come out in that list's order
// however the set sorts them. The flag beside the text is true as soon as one provider is
// connected.
SettingsHeroChip RevenuePane::providerStatus(const std::set<Provider>& connected) {
    QStringList names;
    for (SalesProvider p : QuorvelKit::SalesProviders::kAllCases)
        if (connected.count(p)) names << RevenueKeySection::displayName(p);
    if (names.isEmpty()) return {QStringLiteral("Not connected"), false};
    return {names.join(QStringLiteral(" · ")) + QStringLiteral(" connected"), true};
}

// The position in this list is also the segment's index in the picker, and the first word of each
// pair is what gets stored: "goal" is segment 2. Reordering the pairs moves the segments but keeps
// stored choices valid. The first pair is also what the picker shows when the stored word is
// unknown.
const std::vector<std::pair<QString, QString>>& RevenuePane::closedChoices() {
    static const std::vector<std::pair<QString, QString>> choices{
        {QStringLiteral("today"), QStringLiteral("Today")},
        {QStringLiteral("month"), QStringLiteral("This month")},
        {QStringLiteral("goal"), QStringLiteral("Goal %")},
        {QStringLiteral("mrr"), QStringLiteral("MRR")}};
    return choices;
}

QString RevenuePane::goalFooter(const QString& currency) {
    return QStringLiteral("The goal is in your main currency (") + currency +
           QStringLiteral(
               "). Revenue shows how far the month is and when you'll reach it at the current pace.");
}

// Sections appear in the order they are added here. The chip starts as "Not connected" because the
// constructor itself does not read the keyring; showEvent does that. The refresh calls come at the
// end, after the widgets they fill have been made.
RevenuePane::RevenuePane(const SettingsServices& services, QWidget* parent)
    : SettingsPage(SettingsTab::revenue, providerStatus({}), parent), services_(services),
      sales_(services.sales) {
    // The store is dereferenced for the key sections below and again in refreshFromModel, so the
    // services must carry one; there is no fallback as there is for the alerts link.
    Q_ASSERT_X(sales_, "RevenuePane", "the revenue store is handed in by whoever builds the settings window");
    const QStringList terms = searchTerms();

    // 1. What the page does with the keys.
    auto* privacy = new SettingsSection(QString(), terms);
    privacy->addRow(new SettingsRow(
        QStringLiteral("Read-only and private"),
        QStringLiteral(
            "Quorvel reads this month's and last month's sales and your subscriptions with a read-only key "
            "and shows them in the Revenue tool, on Home and in the closed notch. Keys stay in your "
            "computer's keyring and are only sent to the provider they belong to."),
        new SettingsTileView(QStringLiteral("lock.fill"), SettingsPalette::green()), nullptr));
    addSection(privacy);

    // 2. One section per provider.
    for (SalesProvider provider : QuorvelKit::SalesProviders::kAllCases) {
        // The callback runs after a save attempt or a removal and reads the keyring again, so the
        // chip shows what is really stored and not what the section meant to store.
        auto* section = new RevenueKeySection(provider, *sales_, terms, [this] { reloadConnected(); });
        // The footer's link goes through the opener from the services if one is set, otherwise to
        // the desktop's own handler.
        connect(section, &RevenueKeySection::linkOpened, this, [this](const QUrl& url) {
            if (services_.openUrl)
                services_.openUrl(url);
            else
                QDesktopServices::openUrl(url);
        });
        keys_.push_back(section);
        addSection(section);
    }

    // 3. The Stripe permissions the stored key was refused.
    permissions_ =
        new SettingsSection(QStringLiteral("Your Stripe key can't read everything"),
                            with(terms, {"permission", "restricted key"}),
                            QStringLiteral("Edit the key in Stripe → Developers → API keys and turn these "
                                           "on as Read. Revenue keeps working without them."));
    // The rows sit in a container of their own, so refreshFromModel can empty its layout
    // completely without touching the section's title or footer.
    permissionRows_ = new QWidget;
    auto* pv = new QVBoxLayout(permissionRows_);
    pv->setContentsMargins(0, 0, 0, 0);
    pv->setSpacing(0);
    permissions_->add(permissionRows_);
    addSection(permissions_);

    // 4. Goal and closed notch.
    goal_ = new SettingsSection(QStringLiteral("Goal and closed notch"),
                                with(terms, {"goal", "target", "closed notch", "MRR"}), goalFooter("USD"));
    goalField_ = new RevenueGoalField(defaults());
    // "USD" here and in the footer above is a starting value: refreshFromModel, called at the end
    // of the constructor, replaces both with the main currency of the sales.
    goalCurrency_ = new SettingsLabel(QStringLiteral("USD"), 12, 400, SettingsText::secondary);
    auto* goalTrailing = new QWidget;
    {
        auto* h = new QHBoxLayout(goalTrailing);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(6);
        h->addWidget(goalField_, 0, Qt::AlignVCenter);
        h->addWidget(goalCurrency_, 0, Qt::AlignVCenter);
    }
    goal_->addRow(new SettingsRow(QStringLiteral("Monthly goal"), QString(),
                                  new SettingsTileView(QStringLiteral("target"), SettingsPalette::green()),
                                  goalTrailing));
    goalStatus_ = new RevenueStatusLine;
    // The left margin of 44 equals the inset of the divider below, so the message lines up with
    // it.
    goalStatus_->setContentsMargins(44, 0, 9, 8);
    goal_->add(goalStatus_);
    // The field reports its verdict as a text: an empty one clears the line, and anything else is
    // shown as a warning.
    connect(goalField_, &RevenueGoalField::judged, this, [this](const QString& refusal) {
        goalStatus_->set(refusal.isEmpty() ? std::nullopt : std::optional<QString>(refusal), false);
    });
    goal_->addDivider(44);
    QStringList closedTitles;
    for (const auto& [raw, title] : closedChoices())
        closedTitles << title;
    closed_ = new SettingsSegmented(closedTitles, 290);
    closed_->setAccessibleName(QStringLiteral("Closed notch shows"));
    {
        // A missing word counts as "today", and a word that is not in the list selects segment 0.
        // This affects the display alone: the stored word stays as it is until the user picks a
        // segment. A stored "mrr" gives index 3.
        const QString stored = defaults().stringValue(QStringLiteral("sales.closedShows")).value_or("today");
        const auto& choices = closedChoices();
        const auto it =
            std::find_if(choices.begin(), choices.end(), [&](const auto& c) { return c.first == stored; });
        closed_->setCurrent(it == choices.end() ? 0 : int(it - choices.begin()));
    }
    // Connected after setCurrent above, so setting the initial segment cannot come back here and
    // be written as a choice. The range check guards the lookup in the list.
    connect(closed_, &SettingsSegmented::chosen, this, [this](int index) {
        if (index >= 0 && index < int(closedChoices().size()))
            defaults().set(QStringLiteral("sales.closedShows"), closedChoices()[size_t(index)].first);
    });
    goal_->addRow(new SettingsRow(
        QStringLiteral("Closed notch shows"), QString(),
        new SettingsTileView(QStringLiteral("rectangle.topthird.inset.filled"), SettingsPalette::indigo()),
        closed_));
    addSection(goal_);

    // 5. Google, only where the hidden switch is set.
    visitorsSlot_ = new QWidget;
    auto* slotLayout = new QVBoxLayout(visitorsSlot_);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    // The empty slot is added now to hold the place between the goal and the new-sale cards. The
    // Google section can be created and deleted later, and putting it into the slot keeps the page
    // order.
    addSection(visitorsSlot_);

    // 6. New sales.
    auto* alerts =
        new SettingsSection(QStringLiteral("New sales"), with(terms, {"sale", "alert", "notification"}),
                            QStringLiteral("Revenue refreshes every five minutes. A new sale drops out of "
                                           "the notch with its amount and today's total; the sound follows "
                                           "Agents → Play a sound."));
    sale_ = new SettingsSwitch(QStringLiteral("Show a card for each new sale"));
    alerts->addRow(new SettingsRow(
        QStringLiteral("Show a card for each new sale"), QString(),
        new SettingsTileView(QStringLiteral("bell.badge.fill"), SettingsPalette::green()), sale_));
    alerts->addDivider(44);
    issue_ = new SettingsSwitch(QStringLiteral("Show a card for each refund and dispute"));
    alerts->addRow(new SettingsRow(
        QStringLiteral("Show a card for each refund and dispute"),
        QStringLiteral("Disputes have a deadline: answer them in your provider's dashboard."),
        new SettingsTileView(QStringLiteral("exclamationmark.arrow.circlepath"), SettingsPalette::red()),
        issue_));
    alerts->addDivider(44);
    sampleSale_ = settingsButton(QStringLiteral("Sale"));
    sampleRefund_ = settingsButton(QStringLiteral("Refund"));
    auto* samples = new QWidget;
    {
        auto* h = new QHBoxLayout(samples);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(6);
        h->addWidget(sampleSale_);
        h->addWidget(sampleRefund_);
    }
    alerts->addRow(new SettingsRow(
        QStringLiteral("Try it"), QStringLiteral("Shows a sample card. Nothing is sent anywhere."),
        new SettingsTileView(QStringLiteral("play.fill"), SettingsPalette::blue()), samples));
    addSection(alerts);

    // The switches listen to clicked, which Qt does not send for setChecked. refreshAlerts can
    // therefore set them from the link without the value being written back to the link in a loop.
    if (auto* link = services_.revenueAlerts) {
        connect(sale_, &QAbstractButton::clicked, this, [link](bool on) { link->setSaleAlerts(on); });
        connect(issue_, &QAbstractButton::clicked, this, [link](bool on) { link->setIssueAlerts(on); });
        connect(sampleSale_, &QPushButton::clicked, link, &RevenueAlertsLink::showSampleSale);
        connect(sampleRefund_, &QPushButton::clicked, link, &RevenueAlertsLink::showSampleRefund);
        // The switches follow the link when its settings change elsewhere, not just on a click
        // here.
        connect(link, &RevenueAlertsLink::changed, this, &RevenuePane::refreshAlerts);
    } else {
        // With no link there is nothing to store the choice or show a sample, so the four controls
        // are disabled, and refreshAlerts leaves both switches off.
        for (QWidget* w : std::initializer_list<QWidget*>{sale_, issue_, sampleSale_, sampleRefund_})
            w->setEnabled(false);
    }
    refreshAlerts();

    connect(sales_, &SalesModel::changed, this, &RevenuePane::refreshFromModel);
    // The signal carries the name of the changed key; other keys are ignored, so moving the closed
    // notch's picker does not rebuild anything here.
    connect(&defaults(), &UserDefaults::changed, this, [this](const QString& key) {
        if (key == QLatin1String("features.googleConnect")) placeVisitors();
    });
    refreshFromModel();
    placeVisitors();
}

// The goal field, the closed notch's choice and the Google switch all go through here, so they use
// the same store: the one handed in, or the standard one.
UserDefaults& RevenuePane::defaults() const {
    return services_.defaults ? *services_.defaults : UserDefaults::standard();
}

// This class listens to no signal from the keyring, so the chip is brought up to date each time
// the page comes up.
void RevenuePane::showEvent(QShowEvent* event) {
    SettingsPage::showEvent(event);
    reloadConnected();
    placeVisitors();
}

void RevenuePane::applySearch(const SettingsSearch& search) {
    SettingsPage::applySearch(search);
    // The Google section is a child of the slot, so the slot has to follow it. isHidden() tells
    // whether the section itself was hidden, whatever its parent does. isVisible() would be false
    // as long as the slot is hidden, and the slot could then not come back.
    visitorsSlot_->setVisible(visitors_ && !visitors_->isHidden());
    syncGaps();
}

// Collects a new set and then replaces the old one, so a provider whose key was removed drops out.
// Just the presence of a key counts; its text is not kept.
void RevenuePane::reloadConnected() {
    std::set<Provider> now;
    for (SalesProvider p : QuorvelKit::SalesProviders::kAllCases)
        if (SalesKeys::read(p)) now.insert(p);
    connected_ = now;
    setChip(providerStatus(connected_));
}

QStringList RevenuePane::permissionTitles() const {
    return permissionTitles_;
}

// Runs at the end of the constructor and on each change of the sales model, so it must cope with
// being called when nothing it shows has changed.
void RevenuePane::refreshFromModel() {
    // The refused scopes, listed by their stored word.
    QStringList titles;
    for (const ScopeText& s : kScopes)
        if (sales_->refused().count(s.scope)) titles << QString::fromUtf8(s.title);
    // The titles differ from scope to scope, so comparing the two lists is enough to tell whether
    // the refused set changed. If it did not, the existing rows stay instead of being rebuilt on
    // each sales update.
    if (titles != permissionTitles_) {
        permissionTitles_ = titles;
        auto* layout = permissionRows_->layout();
        // takeAt hands over the layout item, which does not own its widget: both must be deleted,
        // the widget first because it is reached through the item.
        while (QLayoutItem* item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const ScopeText& s : kScopes)
            if (sales_->refused().count(s.scope))
                layout->addWidget(new SettingsRow(
                    QString::fromUtf8(s.title), QString::fromUtf8(s.subtitle),
                    new SettingsTileView(QStringLiteral("key.fill"), SettingsPalette::orange()), nullptr));
    }
    // With no refused scope the whole card goes, title and footer included. The gaps are synced at
    // the end, once this is settled.
    permissions_->setPresent(!titles.isEmpty());

    const QString currency = mainCurrency(*sales_);
    goal_->setFooter(goalFooter(currency));
    goalCurrency_->setText(currency);
    goalField_->setCurrency(currency.toStdString());
    syncGaps();
}

// A missing link reads as off for both switches, so this can also be called without one.
void RevenuePane::refreshAlerts() {
    auto* link = services_.revenueAlerts;
    sale_->setChecked(link && link->saleAlerts());
    issue_->setChecked(link && link->issueAlerts());
}

// Brings the Google section in line with the switch and can be called repeatedly: it creates the
// section if it is wanted and absent, deletes it if it is unwanted and present, and otherwise just
// updates the slot. The visitors store is asked for at the moment the section is created, not
// before.
void RevenuePane::placeVisitors() {
    const bool on = defaults().boolValue(QStringLiteral("features.googleConnect")).value_or(false);
    // Without the visitors store and the sign-in handed in there is no
    // Google section to show.
    if (on && !visitors_ && services_.visitors && services_.googleSignIn) {
        visitors_ = new RevenueVisitorsSection(services_.visitors(), *services_.googleSignIn, defaults(),
                                               searchTerms());
        visitorsSlot_->layout()->addWidget(visitors_);
        // The section missed any search entered before it existed, so it is given the current one
        // at once.
        visitors_->setSearch(search());
    } else if (!on && visitors_) {
        // Deleting the widget also takes it out of the slot's layout. The pointer must be cleared
        // with it, because the slot's visibility below and the next call both test it.
        delete visitors_;
        visitors_ = nullptr;
    }
    visitorsSlot_->setVisible(visitors_ && !visitors_->isHidden());
    syncGaps();
}

} // namespace Quorvel
