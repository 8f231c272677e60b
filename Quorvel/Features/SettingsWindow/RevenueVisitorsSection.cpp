/*
 * Runs the Google part of the Revenue page: signing in, picking an Analytics property and a Search
 * Console site, checking them and disconnecting. A user action changes the section's fields, and
 * sync() then redraws the widgets from them, while fillPickers() rebuilds the two combo boxes.
 * Work that waits for an answer is done by the coroutines in RevenueVisitorsWork, which look
 * whether the section still exists before they write to it. A list load also carries a generation
 * number, so an answer that arrives after the section was hidden or the connection changed is
 * dropped. A new choice is stored first, then the visitors model reloads its settings and is
 * refreshed.
 */
#include "Quorvel/Features/SettingsWindow/RevenueVisitorsSection.h"
#include "Quorvel/Features/SettingsWindow/SettingsKeyboard.h"
#include "Quorvel/Features/SettingsWindow/SettingsWidgets.h"

#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Widgets/BrandMarks.h"
#include "Quorvel/Design/Widgets/Spinner.h"
#include "Quorvel/Features/SettingsWindow/RevenueKeySection.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Tools/Revenue/GoogleAPI.h"
#include "Quorvel/Tools/Revenue/GoogleSignIn.h"
#include "Quorvel/Tools/Revenue/VisitorsModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <exception>

namespace Quorvel {

using QuorvelKit::VisitorPeriod;
namespace Analytics = QuorvelKit::Analytics;

namespace {

// The step number on a blue disc.
class StepDisc : public QWidget {
public:
    // The fixed square makes the ellipse drawn into rect() a circle.
    explicit StepDisc(int number) : number_(number) { setFixedSize(20, 20); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(SettingsPalette::blue());
        p.drawEllipse(rect());
        // The pen was off so that the disc has no outline; text is drawn with the pen, so it has
        // to be set again for the number.
        p.setPen(Qt::white);
        p.setFont(Fonts::system(11, Fonts::Weight::bold));
        p.drawText(rect(), Qt::AlignCenter, QString::number(number_));
    }

private:
    int number_;
};

// The Google mark in a 26-point frame, as a row icon that does not lift.
class GoogleRowIcon : public SettingsRowIcon {
public:
    // The mark of 22 points is centred in a box of 34: (34 - 22) / 2 = 6 on each side. Mouse
    // events pass through to the row beneath.
    GoogleRowIcon() {
        setFixedSize(34, 34);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* logo = new GoogleGLogo(22, this);
        logo->setGeometry(6, 6, 22, 22);
    }
    void setLifted(bool) override {}
};

QString error(std::exception_ptr failure) {
    return GoogleAPI::describe(failure);
}

// An exception_ptr cannot be asked for its type, so the exception is thrown again and caught here.
// The pointer must hold an exception; connect() calls this only after a failure.
bool cancelled(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const GoogleError& e) {
        return e.kind() == GoogleError::Kind::cancelled;
    } catch (...) {
        return false;
    }
}

} // namespace

// The section's asynchronous work. Each holds the section weakly: a section
// that left the screen meanwhile is not touched.
struct RevenueVisitorsWork {
    using Section = RevenueVisitorsSection;

