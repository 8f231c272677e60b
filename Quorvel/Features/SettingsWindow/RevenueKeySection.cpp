#include "Quorvel/Features/SettingsWindow/RevenueKeySection.h"
#include "Quorvel/Features/SettingsWindow/SettingsKeyboard.h"
#include "Quorvel/Features/SettingsWindow/SettingsWidgets.h"

#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Widgets/BrandMarks.h"
#include "Quorvel/Design/Widgets/Spinner.h"
#include "Quorvel/Foundation/ArmedAction.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/HeaderValue.h"
#include "Quorvel/Tools/Revenue/SalesAPI.h"
#include "Quorvel/Tools/Revenue/SalesKeys.h"
#include "Quorvel/Tools/Revenue/SalesModel.h"
#include "Quorvel/Tools/Revenue/SalesPermissions.h"
#include "QuorvelKit/Revenue/SalesTotals.h"

#include <QHBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <cmath>
#include <exception>

#include <memory>

namespace Quorvel {

using QuorvelKit::SalesProvider;

namespace {

QCoro::Task<>
runTest(QPointer<RevenueKeySection> section, std::shared_ptr<SalesPermissions> permissions,
        SalesProvider provider, QString key, int generation,
        std::function<void(int, const QuorvelKit::CurrencyTotals&, const std::optional<QString>&)> done) {
    QuorvelKit::CurrencyTotals totals;
    std::optional<QString> failure;
    try {
        totals = co_await SalesAPI::test(*permissions, provider, key, Clock::shared().now());
    } catch (...) {
        failure = SalesAPI::describe(std::current_exception());
    }
    if (section) done(generation, totals, failure);
}

// The row of Test Connection and Remove key. While one of them is disabled
// under the user's keyboard the row holds the keyboard itself, takes no keys
// and draws the focus ring around the button that had it, so the user still
// sees where the keyboard is.
class KeyActionRow : public QWidget {
public:
    QPointer<QWidget> ringAround;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!SettingsKeyboard::ringShows(this) || !ringAround) return;
        QPainter p(this);
        SettingsKeyboard::paintRing(p, QRectF(ringAround->geometry()).adjusted(-1, -1, 1, 1), 6);
    }
    void focusInEvent(QFocusEvent*) override { update(); }
    void focusOutEvent(QFocusEvent*) override { update(); }
};

} // namespace

// --- RevenueStatusLine ---

RevenueStatusLine::RevenueStatusLine(bool trailing, QWidget* parent) : QWidget(parent), trailing_(trailing) {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(5);
    if (trailing) h->addStretch(1);
    icon_ = new QLabel(this);
    icon_->setTextFormat(Qt::PlainText);
    icon_->setFont(Icons::font(12));
    label_ = new SettingsLabel(QString(), 12, 400, SettingsText::primary, this);
    label_->setWordWrap(true);
    label_->setMaximumHeight(label_->fontMetrics().lineSpacing() * 2 + 2); // at most two lines
    h->addWidget(icon_, 0, Qt::AlignTop);
    h->addWidget(label_, trailing ? 0 : 1);
    fade_ = new QGraphicsOpacityEffect(this);
    fade_->setOpacity(1);
    setGraphicsEffect(fade_);
    appear_.setOnChange([this] { place(); });
    appear_.setOnSettled([this] {
        if (leaving_) hideNow();
    });
    setVisible(false);
}

void RevenueStatusLine::place() {
    const double k = appear_.value();
    fade_->setOpacity(k);
    const int shift = int(std::round((1 - k) * kSlide));
    layout()->setContentsMargins(trailing_ ? 0 : shift, 0, trailing_ ? shift : 0, 0);
}

void RevenueStatusLine::set(const std::optional<QString>& text, bool ok) {
    if (!text) {
        text_.reset();
        leave();
        return;
    }
    if (text != text_ || ok != ok_ || leaving_) {
        leaving_ = false;
        appear_.setValue(0);
        appear_.animateTo(1, kSeconds);
        place();
    }
    text_ = text;
    ok_ = ok;
    setVisible(true);
    const QColor color = ok ? SettingsPalette::green() : SettingsPalette::orange();
    icon_->setText(ok ? Symbol("checkmark.circle.fill").glyph()
                      : Symbol("exclamationmark.triangle.fill").glyph());
    QPalette pal = icon_->palette();
    pal.setColor(QPalette::WindowText, color);
    icon_->setPalette(pal);
    label_->setFixedColor(color);
    label_->setText(*text);
    setAccessibleName(*text);
}

