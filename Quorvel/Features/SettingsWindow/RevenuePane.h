#pragma once
// The Revenue page of the settings window: the providers' read-only keys,
// the Stripe permissions the stored key lacks, the monthly goal and the
// closed notch's figure, the Google connection (only where the hidden
// switch is set), and the new-sale and refund cards. Everything it changes
// is written at once; it keeps no setting of its own.
#include "Quorvel/Features/SettingsWindow/SettingsPage.h"
#include "Quorvel/Features/SettingsWindow/SettingsServices.h"
#include "QuorvelKit/Revenue/RevenueProvider.h"

#include <QStringList>

#include <set>
#include <utility>
#include <vector>

class QPushButton;

namespace Quorvel {

class RevenueGoalField;
class RevenueKeySection;
class RevenueStatusLine;
class RevenueVisitorsSection;
class SettingsSegmented;
class SettingsSwitch;

class RevenuePane : public SettingsPage {
    Q_OBJECT
public:
    using Provider = QuorvelKit::SalesProvider;

    explicit RevenuePane(const SettingsServices& services, QWidget* parent = nullptr);

    // The words every section of the page is found by.
    static QStringList searchTerms();
    // "Stripe · Dodo Payments connected", "Not connected"; live with a provider.
    static SettingsHeroChip providerStatus(const std::set<Provider>& connected);
    // The closed notch's choices: stored word and title, in order.
    static const std::vector<std::pair<QString, QString>>& closedChoices();
    // The goal section's footer for the main currency.
    static QString goalFooter(const QString& currency);

    void reloadConnected();
    void applySearch(const SettingsSearch& search) override;
    const std::set<Provider>& connected() const { return connected_; }
    std::vector<RevenueKeySection*> keySections() const { return keys_; }
    QWidget* permissionsSection() const { return permissions_; }
    QStringList permissionTitles() const;
    SettingsSection* goalSection() const { return goal_; }
    RevenueGoalField* goalField() const { return goalField_; }
    RevenueStatusLine* goalStatus() const { return goalStatus_; }
    SettingsSegmented* closedPicker() const { return closed_; }
    // None while the hidden switch is off.
    RevenueVisitorsSection* visitorsSection() const { return visitors_; }
    SettingsSwitch* saleSwitch() const { return sale_; }
    SettingsSwitch* issueSwitch() const { return issue_; }
    QPushButton* sampleSaleButton() const { return sampleSale_; }
    QPushButton* sampleRefundButton() const { return sampleRefund_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    UserDefaults& defaults() const;
    void refreshFromModel();
    void refreshAlerts();
    void placeVisitors();

    SettingsServices services_;
    SalesModel* sales_;
    std::set<Provider> connected_;
    std::vector<RevenueKeySection*> keys_;
    SettingsSection* permissions_;
    QWidget* permissionRows_;
    QStringList permissionTitles_;
    SettingsSection* goal_;
    RevenueGoalField* goalField_;
    class SettingsLabel* goalCurrency_;
    RevenueStatusLine* goalStatus_;
    SettingsSegmented* closed_;
    RevenueVisitorsSection* visitors_ = nullptr;
    QWidget* visitorsSlot_;
    SettingsSwitch* sale_;
    SettingsSwitch* issue_;
    QPushButton* sampleSale_;
    QPushButton* sampleRefund_;
};

} // namespace Quorvel
