#pragma once
// The Google section of the Revenue page: signs in with Google in the
// browser (read-only), lets the user pick one Analytics property and one
// Search Console site, checks the choice at once by reading this month's
// figures, and disconnects. Only what Google lists is offered; every name
// from Google is shown as plain text.
#include "Quorvel/Features/SettingsWindow/SettingsWidgets.h"
#include "QuorvelKit/Revenue/Analytics.h"

#include <QString>

#include <optional>
#include <vector>

class QComboBox;
class QPushButton;

namespace Quorvel {

class GoogleSignIn;
class RevenueStatusLine;
class Spinner;
class UserDefaults;
class VisitorsModel;

class RevenueVisitorsSection : public SettingsSection {
    Q_OBJECT
public:
    enum class State { notSetUp, signedOut, waiting, connected };
    static constexpr const char* kPropertyKey = "google.ga4.property";
    static constexpr const char* kSiteKey = "google.searchConsole.site";

    RevenueVisitorsSection(VisitorsModel& visitors, GoogleSignIn& signIn, UserDefaults& defaults,
                           QStringList terms, QWidget* parent = nullptr);

    static QString footerText(bool connected);
    // "Name — Account", or the name alone when the account is empty or the same.
    static QString propertyTitle(const QuorvelKit::Analytics::Property& property);
    // "Works. 1234 visitors this month, 56 search clicks."
    static QString worksText(const QString& property, const QString& site, std::int64_t visitors,
                             std::int64_t clicks);

    State state() const;
    bool connected() const { return connected_; }
    bool connecting() const { return connecting_; }
    bool loadingLists() const { return loadingLists_; }
    const QString& property() const { return property_; }
    const QString& site() const { return site_; }
    std::optional<QString> status() const { return status_; }
    bool statusOK() const { return statusOK_; }
    // The options' texts and values as the pickers offer them.
    QStringList propertyOptions() const;
    QStringList siteOptions() const;
    QComboBox* propertyPicker() const { return propertyPicker_; }
    QComboBox* sitePicker() const { return sitePicker_; }
    QPushButton* connectButton() const { return connectButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* disconnectButton() const { return disconnectButton_; }

    void connectGoogle();
    void cancelSignIn();
    void disconnectGoogle();
    // A picker's choice (by the user, or the single entry of a list).
    void chooseProperty(const QString& id);
    void chooseSite(const QString& url);

Q_SIGNALS:
    // For callers that wait: a list load, a check, a sign-in or a
    // disconnection ended.
    void listsLoaded();
    void checkEnded();
    void connectEnded();
    void disconnectEnded();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend struct RevenueVisitorsWork;
    void setConnected(bool connected);
    void startLoad();
    void applySelection();
    void showStatus(std::optional<QString> status, bool ok);
    void fillPickers();
    void sync();

    VisitorsModel& visitors_;
    GoogleSignIn& signIn_;
    UserDefaults& defaults_;

    bool started_ = false;
    bool connected_ = false;
    bool connecting_ = false;
    std::vector<QuorvelKit::Analytics::Property> properties_;
    std::vector<QuorvelKit::Analytics::Site> sites_;
    QString property_;
    QString site_;
    bool loadingLists_ = false;
    std::optional<QString> status_;
    bool statusOK_ = true;
    // A list load belongs to one connection on screen: a change of the
    // connection or leaving the screen makes its answer void.
    int loadGeneration_ = 0;

    QWidget* notSetUp_;
    QWidget* signInPanel_;
    QPushButton* connectButton_;
    QWidget* connectIcon_;
    Spinner* connectSpinner_;
    QLabel* connectLabel_;
    QWidget* waitingNote_;
    QPushButton* cancelButton_;
    RevenueStatusLine* panelError_;
    QWidget* connectedRows_;
    QPushButton* disconnectButton_;
    QComboBox* propertyPicker_;
    QComboBox* sitePicker_;
    QWidget* statusRow_;
    RevenueStatusLine* statusLine_;
};

} // namespace Quorvel