    // Reads both lists, then fills the pickers and may choose for the user. The section exists
    // when the coroutine starts, as startLoad passes itself, but after the first co_await it may
    // be gone.
    static QCoro::Task<> loadLists(QPointer<Section> section, int generation) {
        // The cache outlives the section; the section may not outlive the reads.
        GoogleAPI::TokenCache& tokens = section->signIn_.tokens();
        // Both reads are called before the first co_await, so the request for the sites does not
        // have to wait for the properties to arrive.
        auto propertiesTask = GoogleAPI::properties(tokens);
        auto sitesTask = GoogleAPI::sites(tokens);
        std::vector<Analytics::Property> properties;
        std::vector<Analytics::Site> sites;
        std::exception_ptr failure;
        // A failure of either read fails the whole load: the results are still in locals, so if
        // the sites fail, the properties already read are not taken over. The exception is kept
        // for later because the section must be checked before anything is shown.
        try {
            properties = co_await propertiesTask;
            sites = co_await sitesTask;
        } catch (...) {
            failure = std::current_exception();
        }
        // The load is outdated if the section went away or the generation moved on. It then ends
        // silently, without listsLoaded. The loading flag needs no reset here: hideEvent and
        // setConnected clear it when they raise the number.
        if (!section || section->loadGeneration_ != generation) co_return;
        Section& s = *section;
        // Lists from an earlier load stay in place. Once the flag is off, refilling the pickers
        // turns a "Loading…" entry back into "None".
        if (failure) {
            s.showStatus(error(failure), false);
            s.loadingLists_ = false;
            s.fillPickers();
            s.sync();
            Q_EMIT s.listsLoaded();
            co_return;
        }
        s.properties_ = std::move(properties);
        s.sites_ = std::move(sites);
        s.fillPickers();
        // Chooses for the user only if nothing is stored and there is exactly one candidate. With
        // one property its id is stored and checked as if it had been picked; with two the picker
        // stays on "None". The same goes for the site below.
        if (s.property_.isEmpty() && s.properties_.size() == 1)
            s.chooseProperty(QString::fromStdString(s.properties_.front().id));
        if (s.site_.isEmpty() && s.sites_.size() == 1)
            s.chooseSite(QString::fromStdString(s.sites_.front().url));
        if (s.properties_.empty() && s.sites_.empty())
            s.showStatus(
                QStringLiteral("This Google account has no Analytics properties or Search Console sites."),
                false);
        // The flag was still on during the first fill, so an empty list then read "Loading…"; this
        // second fill makes it "None". The signal comes last, when fields and widgets agree.
        s.loadingLists_ = false;
        s.fillPickers();
        s.sync();
        Q_EMIT s.listsLoaded();
    }

    // Refreshes the model for the current choice and turns the outcome into the status text. The
    // section is held weakly, but the model is a plain pointer and must live until the refresh is
    // done.
    static QCoro::Task<> check(QPointer<Section> section, VisitorsModel* visitors) {
        co_await visitors->refresh(true);
        if (!section) co_return;
        Section& s = *section;
        // An error takes precedence over the figures, so numbers the model may still hold are not
        // reported as a success.
        if (const auto& failure = visitors->error()) {
            s.showStatus(*failure, false);
        } else {
            // A month without an entry counts as 0 and is still a working connection.
            const auto counts = visitors->counts();
            const auto search = visitors->search();
            const auto visits = counts.find(VisitorPeriod::month);
            const auto clicks = search.find(VisitorPeriod::month);
            s.showStatus(Section::worksText(s.property_, s.site_, visits == counts.end() ? 0 : visits->second,
                                            clicks == search.end() ? 0 : clicks->second.clicks),
                         true);
        }
        Q_EMIT s.checkEnded();
    }

    // Waits for the browser sign-in and handles its three endings: success, cancelled and failed.
    // connectEnded follows each of them as long as the section still exists.
    static QCoro::Task<> connect(QPointer<Section> section, GoogleSignIn* signIn) {
        std::exception_ptr failure;
        try {
            co_await signIn->signIn();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!section) co_return;
        Section& s = *section;
        if (!failure) {
            // The waiting state ends before setConnected redraws the section, and the model has
            // reloaded its settings before the list load that setConnected starts.
            s.connecting_ = false;
            s.visitors_.reloadSettings();
            s.setConnected(true);
        } else {
            // A sign-in the user cancelled ends without a message. The sync() after it is needed
            // for that case too, since showStatus was skipped, and it redraws the button now that
            // connecting_ is off.
            if (!cancelled(failure)) s.showStatus(error(failure), false);
            s.connecting_ = false;
            s.sync();
        }
        Q_EMIT s.connectEnded();
    }