void RevenueStatusLine::leave() {
    // The last outcome fades out where it stands, sliding the 6 points
    // back; without motion, or off screen, it just goes.
    if (!isVisible() || AnimationDriver::shared().reduceMotion()) {
        leaving_ = false;
        appear_.setValue(0);
        hideNow();
        return;
    }
    if (leaving_) return;
    leaving_ = true;
    appear_.animateTo(0, kSeconds);
    if (!appear_.isAnimating()) hideNow();
}

void RevenueStatusLine::hideNow() {
    leaving_ = false;
    setVisible(false);
    Q_EMIT gone();
}

// --- RevenueKeySection ---

QString RevenueKeySection::displayName(Provider provider) {
    return provider == SalesProvider::stripe ? QStringLiteral("Stripe") : QStringLiteral("Dodo Payments");
}

QString RevenueKeySection::helpText(Provider provider) {
    if (provider == SalesProvider::stripe)
        return QStringLiteral("Restricted key (rk_live_…) with read access to Balance. "
                              "[Open Stripe API keys](https://dashboard.stripe.com/apikeys)");
    return QStringLiteral("API key from Dodo Payments → Developer → API Keys.");
}

QString RevenueKeySection::unusableKeyText() {
    return QStringLiteral("Key holds a line break: paste it alone");
}

QString RevenueKeySection::unusableSavedKeyText() {
    return QStringLiteral("The saved key holds a line break: paste it again");
}

QString RevenueKeySection::worksText(const QuorvelKit::CurrencyTotals& totals) {
    QString text;
    if (totals.empty()) {
        text = QStringLiteral("no sales yet");
    } else {
        QStringList parts;
        for (const std::string& code : QuorvelKit::SalesTotals::sortedCurrencies(totals))
            parts << QString::fromStdString(QuorvelKit::SalesTotals::format(totals.at(code), code));
        text = parts.join(QStringLiteral(" · "));
    }
    return QStringLiteral("Works. Today: ") + text;
}

RevenueKeySection::RevenueKeySection(Provider provider, SalesModel& model, QStringList terms,
                                     std::function<void()> changed, QWidget* parent)
    : SettingsSection(
          displayName(provider),
          [&] {
              terms << displayName(provider);
              return terms;
          }(),
          helpText(provider), false, parent),
      provider_(provider), model_(model), changed_(std::move(changed)) {
    setObjectName(QStringLiteral("RevenueKeySection"));
    badge_ = new SettingsStatusBadge(QStringLiteral("Not connected"), false);
    // The provider's mark grows a little as it lifts.
    const Brand brand = provider == SalesProvider::stripe ? Brand::stripe : Brand::dodo;
    addRow(
        new SettingsRow(QStringLiteral("Status"), QString(), new SettingsBrandTile(brand, 26, 0.1), badge_));
    addDivider(44);

    field_ = new QLineEdit;
    field_->setEchoMode(QLineEdit::Password);
    field_->setFixedWidth(230);
    field_->setFont(Fonts::system(12.5));
    field_->setAccessibleName(displayName(provider) + QStringLiteral(" API key"));
    field_->setClearButtonEnabled(false);
    saveButton_ = settingsButton(QStringLiteral("Save"));
    auto* keyRow = new QWidget;
    {
        auto* h = new QHBoxLayout(keyRow);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        h->addWidget(field_, 0, Qt::AlignVCenter);
        h->addWidget(saveButton_, 0, Qt::AlignVCenter);
    }
    addRow(new SettingsRow(QStringLiteral("API key"), QString(),
                           new SettingsTileView(QStringLiteral("key.fill"), SettingsPalette::gray()),
                           keyRow));
    addDivider(44);

    auto* actions = new KeyActionRow;
    actions_ = actions;
    actions->setFocusPolicy(Qt::NoFocus); // reached only when it holds the keyboard for a button
    {
        auto* h = new QHBoxLayout(actions);
        h->setContentsMargins(44, 9, 9, 9);
        h->setSpacing(8);
        testButton_ = settingsButton(QStringLiteral("Test Connection"));
        spinner_ = new Spinner(testButton_); // turns only while a test runs
        spinner_->setFixedSize(14, 14);
        spinner_->setVisible(false);
        removeButton_ = settingsButton(QStringLiteral("Remove key"));
        removeButton_->setProperty("destructive", true);
        removeArm_ = new ArmedAction(this);
        line_ = new RevenueStatusLine(true);
        // Hidden, it still holds the room, so the buttons keep their size.
        QSizePolicy policy = line_->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        line_->setSizePolicy(policy);
        h->addWidget(testButton_, 0, Qt::AlignVCenter);
        h->addWidget(removeButton_, 0, Qt::AlignVCenter);
        h->addSpacing(8);
        h->addWidget(line_, 1, Qt::AlignVCenter);
    }
    add(actions);

    if (QLabel* footer = footerLabel(); footer && provider == SalesProvider::stripe) {
        // Our own words with a link, nothing from outside, so it may be rich
        // text; the link's colour is set here because a markdown link takes
        // the application's colour, unreadable on the dark appearance.
        footer->setTextFormat(Qt::RichText);
        footer->setText(
            QStringLiteral("Restricted key (rk_live_…) with read access to Balance. "
                           "<a href=\"https://dashboard.stripe.com/apikeys\" "
                           "style=\"color:#0A84FF; text-decoration:none\">Open Stripe API keys</a>"));
        footer->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        SettingsKeyboard::reach(footer);
        footer->setOpenExternalLinks(false);
        connect(footer, &QLabel::linkActivated, this,
                [this](const QString& link) { Q_EMIT linkOpened(QUrl(link)); });
    }

    connect(field_, &QLineEdit::textChanged, this, [this] {
        ++generation_;
        sync();
    });
    connect(field_, &QLineEdit::returnPressed, this, &RevenueKeySection::submit);
    connect(saveButton_, &QPushButton::clicked, this, &RevenueKeySection::save);
    connect(testButton_, &QPushButton::clicked, this, &RevenueKeySection::test);
    connect(removeButton_, &QPushButton::clicked, this,
            [this] { removeArm_->confirm([this] { remove(); }); });
    connect(removeArm_, &ArmedAction::armedChanged, this, [this] { sync(); });
    sync();
}