    static QCoro::Task<> disconnect(QPointer<Section> section, VisitorsModel* visitors) {
        const bool told = co_await visitors->disconnectGoogle();
        if (!section) co_return;
        Section& s = *section;
        // The lists and both choices belong to the account that was just left. They are emptied in
        // memory and in the defaults, so that the next sign-in starts without them.
        s.properties_.clear();
        s.sites_.clear();
        s.property_.clear();
        s.site_.clear();
        s.defaults_.set(QString::fromLatin1(Section::kPropertyKey), QString());
        s.defaults_.set(QString::fromLatin1(Section::kSiteKey), QString());
        // Removes the result of the last check, which no longer applies. The warning below may
        // then take its place.
        s.showStatus(std::nullopt, true);
        // The sign-in is gone from this computer either way; when Google did
        // not confirm the revocation the user must know the access may live on.
        if (!told)
            s.showStatus(
                QStringLiteral("Disconnected on this computer, but Google couldn't be told. Remove Quorvel's "
                               "access in your Google account."),
                false);
        // disconnectGoogle disabled the button for the duration of the wait; without this it would
        // still be disabled after the next sign-in.
        s.disconnectButton_->setEnabled(true);
        // Raises the generation, so a list load still under way for the old account is dropped,
        // and switches to the sign-in panel. A warning set above shows there, because sync() sends
        // failures to that panel's line as well.
        s.setConnected(false);
        Q_EMIT s.disconnectEnded();
    }
};

QString RevenueVisitorsSection::footerText(bool connected) {
    if (connected)
        return QStringLiteral(
            "Quorvel reads totals only: visitors per day range from Google Analytics and clicks, "
            "impressions and position from Search Console, never individual visitors. Disconnect "
            "to remove the access from this computer and revoke it at Google.");
    return QStringLiteral(
        "Read-only access. Quorvel never changes anything in your Google accounts, and the sign-in "
        "stays in your computer's keyring.");
}

// The account is added only if it says something new: name "Shop" with account "Studio" gives
// "Shop — Studio", while an empty account or one also called "Shop" gives just "Shop".
QString RevenueVisitorsSection::propertyTitle(const Analytics::Property& property) {
    const QString name = QString::fromStdString(property.name);
    const QString account = QString::fromStdString(property.account);
    if (account.isEmpty() || account == name) return name;
    return name + QStringLiteral(" — ") + account;
}

// Each choice that is set adds its own part, so a figure for something not chosen is left out.
// With a property, a site, 1200 visitors and 85 clicks it reads "Works. 1200 visitors this month,
// 85 search clicks."; with the property alone it ends after "this month".
QString RevenueVisitorsSection::worksText(const QString& property, const QString& site, std::int64_t visitors,
                                          std::int64_t clicks) {
    QStringList parts;
    if (!property.isEmpty()) parts << QString::number(visitors) + QStringLiteral(" visitors this month");
    if (!site.isEmpty()) parts << QString::number(clicks) + QStringLiteral(" search clicks");
    return QStringLiteral("Works. ") + parts.join(QStringLiteral(", ")) + QStringLiteral(".");
}

// Builds the widgets for all states once; from then on sync() just shows and hides them. No list
// load starts here, as that waits for showEvent.
RevenueVisitorsSection::RevenueVisitorsSection(VisitorsModel& visitors, GoogleSignIn& signIn,
                                               UserDefaults& defaults, QStringList terms, QWidget* parent)
    : SettingsSection(
          QStringLiteral("Visitors and Google Search"),
          [&] {
              // This runs while the base class is still being constructed, so it may touch the
              // parameter but none of the section's members.
              terms << QStringLiteral("visitors") << QStringLiteral("conversion")
                    << QStringLiteral("Google Analytics") << QStringLiteral("GA4")
                    << QStringLiteral("Search Console") << QStringLiteral("Google");
              return terms;
          }(),
          footerText(false), false, parent),
      visitors_(visitors), signIn_(signIn), defaults_(defaults) {
    setObjectName(QStringLiteral("RevenueVisitorsSection"));
    // Having a refresh token counts as being connected. Whether Google still accepts it shows when
    // the lists are loaded.
    connected_ = GoogleAPI::refreshToken().has_value();
    // A key that was not stored becomes an empty string, which stands for "nothing chosen"
    // throughout this class.
    property_ = defaults_.stringValue(QString::fromLatin1(kPropertyKey)).value_or(QString());
    site_ = defaults_.stringValue(QString::fromLatin1(kSiteKey)).value_or(QString());

    // The section holds three blocks for four states: this row, the sign-in panel, which serves
    // both signed out and waiting, and the connected rows. sync() shows one of them at a time.
    notSetUp_ = new SettingsRow(
        QStringLiteral("Google"), QStringLiteral("Google sign-in isn't set up in this build."),
        new SettingsTileView(QStringLiteral("exclamationmark.triangle.fill"), SettingsPalette::orange()),
        nullptr);
    add(notSetUp_);

    signInPanel_ = new QWidget;
    {
        auto* v = new QVBoxLayout(signInPanel_);
        v->setContentsMargins(12, 12, 12, 12);
        v->setSpacing(12);
        v->addWidget(new SettingsLabel(QStringLiteral("How it works"), 13, 600));
        const QStringList steps{QStringLiteral("Click “Connect with Google” below"),
                                QStringLiteral("Sign in and grant read-only access to your analytics"),
                                QStringLiteral("Select the GA4 property and Search Console site to connect")};
        for (int i = 0; i < steps.size(); ++i) {
            auto* line = new QWidget;
            auto* h = new QHBoxLayout(line);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(10);
            h->addWidget(new StepDisc(i + 1), 0, Qt::AlignVCenter);
            h->addWidget(new SettingsLabel(steps[i], 13), 1, Qt::AlignVCenter);
            v->addWidget(line);
        }
        auto* actions = new QWidget;
        auto* h = new QHBoxLayout(actions);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(10);
        connectButton_ = new QPushButton;
        connectButton_->setCursor(Qt::PointingHandCursor);
        connectButton_->setAccessibleName(QStringLiteral("Connect with Google"));
        SettingsKeyboard::reach(connectButton_, {{}, 4});
        {
            auto* inner = new QHBoxLayout(connectButton_);
            inner->setContentsMargins(14, 7, 14, 7);
            inner->setSpacing(8);
            connectIcon_ = new GoogleGLogo(16);
            connectIcon_->setFixedSize(16, 16);
            connectSpinner_ = new Spinner;
            connectSpinner_->setFixedSize(16, 16);
            connectLabel_ = new QLabel(QStringLiteral("Connect with Google"));
            connectLabel_->setTextFormat(Qt::PlainText);
            connectLabel_->setFont(Fonts::system(13, Fonts::Weight::medium));
            inner->addWidget(connectIcon_, 0, Qt::AlignVCenter);
            inner->addWidget(connectSpinner_, 0, Qt::AlignVCenter);
            inner->addWidget(connectLabel_, 0, Qt::AlignVCenter);
            // The button's content is a layout of its own and not its text, and QPushButton does
            // not count such a layout in its size hint. Without this minimum the content could be
            // cut off. sync() sets it again when the label changes.
            connectButton_->setMinimumSize(inner->sizeHint());
        }
        h->addWidget(connectButton_, 0, Qt::AlignVCenter);
        waitingNote_ =
            new SettingsLabel(QStringLiteral("Finish in your browser."), 11, 400, SettingsText::secondary);
        cancelButton_ = settingsButton(QStringLiteral("Cancel"));
        h->addWidget(waitingNote_, 0, Qt::AlignVCenter);
        h->addWidget(cancelButton_, 0, Qt::AlignVCenter);
        h->addStretch(1);
        v->addWidget(actions);
        // The panel needs its own line because statusLine_ sits in the connected rows, which are
        // hidden while signed out.
        panelError_ = new RevenueStatusLine;
        v->addWidget(panelError_);
    }
    add(signInPanel_);

    connectedRows_ = new QWidget;
    {
        auto* v = new QVBoxLayout(connectedRows_);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        auto* trailing = new QWidget;
        auto* h = new QHBoxLayout(trailing);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        // The badge's text is fixed because the rows around it are visible only while connected.
        h->addWidget(new SettingsStatusBadge(QStringLiteral("Connected"), true), 0, Qt::AlignVCenter);
        disconnectButton_ = settingsButton(QStringLiteral("Disconnect"));
        h->addWidget(disconnectButton_, 0, Qt::AlignVCenter);
        v->addWidget(new SettingsRow(QStringLiteral("Google"), QString(), new GoogleRowIcon, trailing));
        v->addWidget(new SettingsDivider(44));
        propertyPicker_ = new QComboBox;
        // The fixed width keeps both boxes the same size however long the names in them are.
        propertyPicker_->setFixedWidth(240);
        propertyPicker_->setAccessibleName(QStringLiteral("Google Analytics property"));
        SettingsKeyboard::reach(propertyPicker_, {{}, 4});
        v->addWidget(
            new SettingsRow(QStringLiteral("Google Analytics property"),
                            QStringLiteral("Visitors and conversion in Revenue."),
                            new SettingsTileView(QStringLiteral("chart.bar.fill"), SettingsPalette::orange()),
                            propertyPicker_));
        v->addWidget(new SettingsDivider(44));
        sitePicker_ = new QComboBox;
        sitePicker_->setFixedWidth(240);
        sitePicker_->setAccessibleName(QStringLiteral("Search Console site"));
        SettingsKeyboard::reach(sitePicker_, {{}, 4});
        v->addWidget(new SettingsRow(
            QStringLiteral("Search Console site"),
            QStringLiteral("Google Search clicks, impressions and position."),
            new SettingsTileView(QStringLiteral("magnifyingglass"), SettingsPalette::blue()), sitePicker_));
        statusRow_ = new QWidget;
        auto* sv = new QVBoxLayout(statusRow_);
        sv->setContentsMargins(0, 0, 0, 0);
        sv->setSpacing(0);
        sv->addWidget(new SettingsDivider(44));
        statusLine_ = new RevenueStatusLine;
        statusLine_->setContentsMargins(44, 8, 0, 8);
        sv->addWidget(statusLine_);
        v->addWidget(statusRow_);
        // The divider goes with the line once it has faded out.
        QObject::connect(statusLine_, &RevenueStatusLine::gone, statusRow_, [this] {
            // A new status may have been set by the time the old line is gone, and then the row
            // has to stay.
            if (!status_) statusRow_->setVisible(false);
        });
    }
    add(connectedRows_);

    QObject::connect(connectButton_, &QPushButton::clicked, this, &RevenueVisitorsSection::connectGoogle);
    QObject::connect(cancelButton_, &QPushButton::clicked, this, &RevenueVisitorsSection::cancelSignIn);
    QObject::connect(disconnectButton_, &QPushButton::clicked, this,
                     &RevenueVisitorsSection::disconnectGoogle);
    // activated is sent when the user picks an entry, not when code sets the index, so refilling a
    // box does not store a choice. The id travels as the item's data; the visible text is just a
    // title.
    QObject::connect(propertyPicker_, &QComboBox::activated, this,
                     [this](int index) { chooseProperty(propertyPicker_->itemData(index).toString()); });
    QObject::connect(sitePicker_, &QComboBox::activated, this,
                     [this](int index) { chooseSite(sitePicker_->itemData(index).toString()); });
    // The lists are still empty at this point, so a stored property or site appears as its raw id
    // or address until a load brings the names.
    fillPickers();
    sync();
}