void RevenueKeySection::showEvent(QShowEvent* event) {
    SettingsSection::showEvent(event);
    loadSaved();
}

QString RevenueKeySection::trimmedDraft() const {
    return field_->text().trimmed();
}

QString RevenueKeySection::badgeText() const {
    return saved_ ? QStringLiteral("Connected") : QStringLiteral("Not connected");
}

void RevenueKeySection::loadSaved() {
    const std::optional<QString> key = SalesKeys::read(provider_);
    saved_ = key.has_value();
    // "Connected" says a key is there to replace or remove; a key that can
    // never be sent is named too, as the tool names it, rather than left
    // looking like a working one.
    if (key && !HeaderValue::key(*key))
        setStatus(unusableSavedKeyText(), false);
    else if (status_ == unusableSavedKeyText())
        setStatus(std::nullopt, true);
    sync();
    badgeSettled_ = true;
}

void RevenueKeySection::submit() {
    if (!trimmedDraft().isEmpty()) save();
}

void RevenueKeySection::save() {
    const QString draft = trimmedDraft();
    if (draft.isEmpty()) return;
    // A key goes into a request header, where a line break would start a
    // header of its own: a paste that holds one (a key and a note, two
    // keys) is refused before it reaches the keyring.
    const std::optional<QString> key = HeaderValue::key(draft);
    if (!key) {
        setStatus(unusableKeyText(), false);
        sync();
        return;
    }
    if (SalesKeys::save(*key, provider_)) {
        field_->clear();
        saved_ = true;
        ++generation_;
        setStatus(QStringLiteral("Saved to keyring"), true);
        model_.keysChanged();
        (void)model_.refresh(); // runs on; the save does not wait for it
    } else {
        setStatus(QStringLiteral("Couldn't save to the keyring"), false);
    }
    sync();
    if (changed_) changed_();
}

void RevenueKeySection::test() {
    QString key = trimmedDraft();
    if (!key.isEmpty() && !testing_) {
        const std::optional<QString> checked = HeaderValue::key(key);
        if (!checked) {
            setStatus(unusableKeyText(), false);
            sync();
            return;
        }
        key = *checked;
    }
    const QString stored = SalesKeys::read(provider_).value_or(QString());
    if (key.isEmpty()) key = stored;
    if (key.isEmpty() || testing_) return;
    testing_ = true;
    setStatus(std::nullopt, true);
    sync();
    // The run's refused permissions belong to the stored key. A typed key
    // is tested with a set of its own, so what it is refused never narrows
    // the requests made with the stored one.
    std::shared_ptr<SalesPermissions> permissions;
    if (key == stored)
        permissions = std::shared_ptr<SalesPermissions>(&model_.permissions(), [](SalesPermissions*) {});
    else
        permissions = std::make_shared<SalesPermissions>();
    (void)runTest(QPointer<RevenueKeySection>(this), permissions, provider_, key, generation_,
                  [this](int generation, const QuorvelKit::CurrencyTotals& totals,
                         const std::optional<QString>& failure) { finishTest(generation, totals, failure); });
}