// Worked out from the fields at each call, so there is no stored state to keep in step. The order
// matters: without a client ID nothing else counts, not even an existing sign-in, and being
// connected wins over a sign-in in progress.
RevenueVisitorsSection::State RevenueVisitorsSection::state() const {
    if (!GoogleAPI::clientID()) return State::notSetUp;
    if (connected_) return State::connected;
    return connecting_ ? State::waiting : State::signedOut;
}

// started_ marks one stay on screen, so further show events during it do not load again. The lists
// are loaded only if there is a sign-in; otherwise setConnected starts the load once there is one.
void RevenueVisitorsSection::showEvent(QShowEvent* event) {
    SettingsSection::showEvent(event);
    if (!started_) {
        started_ = true;
        sync();
        if (connected_) startLoad();
    }
}

void RevenueVisitorsSection::hideEvent(QHideEvent* event) {
    SettingsSection::hideEvent(event);
    // Leaving the screen ends the list load; coming back loads again.
    if (started_ && !isVisible()) {
        // The running load compares its number with this one when it resumes and gives up.
        // Clearing started_ below is what makes the next show event load again.
        ++loadGeneration_;
        loadingLists_ = false;
        started_ = false;
    }
}

// Only a real change ends the current load and, when now connected, starts a new one; the redraw
// happens either way.
void RevenueVisitorsSection::setConnected(bool connected) {
    const bool changed = connected != connected_;
    connected_ = connected;
    if (changed) {
        // Must come before startLoad, which hands the current number to the new load. If load 3 is
        // still waiting, the number becomes 4 and the late answer for 3 is ignored.
        ++loadGeneration_;
        loadingLists_ = false;
        if (connected_) startLoad();
    }
    fillPickers();
    sync();
}

// Uses the current generation without raising it; callers that replace a running load do that
// first. The returned task is dropped on purpose: the coroutine runs on by itself and reports
// through the section.
void RevenueVisitorsSection::startLoad() {
    loadingLists_ = true;
    fillPickers();
    sync();
    (void)RevenueVisitorsWork::loadLists(QPointer<RevenueVisitorsSection>(this), loadGeneration_);
}

void RevenueVisitorsSection::chooseProperty(const QString& id) {
    // Picking the current entry again writes nothing and starts no check.
    if (id == property_) return;
    property_ = id;
    // Stored before applySelection, which tells the model to reload its settings. An empty id,
    // from the "None" entry, is stored in the same way and clears the choice.
    defaults_.set(QString::fromLatin1(kPropertyKey), id);
    fillPickers();
    applySelection();
}

// Works like chooseProperty for the other picker. The two choices are independent: either may be
// empty while the other is in use.
void RevenueVisitorsSection::chooseSite(const QString& url) {
    if (url == site_) return;
    site_ = url;
    defaults_.set(QString::fromLatin1(kSiteKey), url);
    fillPickers();
    applySelection();
}

// Makes the model take up the stored choice and then checks it against Google. With neither a
// property nor a site there is nothing to ask for, so the status is cleared and checkEnded is sent
// at once, so that whoever waits for the signal still gets it.
void RevenueVisitorsSection::applySelection() {
    visitors_.reloadSettings();
    if (property_.isEmpty() && site_.isEmpty()) {
        showStatus(std::nullopt, true);
        Q_EMIT checkEnded();
        return;
    }
    (void)RevenueVisitorsWork::check(QPointer<RevenueVisitorsSection>(this), &visitors_);
}

void RevenueVisitorsSection::connectGoogle() {
    // Refuses a second sign-in while one is running, one on top of an existing connection, and one
    // in a build without a client ID.
    if (connecting_ || connected_ || state() == State::notSetUp) return;
    // Set before the coroutine starts, as that runs straight away up to its first wait. The panel
    // then already shows the waiting state, and the message of an earlier attempt is gone.
    connecting_ = true;
    showStatus(std::nullopt, true);
    sync();
    (void)RevenueVisitorsWork::connect(QPointer<RevenueVisitorsSection>(this), &signIn_);
}

// Asks the sign-in to stop and changes nothing itself: the panel stays in the waiting state until
// the signIn() that connect() awaits has ended, and the fields are reset there.
void RevenueVisitorsSection::cancelSignIn() {
    signIn_.cancel();
}

void RevenueVisitorsSection::disconnectGoogle() {
    // Blocks a second press while the first is being carried out; the coroutine enables the button
    // again.
    disconnectButton_->setEnabled(false);
    (void)RevenueVisitorsWork::disconnect(QPointer<RevenueVisitorsSection>(this), &visitors_);
}

// No text clears the line. The flag picks the look and also the place: a failure shows in the
// sign-in panel too, a success only in the connected rows.
void RevenueVisitorsSection::showStatus(std::optional<QString> status, bool ok) {
    status_ = std::move(status);
    statusOK_ = ok;
    sync();
}