void RevenueKeySection::finishTest(int generation, const QuorvelKit::CurrencyTotals& totals,
                                   const std::optional<QString>& failure) {
    testing_ = false;
    // The key changed while the provider answered: the answer is about a
    // key that is no longer the one in use, so it says nothing.
    if (generation == generation_) {
        if (failure)
            setStatus(*failure, false);
        else
            setStatus(worksText(totals), true);
    }
    sync();
    Q_EMIT testEnded();
}

void RevenueKeySection::remove() {
    // The store removes the key and what was cached with it (payment details).
    if (model_.disconnect(provider_)) {
        saved_ = false;
        field_->clear();
        ++generation_;
        setStatus(QStringLiteral("Key removed"), true);
        (void)model_.refresh();
    } else {
        // The keyring kept the key: saying "Not connected" would be untrue.
        saved_ = SalesKeys::read(provider_).has_value();
        setStatus(QStringLiteral("Couldn't remove the key from the keyring"), false);
    }
    sync();
    if (changed_) changed_();
}

void RevenueKeySection::setStatus(std::optional<QString> text, bool ok) {
    status_ = std::move(text);
    statusOK_ = ok;
    line_->set(status_, ok);
}

void RevenueKeySection::sync() {
    const bool typed = !trimmedDraft().isEmpty();
    // The badge springs to a new state; the first look at the keyring when
    // the page opens shows what is there without a show.
    if (badgeSettled_ && badge_->on() != saved_)
        badge_->change(badgeText(), saved_, kBadgeSpring);
    else
        badge_->set(badgeText(), saved_);
    field_->setPlaceholderText(saved_ ? QStringLiteral("Saved. Paste a new key to replace it.")
                                      : QStringLiteral("Paste key"));
    saveButton_->setText(saved_ ? QStringLiteral("Replace") : QStringLiteral("Save"));
    saveButton_->setAccessibleName(saveButton_->text());
    saveButton_->setEnabled(typed);
    testButton_->setText(testing_ ? QStringLiteral("     Testing…") : QStringLiteral("Test Connection"));
    testButton_->setAccessibleName(testing_ ? QStringLiteral("Testing…") : QStringLiteral("Test Connection"));
    // The window's own ink: dark on the light appearance, light on the dark.
    spinner_->setColor(SettingsPalette::text(SettingsText::secondary));
    spinner_->setVisible(testing_);
    if (testing_) spinner_->move(8, (testButton_->height() - spinner_->height()) / 2);
    const bool canTest = !testing_ && (saved_ || typed);
    const QString removeText =
        removeArm_->armed() ? QStringLiteral("Remove key?") : QStringLiteral("Remove key");
    removeButton_->setText(removeText);
    removeButton_->setAccessibleName(removeText);
    holdFocusOff(testButton_, canTest);
    holdFocusOff(removeButton_, saved_);
    testButton_->setEnabled(canTest);
    removeButton_->setEnabled(saved_);
    giveFocusBack();
}

void RevenueKeySection::holdFocusOff(QWidget* control, bool enabledNext) {
    if (enabledNext || !control->isEnabled() || window()->focusWidget() != control) return;
    static_cast<KeyActionRow*>(actions_)->ringAround = control;
    actions_->setFocus(Qt::OtherFocusReason);
}

void RevenueKeySection::giveFocusBack() {
    if (testing_ || window()->focusWidget() != actions_) return;
    // Back on the button that had it when it can act again, else on the key
    // field, where the next thing to do is paste a key.
    QWidget* ring = static_cast<KeyActionRow*>(actions_)->ringAround;
    QWidget* next = ring && ring->isEnabled()  ? ring
                    : testButton_->isEnabled() ? static_cast<QWidget*>(testButton_)
                                               : static_cast<QWidget*>(field_);
    next->setFocus(Qt::OtherFocusReason);
}

} // namespace Quorvel