// Reads the entries as the box shows them, so the leading "None" or "Loading…" is part of the
// result, as is a stored choice missing from Google's list.
QStringList RevenueVisitorsSection::propertyOptions() const {
    QStringList out;
    for (int i = 0; i < propertyPicker_->count(); ++i)
        out << propertyPicker_->itemText(i);
    return out;
}

QStringList RevenueVisitorsSection::siteOptions() const {
    QStringList out;
    for (int i = 0; i < sitePicker_->count(); ++i)
        out << sitePicker_->itemText(i);
    return out;
}

// Rebuilds both boxes from the lists and the stored choices. The selection comes from property_
// and site_, not from what the box showed before, so those fields must be set before the call.
void RevenueVisitorsSection::fillPickers() {
    auto fill = [](QComboBox* picker, const QString& first,
                   const std::vector<std::pair<QString, QString>>& options, const QString& chosen) {
        // Clearing and refilling moves the current index several times; with signals blocked
        // nothing outside sees these steps.
        const QSignalBlocker block(picker);
        picker->clear();
        // The first entry carries an empty value, the same as a field without a choice, so the
        // search below finds it when nothing is chosen.
        picker->addItem(first, QString());
        for (const auto& [value, text] : options)
            picker->addItem(text, value);
        // With options A and B the box holds "None", A, B: a chosen A gives index 1. A chosen C is
        // not found, is added at the end and gets index 3.
        int index = picker->findData(chosen);
        if (index < 0) {
            // A stored choice Google no longer lists stays stored and shows
            // as it is, so nothing changes behind the user's back.
            picker->addItem(chosen, chosen);
            index = picker->count() - 1;
        }
        picker->setCurrentIndex(index);
    };
    std::vector<std::pair<QString, QString>> properties;
    for (const auto& p : properties_)
        properties.emplace_back(QString::fromStdString(p.id), propertyTitle(p));
    std::vector<std::pair<QString, QString>> sites;
    for (const auto& s : sites_)
        sites.emplace_back(QString::fromStdString(s.url), QString::fromStdString(s.name()));
    const QString loading = QStringLiteral("Loading…");
    const QString none = QStringLiteral("None");
    // "Loading…" stands in only as long as there is nothing to list. During a reload with earlier
    // results at hand the box keeps them, with "None" on top.
    fill(propertyPicker_, loadingLists_ && properties_.empty() ? loading : none, properties, property_);
    fill(sitePicker_, loadingLists_ && sites_.empty() ? loading : none, sites, site_);
}

// Redraws the section from its fields and starts no work, so it can be called after any change,
// and more than once in a row.
void RevenueVisitorsSection::sync() {
    const State s = state();
    setFooter(footerText(connected_));
    notSetUp_->setVisible(s == State::notSetUp);
    signInPanel_->setVisible(s == State::signedOut || s == State::waiting);
    connectedRows_->setVisible(s == State::connected);
    connectButton_->setEnabled(!connecting_);
    connectIcon_->setVisible(!connecting_);
    // The colour is fetched from the palette at each call rather than once in the constructor.
    connectSpinner_->setColor(SettingsPalette::text(SettingsText::secondary));
    connectSpinner_->setVisible(connecting_);
    connectLabel_->setText(connecting_ ? QStringLiteral("Waiting for Google…")
                                       : QStringLiteral("Connect with Google"));
    connectButton_->setAccessibleName(connectLabel_->text());
    // The label has just changed, and "Waiting for Google…" does not take the same room as
    // "Connect with Google", so the minimum is measured again.
    connectButton_->setMinimumSize(connectButton_->layout()->sizeHint());
    waitingNote_->setVisible(connecting_);
    cancelButton_->setVisible(connecting_);
    // Both lines are set whatever the state is; the one in the hidden block is simply not seen. A
    // failure therefore stays readable when the section changes from connected to signed out.
    panelError_->set(status_ && !statusOK_ ? status_ : std::nullopt, false);
    // The row is only switched on here. When the status is cleared it stays until the line has
    // faded out, and the handler for gone then hides it together with its divider.
    if (status_) statusRow_->setVisible(true);
    statusLine_->set(status_, statusOK_);
}

} // namespace Quorvel
