/*
 * Builds the settings window's pages from sections and rows, along with the small painted widgets
 * they use. On the general, notch and appearance pages data runs in a loop: a control's handler
 * writes to AppSettings, the change signal calls refresh(), and refresh() puts the stored values
 * back into the controls and the hero chip. For that loop to end, handlers use signals that code
 * setting a control doesn't raise, or refresh() blocks them. The about page reads its values once,
 * while it is built, and the Halvo page looks for its key on a separate thread. makeSettingsPane()
 * maps a tab to its page.
 */
#include "Quorvel/Features/SettingsWindow/SettingsPanes.h"
#include "Quorvel/Foundation/QtText.h"
#include "Quorvel/Features/SettingsWindow/RevenuePane.h"

#include "Quorvel/Design/Motion/GrabbedTransition.h"
#include "Quorvel/Design/Motion/RowTransition.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Features/SettingsWindow/AgentAlertsLink.h"
#include "Quorvel/Features/SettingsWindow/AgentsPane.h"
#include "Quorvel/Features/SettingsWindow/SettingsKeyboard.h"
#include "Quorvel/Features/SettingsWindow/SettingsWidgets.h"
#include "Quorvel/Features/SettingsWindow/ToolsPane.h"
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Shell/AppUpdater.h"
#include "QuorvelKit/Notch/NotchGeometry.h"
#include "QuorvelKit/SettingsWindow/SettingsRules.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <thread>

namespace Quorvel {

using QuorvelKit::ClosedStyle;
using QuorvelKit::DisplayChoice;
using QuorvelKit::OpenMode;
using QuorvelKit::PanelSize;
using QuorvelKit::SettingsTab;
using QuorvelKit::ThemeStyle;
using QuorvelKit::ToolID;

namespace {

// The name is read as Latin-1, so symbols passed here must be plain ASCII literals.
SettingsTileView* tile(const char* symbol, const QColor& color) {
    return new SettingsTileView(QString::fromLatin1(symbol), color);
}

using SettingsLayout::hstack;
using SettingsLayout::list;

// Callers turn the index of the chosen item straight into the enum case at the same place in
// allCases, so the items must come in that order.
QComboBox* picker(const QString& label, const QStringList& items) {
    auto* c = new QComboBox;
    c->addItems(items);
    c->setAccessibleName(label);
    c->setFont(Fonts::system(12.5));
    c->setCursor(Qt::PointingHandCursor);
    SettingsKeyboard::reach(c, {{}, 4});
    return c;
}

} // namespace

// ===================== General =====================

GeneralPane::GeneralPane(const SettingsServices& services, QWidget* parent)
    : SettingsPage(SettingsTab::general, std::nullopt, parent), services_(services) {
    auto* settings = services_.settings;

    auto* startup = new SettingsSection(
        QStringLiteral("Startup"),
        list({"Startup", "Open at login", "Login", "Welcome window", "Show Welcome Window", "Tour"}));
    login_ = new SettingsSwitch(QStringLiteral("Open at login"));
    startup->addRow(new SettingsRow(QStringLiteral("Open at login"),
                                    QStringLiteral("Quorvel starts quietly after you log in."),
                                    tile("power", SettingsPalette::green()), login_));
    startup->addDivider();
    auto* welcome = settingsButton(QStringLiteral("Show Welcome Window"));
    connect(welcome, &QPushButton::clicked, this, [this] {
        // The callback is optional: without one the button does nothing.
        if (services_.showOnboarding) services_.showOnboarding(0);
    });
    startup->addRow(new SettingsRow(QStringLiteral("Welcome window"),
                                    QStringLiteral("The short tour from the first launch."),
                                    tile("hand.wave.fill", SettingsPalette::orange()), welcome));
    addSection(startup);

    const QString shortcut = qs(QuorvelKit::kGlobalShortcut);
    auto* keyboard =
        new SettingsSection(QStringLiteral("Keyboard"),
                            QStringList{QStringLiteral("Keyboard"), QStringLiteral("Global shortcut"),
                                        QStringLiteral("Shortcut"), QStringLiteral("Hotkey"), shortcut},
                            QStringLiteral("Works in every app. No Accessibility permission needed."));
    caps_ = new SettingsKeyCaps(shortcut);
    // refresh() casts graphicsEffect() back to this very type to dim the key caps, so the effect
    // has to be in place before the first refresh() and must not be replaced by another kind. The
    // widget owns it.
    caps_->setGraphicsEffect(new QGraphicsOpacityEffect(caps_));
    hotkey_ = new SettingsSwitch(QStringLiteral("Global shortcut"));
    keyboard->addRow(new SettingsRow(QStringLiteral("Global shortcut"),
                                     QStringLiteral("Opens and closes the notch from anywhere."),
                                     tile("command", SettingsPalette::blue()), hstack({caps_, hotkey_}, 10)));
    addSection(keyboard);

    auto* resetSection = new SettingsSection(
        QString(), list({"Reset All Settings…", "Reset", "Defaults"}),
        QStringLiteral(
            "Puts tools, theme, notch and agent card settings back to how they were on first launch. "
            "Revenue keys, agent hooks and Open at login stay as they are."));
    reset_ = settingsButton(QStringLiteral("Reset…"));
    resetSection->addRow(new SettingsRow(QStringLiteral("Reset All Settings…"), QString(),
                                         tile("arrow.counterclockwise", SettingsPalette::red()), reset_));
    addSection(resetSection);

    // clicked comes from the user, while setChecked() raises toggled but not clicked. That is why
    // refresh() can set the switches without writing to the settings again.
    connect(login_, &QAbstractButton::clicked, this, [this](bool on) {
        services_.settings->setLaunchAtLogin(on);
        refresh(); // the switch shows what the autostart entry really holds
    });
    connect(hotkey_, &QAbstractButton::clicked, this,
            [this](bool on) { services_.settings->setHotkeyOn(on); });
    connect(reset_, &QPushButton::clicked, this, [this] {
        // One confirmation at a time: while a box is still up, another press is ignored.
        if (confirm_) return;
        auto* box =
            new QMessageBox(QMessageBox::Warning, QStringLiteral("Reset all settings?"),
                            QStringLiteral("Your tools, theme and notch settings go back to their defaults."),
                            QMessageBox::NoButton, window());
        box->setObjectName(QStringLiteral("ResetConfirmation"));
        // The default format guesses whether a text is rich text; this one is fixed as plain.
        box->setTextFormat(Qt::PlainText);
        auto* yes = box->addButton(QStringLiteral("Reset All Settings"), QMessageBox::DestructiveRole);
        auto* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        // Return and Escape both keep the settings: only a deliberate press
        // of the destructive button resets them.
        box->setDefaultButton(cancel);
        box->setEscapeButton(cancel);
        // open() below returns at once and nothing waits for the dialog, so the box has to delete
        // itself once it is closed.
        box->setAttribute(Qt::WA_DeleteOnClose);
        // Blocks this window only; the rest of the application keeps taking input.
        box->setWindowModality(Qt::WindowModal);
        // The answer arrives here, after open() has long returned. Comparing the pointer with the
        // destructive button means that closing the box in some other way never counts as a yes.
        connect(box, &QMessageBox::buttonClicked, this, [this, yes](QAbstractButton* b) {
            if (b == yes) resetAllSettings();
        });
        confirm_ = box;
        box->open();
    });
    // Changes made outside this page reach the switches through these signals too. Without a
    // settings object there is nothing to listen to.
    if (settings) {
        connect(settings, &AppSettings::hotkeyOnChanged, this, [this] { refresh(); });
        connect(settings, &AppSettings::launchAtLoginChanged, this, [this] { refresh(); });
    }
    refresh();
}

// Takes a confirmation that is still open down together with the page.
GeneralPane::~GeneralPane() {
    // The box belongs to the window (for its modality), so it would outlive
    // this page, and its button would close it with nothing left to reset.
    if (!confirm_) return;
    // reject() ends the dialog without a press of the destructive button, so leaving the page
    // keeps the settings. The delete is left to the event loop, as the box may still be handling
    // an event.
    confirm_->reject();
    confirm_->deleteLater();
}

// Copies the stored values into the switches, the chip and the key caps. It writes nothing back,
// so it may be called as often as needed: after a click, on a change signal or after a reset.
void GeneralPane::refresh() {
    if (!services_.settings) return;
    const bool login = services_.settings->launchAtLogin();
    login_->setChecked(login);
    setChip(SettingsHeroChip{
        login ? QStringLiteral("Opens at login") : QStringLiteral("Opens when you start it"), login});
    hotkey_->setChecked(services_.settings->hotkeyOn());
    // The caps stay in the layout and are only dimmed to 40 % while the shortcut is off. The cast
    // relies on the effect installed in the constructor.
    static_cast<QGraphicsOpacityEffect*>(caps_->graphicsEffect())
        ->setOpacity(services_.settings->hotkeyOn() ? 1 : 0.4);
}

// Resets two stores. AppSettings knows its own defaults, but the agent alerts are set value by
// value, so their defaults are spelled out here: sound on, 7 seconds, limit alerts on and all
// limit steps. Either store may be absent and is then skipped.
void GeneralPane::resetAllSettings() {
    if (services_.settings) services_.settings->resetToDefaults();
    if (auto* a = services_.alerts) {
        a->setSound(true);
        a->setSeconds(7);
        a->setLimitAlerts(true);
        // The steps are put in place first and stored by the separate call after it; saving before
        // setting would store the old ones.
        a->setLimitSteps(QuorvelKit::SettingsAgentsRules::allSteps());
        a->saveLimitSteps();
    }
    // Brings the page in line directly, without counting on a change signal for each value.
    refresh();
}

// ===================== Segmented picker =====================

SettingsSegmented::SettingsSegmented(QStringList labels, int width, QWidget* parent)
    : QWidget(parent), labels_(std::move(labels)), width_(width) {
    // A virtual call in a constructor runs this class's own version, and that needs width_, which
    // the initialiser list has already set.
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    // Tab reaches it, a click leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    // The description tells assistive technology which segment is chosen; setCurrent() keeps it in
    // step. value() gives an empty string for an index outside the list, so an empty list is fine
    // here.
    setAccessibleDescription(labels_.value(current_));
}

QSize SettingsSegmented::sizeHint() const {
    return {width_, 24};
}

// The silent way to change the segment: it repaints but doesn't emit chosen, so refresh() can call
// it without storing anything. The index is expected to lie within the labels, as it also places
// the highlight.
void SettingsSegmented::setCurrent(int index) {
    if (index == current_) return;
    current_ = index;
    setAccessibleDescription(labels_.value(current_));
    update();
}

// The user's way to change the segment, shared by mouse and keyboard. It emits chosen even if the
// index is already the current one, so a click on the chosen segment reports it again.
void SettingsSegmented::choose(int index) {
    setCurrent(index);
    Q_EMIT chosen(index);
}

void SettingsSegmented::mousePressEvent(QMouseEvent* e) {
    // With no labels there is no segment to hit, and the division below would have a zero divisor.
    if (labels_.isEmpty()) return;
    // Divides the pointer's x by the width of one segment. At 150 wide with two labels a segment
    // is 75, so x = 80 gives 1.07 and thus index 1. The clamp catches positions on or past an
    // edge: x = 150 would give 2 and is held at 1.
    const int index =
        std::clamp(int(e->position().x() / (double(width()) / labels_.size())), 0, int(labels_.size()) - 1);
    // The policy set in the constructor lacks the click bit, so a click normally leaves the focus
    // alone. This line matters only where the policy has since been widened.
    if (focusPolicy() & Qt::ClickFocus) setFocus(Qt::MouseFocusReason);
    choose(index);
}

// Left and Up step back, Right and Down step forward, Home and End jump to the ends. The target is
// worked out first and checked once at the end, so the cases themselves may run past the list:
// Left on the first segment gives -1.
void SettingsSegmented::keyPressEvent(QKeyEvent* e) {
    const int last = int(labels_.size()) - 1;
    int next = -1;
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        next = current_ - 1;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        next = current_ + 1;
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = last;
        break;
    default:
        // The base class ignores keys it doesn't use, which lets them travel on to the parent, for
        // example for the window's own shortcuts.
        QWidget::keyPressEvent(e);
        return;
    }
    // Accepted before the range check, so that an arrow pressed at an end isn't passed to the
    // parent, where it could scroll the page.
    e->accept();
    // The ends hold: another press there changes nothing and stores nothing.
    if (last < 0 || next < 0 || next > last || next == current_) return;
    choose(next);
}

void SettingsSegmented::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    // The ring is drawn in paintEvent(), so gaining the focus needs a repaint, and so does losing
    // it below.
    update();
}

void SettingsSegmented::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    update();
}

void SettingsSegmented::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = SettingsAppearance::shared().dark();
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(dark ? QColor::fromRgbF(1, 1, 1, 0.08f) : QColor::fromRgbF(0, 0, 0, 0.06f));
    p.drawRoundedRect(r, 6, 6);
    // Treats an empty list as one segment, which avoids dividing by zero.
    const double w = r.width() / std::max<qsizetype>(1, labels_.size());
    // The highlight is inset by 2 on each side within its segment. At 150 by 24 with two labels
    // the track is 149 wide and a segment 74.5, so the second highlight starts at 0.5 + 74.5 + 2 =
    // 77 and is 70.5 wide and 19 high.
    const QRectF sel(r.left() + w * current_ + 2, r.top() + 2, w - 4, r.height() - 4);
    // Painted before the highlight, which then covers the part of the shadow beneath it.
    SettingsPaint::shadow(p, SettingsPaint::rounded(sel, 5), QColor(0, 0, 0, dark ? 90 : 30), 1.5, {0, 0.5});
    p.setBrush(dark ? QColor(0x63, 0x63, 0x66) : QColor(Qt::white));
    p.drawRoundedRect(sel, 5, 5);
    p.setFont(Fonts::system(12, Fonts::Weight::medium));
    for (int i = 0; i < labels_.size(); ++i) {
        p.setPen(SettingsPalette::text(SettingsText::primary, dark));
        p.drawText(QRectF(r.left() + w * i, r.top(), w, r.height()), Qt::AlignCenter, labels_[i]);
    }
    // The keyboard is here: the chosen segment, the one the arrows move,
    // wears the ring.
    if (SettingsKeyboard::ringShows(this))
        SettingsKeyboard::paintRing(p, sel.adjusted(-0.5, -0.5, 0.5, 0.5), 5.5);
}

// ===================== Notch =====================

namespace {

// The floating notch card: a desktop display whose notch grows under the pointer.
class FloatingNotchCard : public QWidget {
public:
    // hasNotch changes just the status line and its symbol; the picture is the same either way.
    // The text is laid out by widgets, while the little display is painted into the margin kept
    // free on the left.
    explicit FloatingNotchCard(bool hasNotch, QWidget* parent = nullptr) : QWidget(parent) {
        setAttribute(Qt::WA_Hover);
        setAccessibleName(QStringLiteral("A display with the floating notch at its top centre"));
        auto* h = new QHBoxLayout(this);
        // The left margin of 124 is the room for the painted display: 10 of padding, 100 of screen
        // and a gap of 14. It has to change together with the numbers in paintEvent().
        h->setContentsMargins(10 + 100 + 14, 10, 10, 10);
        auto* v = new QVBoxLayout;
        v->setSpacing(4);
        v->addWidget(new SettingsLabel(QStringLiteral("Computers without a notch"), 13, 600));
        auto* body = new SettingsLabel(
            QStringLiteral(
                "On a desktop computer or an external display, Quorvel draws a floating notch at the top "
                "centre of the screen. It opens and works just like a real one."),
            11, 400, SettingsText::secondary);
        body->setWordWrap(true);
        v->addWidget(body);
        auto* status = new SettingsLabel(hasNotch ? QStringLiteral("This computer has a built-in notch")
                                                  : QStringLiteral("This computer uses the floating notch"),
                                         11, 500);
        status->setFixedColor(SettingsPalette::accent());
        // Leaves room for the 14 wide symbol that paintEvent() draws over the start of this
        // label's area.
        status->setIndent(18);
        status->setContentsMargins(0, 2, 0, 0);
        // Both names are string literals, which live as long as the program, so keeping the bare
        // pointer is enough.
        symbol_ = hasNotch ? "checkmark.circle.fill" : "sparkles";
        status_ = status;
        v->addWidget(status);
        h->addLayout(v, 1);
        grow_.setOnChange([this] { update(); });
        // Screen 60, neck 8 and foot 3, with 10 above and below: 91 in all. Any lower and the
        // picture would no longer fit with its padding.
        setMinimumHeight(10 + 60 + 8 + 3 + 10);
    }

protected:
    // grow_ runs between 0 (closed) and 1 (pointer inside), and each new value asks for a repaint.
    void enterEvent(QEnterEvent*) override { grow_.setTarget(1, {0.45, 0.7}); }
    void leaveEvent(QEvent*) override { grow_.setTarget(0, {0.45, 0.7}); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double k = grow_.value();
        // Centres the 71 high picture. At the minimum height of 91 this is 45.5 - 35.5 = 10; when
        // the text wraps and the card grows, the display stays in the middle.
        const double top = height() / 2.0 - (60 + 8 + 3) / 2.0;
        const QRectF screen(10, top, 100, 60);
        const QPainterPath shape = SettingsPaint::rounded(screen, 6);
        p.save();
        // The clip cuts the wallpaper, the menu bar strip and the notch to the rounded screen. It
        // must be lifted again before the stand is drawn, because that lies outside the screen.
        p.setClipPath(shape);
        QLinearGradient g(screen.topLeft(), screen.bottomRight());
        g.setColorAt(0, QColor(0x5E, 0x5C, 0xE6));
        g.setColorAt(1, QColor(0x32, 0xAD, 0xE6));
        p.fillPath(shape, g);
        p.fillRect(QRectF(screen.left(), screen.top(), screen.width(), 5), QColor::fromRgbF(1, 1, 1, 0.35f));
        // Width, height and corner radius grow together: 28 by 7 with radius 4 when closed, 62 by
        // 30 with radius 8 when fully open.
        const double w = 28 + 34 * k, h = 7 + 23 * k, rad = 4 + 4 * k;
        QPainterPath notch;
        // The shape starts one radius above the screen, so its upper round corners fall outside
        // the clip and just the lower ones show. Closed, it is 11 high, of which 7 are visible.
        const QRectF nr(screen.center().x() - w / 2, screen.top() - rad, w, h + rad);
        notch.addRoundedRect(nr, rad, rad);
        p.fillPath(notch, Qt::black);
        p.restore();
        p.setPen(QPen(SettingsPalette::color(SettingsColor::stroke), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(SettingsPaint::rounded(screen.adjusted(0.5, 0.5, -0.5, -0.5), 5.5));
        QColor stand = SettingsPalette::text(SettingsText::secondary);
        stand.setAlphaF(0.35f);
        p.fillRect(QRectF(screen.center().x() - 7, screen.bottom(), 14, 8), stand);
        p.setPen(Qt::NoPen);
        p.setBrush(stand);
        p.drawRoundedRect(QRectF(screen.center().x() - 20, screen.bottom() + 8, 40, 3), 1.5, 1.5);
        // The status line's symbol.
        const QRect sr = status_->geometry();
        // status_ is placed by a layout of this card and so is its direct child, which makes
        // geometry() valid in the coordinates painted here. The symbol therefore follows the label
        // wherever wrapping moves it.
        Icons::draw(p, Symbol::namedOrFallback(symbol_), QRectF(sr.left(), sr.top() + 2, 14, sr.height() - 2),
                    11, SettingsPalette::accent());
    }

private:
    SpringValue grow_;
    const char* symbol_;
    QLabel* status_;
};

// One choice in the row of agent emoji. There is no button group: a click toggles the button by
// itself, and the pane's refresh() then sets the check on every button from the stored emoji.
class EmojiButton : public QPushButton {
public:
    EmojiButton(const QString& emoji, QWidget* parent) : QPushButton(parent), emoji_(emoji) {
        setFixedSize(32, 32);
        setCheckable(true);
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Agent ") + emoji);
        SettingsKeyboard::reach(this, {{}, 8});
        hover_.setOnChange([this] { update(); });
    }
    QString emoji() const { return emoji_; }

protected:
    void enterEvent(QEnterEvent*) override {
        hovered_ = true;
        // With reduced motion the face neither lifts nor grows; the hover background, which
        // depends on hovered_ alone, still answers the pointer.
        hover_.setTarget(AnimationDriver::shared().reduceMotion() ? 0 : 1, SettingsMotion::kHover);
        update();
    }
    void leaveEvent(QEvent*) override {
        hovered_ = false;
        hover_.setTarget(0, SettingsMotion::kHover);
        update();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // While the ring is on the edge the face steps inside it.
        const double inset = SettingsKeyboard::ringShows(this) ? 3 : 0.75;
        const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        // The checked look wins over the hover look, so the pointer doesn't hide which emoji is
        // chosen.
        if (isChecked()) {
            QColor fill = SettingsPalette::accent();
            fill.setAlphaF(0.16f);
            QColor line = SettingsPalette::accent();
            line.setAlphaF(0.7f);
            p.setPen(QPen(line, 1.5));
            p.setBrush(fill);
            p.drawRoundedRect(r, 8, 8);
        } else if (hovered_) {
            p.setPen(Qt::NoPen);
            p.setBrush(SettingsPalette::color(SettingsColor::hover));
            p.drawRoundedRect(r, 8, 8);
        }
        const double k = hover_.value();
        // Moves the origin to the middle of the button first, so that the scaling below spreads
        // evenly to all sides. At full hover the face sits 1.5 higher and is 18 % larger.
        p.translate(width() / 2.0, height() / 2.0 - 1.5 * k);
        p.scale(1 + 0.18 * k, 1 + 0.18 * k);
        p.setFont(Fonts::system(18));
        p.setPen(SettingsPalette::text(SettingsText::primary));
        // Centred on the moved origin, hence the negative start.
        p.drawText(QRectF(-16, -16, 32, 32), Qt::AlignCenter, emoji_);
    }

private:
    QString emoji_;
    SpringValue hover_;
    bool hovered_ = false;
};

} // namespace

// The chosen text itself is stored and later compared with these entries as a whole string,
// invisible variation selectors included. Altering an entry means that a value stored earlier no
// longer matches and no button is checked.
QStringList NotchSettingsPane::emojiChoices() {
    return list({"🤖", "👾", "🦾", "🧠", "🕵️", "🧙", "🐙", "🦊", "⚡️", "✨"});
}

// Gives the text just as the row shows it, such as "250 ms".
QString NotchSettingsPane::hoverText() const {
    return hoverValue_->text();
}

NotchSettingsPane::NotchSettingsPane(const SettingsServices& services, QWidget* parent)
    : SettingsPage(SettingsTab::notch, std::nullopt, parent), services_(services) {
    auto* opening = new SettingsSection(
        QStringLiteral("Opening"), list({"Opening", "Open the notch on", "Hover", "Click", "Hover delay"}));
    // The order of the labels is fixed by the code that uses the index: 0 is hover and 1 is click,
    // both in the handler below and in refresh().
    mode_ = new SettingsSegmented(list({"Hover", "Click"}), 150);
    mode_->setAccessibleName(QStringLiteral("Open the notch on"));
    opening->addRow(new SettingsRow(QStringLiteral("Open the notch on"), QString(),
                                    tile("cursorarrow.rays", SettingsPalette::indigo()), mode_));
    // Divider and row share one widget, so the transition in refresh() slides both away together
    // and leaves no stray line. agentRows_ below is built the same way.
    hoverRow_ = new QWidget;
    {
        auto* v = new QVBoxLayout(hoverRow_);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        v->addWidget(new SettingsDivider(44));
        slider_ = new QSlider(Qt::Horizontal);
        // A new slider stands at 0, so setting the range moves it to 50 and raises valueChanged.
        // The handler is connected further down, so building the page doesn't overwrite the stored
        // delay.
        slider_->setRange(50, 800); // milliseconds
        slider_->setFixedWidth(140);
        slider_->setAccessibleName(QStringLiteral("Hover delay"));
        SettingsKeyboard::reach(slider_, {{}, 4});
        hoverValue_ = new SettingsLabel(QString(), 12, 400, SettingsText::secondary);
        hoverValue_->setFont(Fonts::system(12));
        // A fixed width keeps the slider from shifting as the text changes between two and three
        // digits.
        hoverValue_->setFixedWidth(48);
        hoverValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        v->addWidget(
            new SettingsRow(QStringLiteral("Hover delay"),
                            QStringLiteral("How long the pointer rests on the notch before it opens."),
                            tile("timer", SettingsPalette::teal()), hstack({slider_, hoverValue_}, 8)));
    }
    opening->add(hoverRow_);
    addSection(opening);

    auto* sizeSection = new SettingsSection(
        QStringLiteral("Size and display"),
        list({"Size and display", "Panel size", "Small", "Medium", "Large", "Display", "Show the notch on",
              "Main display", "Pointer"}),
        QStringLiteral("Automatic uses a compact panel on a laptop and a larger one on a desktop monitor."));
    QStringList sizes;
    // Taken from allCases in its own order, as the handler uses the item's index to find the case
    // again. A new case therefore appears here without further work.
    for (PanelSize s : QuorvelKit::allCases<PanelSize>())
        sizes << qs(QuorvelKit::label(s));
    size_ = picker(QStringLiteral("Panel size"), sizes);
    sizeSection->addRow(new SettingsRow(QStringLiteral("Panel size"), QString(),
                                        tile("arrow.up.left.and.arrow.down.right", SettingsPalette::blue()),
                                        size_));
    sizeSection->addDivider();
    // These texts are written by hand, yet the handler indexes allCases<DisplayChoice>() with the
    // item's position. Order and count must follow that enum, or a choice would store another
    // display.
    display_ =
        picker(QStringLiteral("Show the notch on"),
               list({"Built-in notch, else main display", "Main display", "Display with the pointer"}));
    sizeSection->addRow(new SettingsRow(QStringLiteral("Show the notch on"), QString(),
                                        tile("display", SettingsPalette::cyan()), display_));
    addSection(sizeSection);

    auto* noNotch = new SettingsSection(
        QStringLiteral("No notch? No problem"),
        list({"No notch", "Floating notch", "Desktop computer", "Laptop", "External display"}));
    // Asked once while the page is built; the card doesn't follow a later change of displays.
    noNotch->add(new FloatingNotchCard(hasBuiltInNotch()));
    addSection(noNotch);

    closedSection_ = new SettingsSection(QStringLiteral("Closed notch"),
                                         list({"Closed notch", "Beside the closed notch", "Agent", "Emoji",
                                               "Music and timers", "Today's revenue", "AI limit"}));
    QStringList styles;
    for (ClosedStyle s : QuorvelKit::allCases<ClosedStyle>())
        styles << qs(QuorvelKit::label(s));
    closed_ = picker(QStringLiteral("Beside the closed notch"), styles);
    closedSection_->addRow(new SettingsRow(QStringLiteral("Beside the closed notch"), QString(),
                                           tile("rectangle.split.3x1.fill", SettingsPalette::pink()),
                                           closed_));
    agentRows_ = new QWidget;
    {
        auto* v = new QVBoxLayout(agentRows_);
        v->setContentsMargins(0, 0, 0, 8);
        v->setSpacing(4);
        v->addWidget(new SettingsDivider(44));
        v->addWidget(new SettingsRow(QStringLiteral("Agent"),
                                     QStringLiteral("Sits on the left of the closed notch."),
                                     tile("face.smiling.fill", SettingsPalette::orange()), nullptr));
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(44, 0, 0, 0);
        h->setSpacing(3);
        for (const QString& e : emojiChoices()) {
            auto* b = new EmojiButton(e, row);
            emoji_ << b;
            h->addWidget(b);
            // The emoji is captured by value, since the list it comes from is a temporary that
            // ends with the loop.
            connect(b, &QPushButton::clicked, this, [this, e] {
                services_.settings->setAgentEmoji(e);
                // Needed even if the stored emoji stays the same: clicking the chosen button has
                // just unchecked it, and this puts the check back.
                refresh();
            });
        }
        h->addStretch(1);
        v->addWidget(row);
    }
    closedSection_->add(agentRows_);
    addSection(closedSection_);

    // The handlers keep this bare pointer and use it without a test, so this page needs a settings
    // object that outlives it.
    auto* settings = services_.settings;
    connect(mode_, &SettingsSegmented::chosen, this,
            [settings](int i) { settings->setOpenMode(i == 1 ? OpenMode::click : OpenMode::hover); });
    // Dragging, arrow keys and the wheel all end up here. The slider counts in milliseconds and
    // the setting in seconds, so 250 becomes 0.25.
    connect(slider_, &QSlider::valueChanged, this, [settings](int ms) {
        // Only what the slider offers is ever stored.
        settings->setHoverDelay(QuorvelKit::SettingsNotchRules::clampHoverDelay(ms / 1000.0));
    });
    // activated is raised by the user's choice and not by setCurrentIndex(), so refresh() can set
    // the pickers without storing anything. The index leads back to the case at the same place in
    // allCases.
    connect(size_, &QComboBox::activated, this,
            [settings](int i) { settings->setPanelSize(QuorvelKit::allCases<PanelSize>()[size_t(i)]); });
    connect(display_, &QComboBox::activated, this,
            [settings](int i) { settings->setDisplay(QuorvelKit::allCases<DisplayChoice>()[size_t(i)]); });
    connect(closed_, &QComboBox::activated, this,
            [settings](int i) { settings->setClosedStyle(QuorvelKit::allCases<ClosedStyle>()[size_t(i)]); });
    // Whatever setting changes, the whole page is read again. Rows and footer depend on more than
    // one control, and a full refresh() keeps them consistent.
    for (auto signal : {&AppSettings::openModeChanged})
        connect(settings, signal, this, [this] { refresh(); });
    connect(settings, &AppSettings::hoverDelayChanged, this, [this] { refresh(); });
    connect(settings, &AppSettings::panelSizeChanged, this, [this] { refresh(); });
    connect(settings, &AppSettings::displayChanged, this, [this] { refresh(); });
    connect(settings, &AppSettings::closedStyleChanged, this, [this] { refresh(); });
    connect(settings, &AppSettings::agentEmojiChanged, this, [this] { refresh(); });
    refresh();
}

// Reads the stored settings into the controls, then derives what follows from them: which rows are
// shown, the chip and the footer of the closed notch section.
void NotchSettingsPane::refresh() {
    auto* s = services_.settings;
    const bool click = s->openMode() == OpenMode::click;
    mode_->setCurrent(click ? 1 : 0);
    // The Hover delay row and the agent rows slide in and out with the
    // choice that shows them.
    RowTransition::of(hoverRow_)->setShown(!click, SettingsMotion::kSnap);
    const auto ms = QuorvelKit::SettingsNotchRules::hoverDelayMilliseconds(s->hoverDelay());
    {
        // valueChanged is raised by code as well as by the user. Unblocked, it would store the
        // slider's position again, and a stored delay outside 50 to 800 ms would be replaced
        // merely by showing the page.
        const QSignalBlocker block(slider_);
        slider_->setValue(int(ms));
    }
    hoverValue_->setText(QString::number(ms) + QStringLiteral(" ms"));
    setChip(SettingsHeroChip{qs(QuorvelKit::SettingsNotchRules::chip(s->openMode(), s->hoverDelay())), true});
    // The reverse of the pickers' handlers: finds the place of a value in allCases, so the third
    // case gives 2. It counts on the value being in the list; find() would otherwise return the
    // end, one past the last item.
    const auto index = [](auto value) {
        using E = decltype(value);
        const auto cases = QuorvelKit::allCases<E>();
        return int(std::find(cases.begin(), cases.end(), value) - cases.begin());
    };
    size_->setCurrentIndex(index(s->panelSize()));
    display_->setCurrentIndex(index(s->display()));
    closed_->setCurrentIndex(index(s->closedStyle()));
    RowTransition::of(agentRows_)
        ->setShown(QuorvelKit::SettingsNotchRules::showsAgent(s->closedStyle()), SettingsMotion::kSnap);
    const auto footer = QuorvelKit::SettingsNotchRules::closedFooter(s->closedStyle());
    // Not every style has a footer; an empty string clears the one left from the style before.
    closedSection_->setFooter(footer ? QString::fromStdString(*footer) : QString());
    // The cast holds because the constructor fills emoji_ with EmojiButton objects. Setting each
    // button, not just the new one, also clears the old check.
    for (auto* b : emoji_)
        b->setChecked(static_cast<EmojiButton*>(b)->emoji() == s->agentEmoji());
}

// ===================== Appearance =====================

namespace {

// The colour of a tool in one look. Minimal ignores the tool and is always white, while the two
// others look it up in their own table.
QColor toolColour(ToolID tool, ThemeStyle style) {
    switch (style) {
    case ThemeStyle::minimal:
        return Qt::white;
    case ThemeStyle::playful:
        return SettingsPalette::rgb(QuorvelKit::accentRgb(tool));
    case ThemeStyle::neon:
        return SettingsPalette::rgb(QuorvelKit::neonRgb(tool));
    }
    // Reached only by a value outside the enum. Leaving default out of the switch lets the
    // compiler warn when a new look isn't handled.
    return Qt::white;
}

// A miniature of the open panel drawn in one look.
void paintPreview(QPainter& p, const QRectF& r, ThemeStyle style, bool lit) {
    // Everything is placed from the top of `r` in fixed steps, while the widths follow `r`. The
    // callers' painter state is saved here and restored at the end.
    const bool neon = style == ThemeStyle::neon;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = SettingsPaint::rounded(r, 10);
    p.fillPath(shape, Qt::black);
    const QRectF in = r.adjusted(7, 7, -7, -7);
    // Top bar.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(1, 1, 1, 0.55f));
    p.drawRoundedRect(QRectF(in.left(), in.top() + 2, 22, 3), 1.5, 1.5);
    p.setFont(Fonts::system(6.5, Fonts::Weight::semibold));
    p.setPen(QColor::fromRgbF(1, 1, 1, 0.55f));
    p.drawText(QRectF(in.right() - 30, in.top(), 30, 8), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("9:41"));
    // Cards.
    const std::array<std::pair<ToolID, const char*>, 3> cards{
        {{ToolID::sales, "$1.2k"}, {ToolID::aiUsage, "62%"}, {ToolID::system, "14%"}}};
    // Sample points as fractions of the spark line's height, from 0 at the bottom to 1 at the top.
    // Row i belongs to card i above, so both arrays must keep the same order and length.
    const std::array<std::array<double, 7>, 3> curves{{{0.2, 0.4, 0.3, 0.55, 0.5, 0.8, 0.95},
                                                       {0.6, 0.5, 0.7, 0.45, 0.65, 0.55, 0.75},
                                                       {0.3, 0.6, 0.35, 0.5, 0.2, 0.45, 0.4}}};
    // Three cards and two gaps of 4 share the width: 170 inside gives (170 - 8) / 3 = 54 each.
    const double cw = (in.width() - 8) / 3;
    const double ch = 4 + 2 + 3 + 13 + 3 + 9 + 4;
    const double cy = in.top() + 8 + 6;
    for (int i = 0; i < 3; ++i) {
        const QColor c = toolColour(cards[size_t(i)].first, style);
        const QRectF cr(in.left() + i * (cw + 4), cy, cw, ch);
        const QPainterPath cs = SettingsPaint::rounded(cr, 4);
        p.fillPath(cs, QColor::fromRgbF(1, 1, 1, 0.07f));
        QColor border = neon ? c : QColor(Qt::white);
        // Neon outlines the card in the tool's own colour; the other looks get a barely visible
        // white edge.
        border.setAlphaF(neon ? 0.55f : 0.06f);
        p.setPen(QPen(border, 0.6));
        p.setBrush(Qt::NoBrush);
        p.drawPath(SettingsPaint::rounded(cr.adjusted(0.3, 0.3, -0.3, -0.3), 3.7));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(1, 1, 1, 0.28f));
        p.drawRoundedRect(QRectF(cr.left() + 4, cr.top() + 4, 12, 2), 1, 1);
        const QFont vf = Fonts::system(10, Fonts::Weight::bold, Fonts::Design::rounded);
        const QRectF vr(cr.left() + 4, cr.top() + 9, cr.width() - 8, 13);
        p.setFont(vf);
        if (neon) {
            // The glow: the text repeated around itself, faintly.
            QColor g = c;
            // `lit` matters only to the neon look: the glow gets stronger and reaches 1.5 instead
            // of 1 from the text.
            g.setAlphaF(lit ? 0.3f : 0.2f);
            p.setPen(g);
            const double d = lit ? 1.5 : 1.0;
            for (int a = 0; a < 8; ++a) {
                // Eight copies, 45 degrees apart, on a circle of radius d. For a = 2 the angle is
                // 90 degrees and the copy lies straight below, since y grows downwards.
                const double t = a * 3.14159265 / 4;
                p.drawText(vr.translated(d * std::cos(t), d * std::sin(t)), Qt::AlignLeft | Qt::AlignVCenter,
                           QString::fromUtf8(cards[size_t(i)].second));
            }
        }
        // The sharp text comes last so that it lies on top of the glow.
        p.setPen(c);
        p.drawText(vr, Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(cards[size_t(i)].second));
        // The spark line.
        const QRectF sr(cr.left() + 4, vr.bottom() + 3, cr.width() - 8, 9);
        QPainterPath spark;
        const auto& v = curves[size_t(i)];
        for (size_t k = 0; k < v.size(); ++k) {
            // Seven points make six equal steps, so the last one lands exactly on the right edge.
            // The height is taken from the bottom up: 0.95 of 9 puts the point 8.55 above it.
            const QPointF pt(sr.left() + k * sr.width() / (v.size() - 1), sr.bottom() - v[k] * sr.height());
            k == 0 ? spark.moveTo(pt) : spark.lineTo(pt);
        }
        QColor line = c;
        line.setAlphaF(style == ThemeStyle::minimal ? 0.75f : 1.0f);
        // A faint stroke three times as wide goes under the line and reads as its glow.
        if (neon) {
            QColor g = c;
            g.setAlphaF(0.35f);
            p.setPen(QPen(g, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPath(spark);
        }
        p.setPen(QPen(line, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(spark);
    }
    // Dock.
    const std::array<ToolID, 7> dock{ToolID::home,       ToolID::sales, ToolID::aiUsage,  ToolID::system,
                                     ToolID::nowPlaying, ToolID::shelf, ToolID::clipboard};
    // The dock is 67 wide: the home dot of 7, six dots of 5 and six gaps of 5. Starting 33.5 left
    // of the centre puts it in the middle.
    double x = r.center().x() - (7 + 6 * 5 + 6 * 5) / 2.0;
    // The line through the centres of the dots: 6 below the cards, plus half of the largest dot.
    // Dots of both sizes are thus aligned by their middle.
    const double dy = cy + ch + 6 + 3.5;
    p.setPen(Qt::NoPen);
    for (ToolID t : dock) {
        const bool home = t == ToolID::home;
        const double d = home ? 7 : 5;
        QColor c = style == ThemeStyle::minimal ? QColor(Qt::white) : toolColour(t, style);
        c.setAlphaF(home ? 1.0f : (style == ThemeStyle::minimal ? 0.3f : 0.75f));
        if (neon) {
            QPainterPath dp;
            dp.addEllipse(QRectF(x, dy - d / 2, d, d));
            QColor g = toolColour(t, style);
            g.setAlphaF(0.9f);
            // Drawn before its dot, with no offset, so the glow spreads evenly around it.
            SettingsPaint::shadow(p, dp, g, 2, {0, 0});
        }
        p.setBrush(c);
        p.drawEllipse(QRectF(x, dy - d / 2, d, d));
        // Moves on by the dot's own size plus the gap, as the home dot is wider than the rest.
        x += d + 5;
    }
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.08f), 0.5));
    p.setBrush(Qt::NoBrush);
    // Inset by half of the pen's width, with the radius reduced to match, so the hairline stays
    // within the black shape.
    p.drawPath(SettingsPaint::rounded(r.adjusted(0.25, 0.25, -0.25, -0.25), 9.75));
    p.restore();
}

// A selectable card with a preview of one look. It paints its own state but never decides it: the
// check is set from outside, by the pane's refresh().
class ThemeCardButton : public QAbstractButton {
public:
    ThemeCardButton(ThemeStyle style, QWidget* parent) : QAbstractButton(parent), style_(style) {
        setCheckable(true);
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(qs(QuorvelKit::label(style)) + QStringLiteral(" theme"));
        // The ring goes round the card, 2.5 points out.
        SettingsKeyboard::reach(this, {QMarginsF(2.75, 0.75, 2.75, 6.75), 16.5});
        // 159 in all. The 104 is the height of the preview and has to match the one used in
        // paintEvent().
        setMinimumHeight(8 + 104 + 9 + 20 + 8 + 10);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        lift_.setOnChange([this] { update(); });
    }
    QSize sizeHint() const override { return {200, minimumHeight()}; }

protected:
    // Keeps a click from flipping the check. The click stores the theme and refresh() then checks
    // the matching card; with the default behaviour a click on the current card would uncheck it
    // although the theme stays the same.
    void nextCheckState() override {}
    void enterEvent(QEnterEvent*) override {
        hovered_ = true;
        // With reduced motion the card stays put, and hovered_ still lights up the preview.
        lift_.setTarget(AnimationDriver::shared().reduceMotion() ? 0 : 1, SettingsMotion::kHover);
        update();
    }
    void leaveEvent(QEvent*) override {
        hovered_ = false;
        lift_.setTarget(0, SettingsMotion::kHover);
        update();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = SettingsAppearance::shared().dark();
        const double k = lift_.value();
        // The visible card is smaller than the widget. The margin (6 at the sides, 4 above, 10
        // below) gives the shadow and the lift room to be drawn without being cut off.
        QRectF r = QRectF(rect()).adjusted(6, 4, -6, -10);
        // Shifts the centre to the origin, scales, and shifts back, so the card grows around its
        // own middle. At full hover it is 3 higher and 2.5 % larger.
        p.translate(r.center().x(), r.center().y() - 3 * k);
        p.scale(1 + 0.025 * k, 1 + 0.025 * k);
        p.translate(-r.center().x(), -r.center().y());
        const QPainterPath shape = SettingsPaint::rounded(r, 14);
        // The shadow grows with the lift: its blur goes from 1.5 to 12 and its offset from 1 to 7.
        SettingsPaint::shadow(p, shape, SettingsPalette::resolve(SettingsColor::shadow, dark), 1.5 + 10.5 * k,
                              {0, 1 + 6 * k});
        p.fillPath(shape, SettingsPalette::resolve(SettingsColor::card, dark));
        const bool sel = isChecked();
        p.setPen(sel ? QPen(SettingsPalette::accent(), 2)
                     : QPen(SettingsPalette::resolve(SettingsColor::stroke, dark), 1));
        p.setBrush(Qt::NoBrush);
        // The outline is moved inwards by half of its pen, 1 for the selected card and 0.5 for the
        // others, so that it stays inside the card's edge.
        p.drawPath(SettingsPaint::rounded(
            r.adjusted(sel ? 1 : 0.5, sel ? 1 : 0.5, sel ? -1 : -0.5, sel ? -1 : -0.5), 13));
        const QRectF in = r.adjusted(8, 8, -8, -8);
        paintPreview(p, QRectF(in.left(), in.top(), in.width(), 104), style_, hovered_ || sel);
        const QRectF label(in.left() + 3, in.top() + 104 + 9, in.width() - 6, 18);
        p.setFont(Fonts::system(13, Fonts::Weight::semibold));
        p.setPen(SettingsPalette::text(SettingsText::primary, dark));
        p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, qs(QuorvelKit::label(style_)));
        QColor mark = sel ? SettingsPalette::accent() : SettingsPalette::text(SettingsText::secondary, dark);
        if (!sel) mark.setAlphaF(mark.alphaF() * 0.5f);
        Icons::draw(p, sel ? Symbol("checkmark.circle.fill") : Symbol("circle"),
                    QRectF(label.right() - 16, label.top(), 16, label.height()), 14, mark);
    }

private:
    ThemeStyle style_;
    SpringValue lift_;
    bool hovered_ = false;
};

// Background of the blurb line, with the stage for its change of text. refresh() leaves a picture
// of the old text here and blurbMoved() fades it. The new text is a child label, which is painted
// on top of this widget.
class BlurbRow : public QWidget {
public:
    explicit BlurbRow(QWidget* parent = nullptr) : QWidget(parent) {}
    // The blurb of the look before, fading out as it slides 4 points down.
    QPixmap leaving;
    // The label's position when the picture was taken, in this row's coordinates.
    QPoint leavingAt;
    double leavingOpacity = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        SettingsPaint::card(p, QRectF(rect()).adjusted(1, 0.5, -1, -2), 10,
                            SettingsAppearance::shared().dark());
        Icons::draw(p, "sparkles", QRectF(12, 0, 14, height() - 1.5), 12, SettingsPalette::accent());
        // The old text has to be a picture, because the label already holds the new one by the
        // time the fade starts.
        if (!leaving.isNull() && leavingOpacity > 0) {
            p.setOpacity(leavingOpacity);
            // The offset follows from the opacity: at 0.75 the picture is 1 down, at 0.25 it is 3
            // down.
            p.drawPixmap(QPointF(leavingAt) + QPointF(0, 4 * (1 - leavingOpacity)), leaving);
        }
    }
};

} // namespace

AppearancePane::AppearancePane(const SettingsServices& services, QWidget* parent)
    : SettingsPage(SettingsTab::appearance, std::nullopt, parent), services_(services) {
    const QStringList terms = list(QuorvelKit::SettingsTabs::appearanceTerms());
    auto* theme = new SettingsSection(
        QStringLiteral("Theme"), terms,
        QStringLiteral(
            "Settings follows your computer's light or dark appearance. The notch itself is always dark."),
        true);
    auto* cards = new QWidget;
    auto* h = new QHBoxLayout(cards);
    // Each card keeps 6 free at its sides for its shadow. The negative margins cancel that at the
    // outer edges, so the visible cards line up with the rest of the section.
    h->setContentsMargins(-6, 0, -6, 0);
    // No extra space: the 6 that two neighbouring cards each keep free already make a gap of 12.
    h->setSpacing(12 - 12);
    for (ThemeStyle s : QuorvelKit::allCases<ThemeStyle>()) {
        auto* card = new ThemeCardButton(s, cards);
        // refresh() walks allCases and this list side by side, so the cards must be added in that
        // order, one for each look.
        cards_ << card;
        h->addWidget(card, 1);
        connect(card, &QAbstractButton::clicked, this, [this, s] { services_.settings->setTheme(s); });
    }
    theme->add(cards);
    auto* blurbRow = new BlurbRow;
    blurbRow_ = blurbRow;
    blurbChange_.setOnChange([this] { blurbMoved(); });
    // The last change can arrive while the spring still counts as moving. The call on settling is
    // the one that finds it at rest and clears the old picture.
    blurbChange_.setOnSettled([this] { blurbMoved(); });
    auto* bl = new QHBoxLayout(blurbRow);
    // The left margin of 34 makes room for the symbol painted by the row: 12 of padding, 14 of
    // symbol and a gap of 8.
    bl->setContentsMargins(12 + 14 + 8, 10, 12, 10 + 1);
    blurb_ = new SettingsLabel(QString(), 12);
    blurb_->setWordWrap(true);
    bl->addWidget(blurb_);
    auto* gap = new QWidget;
    // The cards already leave 10 free below their visible edge; these 2 more bring it to 12.
    gap->setFixedHeight(12 - 10);
    theme->add(gap);
    theme->add(blurbRow);
    addSection(theme);

    auto* see = new SettingsSection(QString(), terms);
    open_ = settingsButton(QStringLiteral("Open the Notch"));
    connect(open_, &QPushButton::clicked, this, [this] {
        if (services_.openNotch) services_.openNotch();
    });
    see->addRow(
        new SettingsRow(QStringLiteral("See it in the notch"),
                        QStringLiteral("Opens the notch so you can compare the looks on your own screen."),
                        tile("eye.fill", SettingsPalette::indigo()), open_));
    addSection(see);
    connect(services_.settings, &AppSettings::themeChanged, this, [this] { refresh(); });
    refresh();
}

// Checks the card of the stored theme and, if the blurb differs, starts the change from the old
// text to the new.
void AppearancePane::refresh() {
    const ThemeStyle current = services_.settings->theme();
    int i = 0;
    for (ThemeStyle s : QuorvelKit::allCases<ThemeStyle>()) {
        cards_[i]->setChecked(s == current);
        cards_[i]->update();
        ++i;
    }
    const QString blurb = qs(QuorvelKit::blurb(current));
    // Signals that leave the text the same must not restart the animation.
    if (blurb != blurb_->text()) {
        // The old blurb fades out sliding 4 points down while the new one
        // fades in rising from 4 points below, with the look's own spring.
        auto* row = static_cast<BlurbRow*>(blurbRow_);
        // While the page is being built the label is empty and not yet visible, so there is
        // nothing to fade out.
        if (blurb_->isVisible() && !blurb_->text().isEmpty()) {
            // Must come before setText(), since afterwards the old wording can no longer be
            // grabbed.
            row->leaving = blurb_->grab();
            row->leavingAt = blurb_->pos();
        }
        blurb_->setText(blurb);
        // Back to the start, so a second change during a running one begins its own full fade.
        blurbChange_.setValue(0);
        // A page that isn't on screen skips the animation and goes straight to its end state.
        if (isVisible())
            blurbChange_.setTarget(1, SettingsMotion::kSnap);
        else
            blurbChange_.setValue(1);
    }
    setChip(SettingsHeroChip{qs(QuorvelKit::label(current)) + QStringLiteral(" theme"), true});
}

QWidget* AppearancePane::blurb() const {
    return blurb_;
}

// Turns the spring's one value into both halves of the change. At 0.25 the old text is at 75 % and
// 1 down, while the new one is at 25 % and still 3 below its place. At rest both are put back to
// normal.
void AppearancePane::blurbMoved() {
    auto* row = static_cast<BlurbRow*>(blurbRow_);
    // A spring can swing past its target, which would give opacities outside 0 to 1.
    const double v = std::clamp(blurbChange_.value(), 0.0, 1.0);
    const bool moving = blurbChange_.isAnimating();
    row->leavingOpacity = moving ? 1 - v : 0;
    // Frees the picture once nothing is moving; the row paints it only while it is set.
    if (!moving) row->leaving = QPixmap();
    if (GrabbedTransition* t = GrabbedTransition::of(blurb_))
        t->setFrame(this, moving ? GrabbedTransition::Frame{v, QPointF(0, 4 * (1 - v)), 1}
                                 : GrabbedTransition::Frame{});
    row->update();
}

// ===================== About =====================

QString AboutPane::versionText(const QString& value) {
    // An en dash stands in for a missing value, so the texts built from it don't end in a gap.
    return value.isEmpty() ? QStringLiteral("\u2013") : value;
}

namespace {
// Paints the app's mark to the left of the text, which the layout in AboutPane keeps clear of it.
class HeaderCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        SettingsPaint::card(p, QRectF(rect()).adjusted(1, 0.5, -1, -2), 12,
                            SettingsAppearance::shared().dark());
        // The centre of the 64 wide mark, which therefore runs from 17 to 81. The layout's left
        // margin of 97 leaves a gap of 16 to the text.
        const QPointF c(16 + 32 + 1, height() / 2.0 - 1);
        SettingsPaint::shadow(p, SettingsPaint::rounded(QRectF(c.x() - 32, c.y() - 32, 64, 64), 15),
                              QColor(0, 0, 0, 64), 6, {0, 3});
        SettingsPaint::mark(p, c, 64);
    }
};
} // namespace

AboutPane::AboutPane(const SettingsServices& services, QWidget* parent)
    : SettingsPage(SettingsTab::about, std::nullopt, parent), services_(services) {
    const QString version = versionText(services_.version);
    const QString build = versionText(services_.build);
    setChip(SettingsHeroChip{QStringLiteral("Version ") + version, false});
    const QString domain = qs(QuorvelKit::kWebDomain);

    auto* header = new HeaderCard;
    header->setAccessibleName(QStringLiteral("Quorvel"));
    auto* hh = new QHBoxLayout(header);
    hh->setContentsMargins(16 + 64 + 16 + 1, 16, 16, 16 + 2);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(new SettingsLabel(QStringLiteral("Quorvel"), 20, 700));
    auto* vline = new SettingsLabel(QStringLiteral("Version ") + version + QStringLiteral(" (") + build +
                                        QStringLiteral(")"),
                                    12, 400, SettingsText::secondary);
    // Lets the user select the version and copy it, for a support request for instance.
    vline->setTextInteractionFlags(Qt::TextSelectableByMouse);
    vline->setAccessibleName(vline->text());
    texts->addWidget(vline);
    auto* tagline = new SettingsLabel(
        QStringLiteral("Twenty tools in your notch: revenue, AI usage, music, files, timers and more."), 12,
        400, SettingsText::secondary);
    tagline->setWordWrap(true);
    texts->addWidget(tagline);
    hh->addLayout(texts, 1);
    addWidget(header);

    AppUpdater* updater = services_.updater;
    // No updater at all counts as one that can't check: button and switch are then shown but
    // disabled.
    const bool canCheck = updater && updater->canCheck();
    const bool updateWaiting = updater && updater->updateWaiting();
    auto* updates = new SettingsSection(
        QStringLiteral("Updates"),
        list({"Updates", "Check for Updates…", "Check for updates", "Check automatically", "Update",
              "Package manager", "New version"}),
        QStringLiteral(
            "This build doesn't update itself: new versions come from your package manager or your "
            "own build, never as a download from Quorvel."));
    check_ = settingsButton(updateWaiting ? QStringLiteral("Show Update…") : QStringLiteral("Check Now…"));
    check_->setEnabled(canCheck);
    // The updater may be null, and the pointer is captured as it is, so each handler tests it
    // again.
    connect(check_, &QPushButton::clicked, this, [updater] {
        if (updater) updater->checkForUpdates();
    });
    updates->addRow(new SettingsRow(
        updateWaiting ? QStringLiteral("Update available") : QStringLiteral("Check for Updates…"),
        QStringLiteral("This build can't check for a newer Quorvel or install one."),
        tile("arrow.down.circle.fill", SettingsPalette::blue()), check_));
    updates->addDivider();
    automatic_ = new SettingsSwitch(QStringLiteral("Check automatically"));
    automatic_->setChecked(updater && updater->automaticallyChecks());
    automatic_->setEnabled(canCheck);
    connect(automatic_, &QAbstractButton::clicked, this, [this, updater](bool on) {
        if (updater) updater->setAutomaticallyChecks(on);
        // Reads the value back instead of trusting the click, so the switch shows what the updater
        // really holds, and off if there is none.
        automatic_->setChecked(updater && updater->automaticallyChecks());
    });
    updates->addRow(new SettingsRow(QStringLiteral("Check automatically"),
                                    QStringLiteral("Off: there is nothing to check with."),
                                    tile("clock.arrow.circlepath", SettingsPalette::teal()), automatic_));
    updates->addDivider();
    auto* whatsNew = settingsButton(QStringLiteral("Show"));
    connect(whatsNew, &QPushButton::clicked, this, [this] {
        if (services_.showWhatsNew) services_.showWhatsNew();
    });
    // When the version is unknown this sentence falls back to 1.0, unlike the header, which shows
    // the dash.
    updates->addRow(new SettingsRow(
        QStringLiteral("What's New"),
        QStringLiteral("What changed in version ") +
            (services_.version.isEmpty() ? QStringLiteral("1.0") : services_.version) + QStringLiteral("."),
        tile("sparkles", SettingsPalette::green()), whatsNew));
    addSection(updates);

    auto* privacy = new SettingsSection(QStringLiteral("Privacy"),
                                        list({"Privacy", "Everything stays on this computer", "Keyring",
                                              "Version", "Lyrics from LRCLIB", "Lyrics"}));
    privacy->addRow(new SettingsRow(
        QStringLiteral("Everything stays on this computer"),
        QStringLiteral(
            "No account. Your notes, to-dos, clipboard history, files and settings are kept only on this "
            "computer."),
        tile("lock.shield.fill", SettingsPalette::green()), nullptr));
    privacy->addDivider();
    privacy->addRow(
        new SettingsRow(QStringLiteral("Keys in your keyring"),
                        QStringLiteral("Revenue and analytics keys are stored in the keyring and sent only "
                                       "to the service they belong to. Visitors are read as totals, never "
                                       "per person."),
                        tile("key.fill", SettingsPalette::gray()), nullptr));
    privacy->addDivider();
    // The host is taken from a constant, so a change there also changes what this text tells the
    // user.
    privacy->addRow(new SettingsRow(
        QStringLiteral("Lyrics from LRCLIB"),
        QStringLiteral(
            "With lyrics on, Now Playing looks up the song's title, artist, album and length on ") +
            qs(QuorvelKit::kLyricsHost) +
            QStringLiteral(" while the panel is open. Switch it off with the Lyrics button."),
        tile("quote.bubble.fill", SettingsPalette::pink()), nullptr));
    addSection(privacy);

    auto* links = new SettingsSection(
        QStringLiteral("Links"), QStringList{QStringLiteral("Links"), QStringLiteral("Website"), domain});
    auto* open = settingsButton(QStringLiteral("Open"));
    // The domain is a local of the constructor and is captured by value. It is a bare host name,
    // so the scheme is added here.
    connect(open, &QPushButton::clicked, this, [this, domain] {
        if (services_.openUrl) services_.openUrl(QUrl(QStringLiteral("https://") + domain));
    });
    links->addRow(
        new SettingsRow(QStringLiteral("Website"), domain, tile("globe", SettingsPalette::blue()), open));
    links->addDivider();
    auto* welcome = settingsButton(QStringLiteral("Show"));
    connect(welcome, &QPushButton::clicked, this, [this] {
        if (services_.showOnboarding) services_.showOnboarding(0);
    });
    links->addRow(new SettingsRow(QStringLiteral("Welcome window"),
                                  QStringLiteral("Take the first-launch tour again."),
                                  tile("hand.wave.fill", SettingsPalette::orange()), welcome));
    addSection(links);
}

// ===================== Halvo =====================

HalvoPane::HalvoPane(const SettingsServices& services, QWidget* parent)
    : SettingsPage(SettingsTab::halvo, SettingsHeroChip{QStringLiteral("Not available on Linux"), false},
                   parent),
      services_(services) {
    auto* section = new SettingsSection(QString(), list({"Halvo", "Voice", "Assistant", "Talk to the notch",
                                                         "Hold to talk", "Try it", "Siri"}));
    section->addRow(new SettingsRow(
        QStringLiteral("Halvo isn't available on Linux"),
        QStringLiteral(
            "Listening and understanding need on-device speech and language models that this build "
            "doesn't have. Everything else in Quorvel works as before."),
        tile("waveform", SettingsPalette::cyan()), nullptr));
    addSection(section);
    refreshPermissions();
    // The keyring is read away from the main thread, on a thread of its
    // own: a locked keyring can hold the call for as long as its prompt is
    // open, and the global pool's one thread slices the painter's fills.
    if (services_.loadVoiceKey) {
        // Created and later read on the main thread; the worker merely carries a copy. Testing it
        // over there would be no use, as the page could be deleted right after the test.
        QPointer<HalvoPane> self(this);
        // A copy of the callback, so the thread never touches the page or its services, which may
        // be gone before the call returns.
        auto load = services_.loadVoiceKey;
        std::thread([self, load] {
            // Just whether there is a key leaves this thread; the key itself is dropped at once.
            const bool has = load().has_value();
            // Posted to the application object, which outlives the page, so the answer is
            // delivered on the main thread even if the page has been closed in the meantime. It is
            // then discarded by the test inside.
            QMetaObject::invokeMethod(
                qApp,
                [self, has] {
                    if (!self) return;
                    // Set before the signal, so that a receiver asking the page already gets the
                    // new answer.
                    self->hasKey_ = has;
                    Q_EMIT self->keyChecked(has);
                },
                Qt::QueuedConnection);
        }).detach();
    }
    // The user may have changed the permission in another program, so it is asked for again
    // whenever the application becomes active.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive) refreshPermissions();
    });
}

void HalvoPane::refreshPermissions() {
    // Without a way to ask, the microphone counts as not available.
    mic_ = services_.hasMicrophone ? services_.hasMicrophone() : false;
}

// Creates a new page on each call and keeps no record of it. The parent, if there is one, owns the
// page; otherwise the caller has to.
SettingsPage* makeSettingsPane(SettingsTab tab, const SettingsServices& services, QWidget* parent) {
    switch (tab) {
    case SettingsTab::general:
        return new GeneralPane(services, parent);
    case SettingsTab::notch:
        return new NotchSettingsPane(services, parent);
    case SettingsTab::appearance:
        return new AppearancePane(services, parent);
    case SettingsTab::tools:
        return new ToolsPane(services, parent);
    case SettingsTab::agents:
        return new AgentsPane(services, parent);
    case SettingsTab::halvo:
        return new HalvoPane(services, parent);
    case SettingsTab::revenue:
        return new RevenuePane(services, parent);
    case SettingsTab::about:
        return new AboutPane(services, parent);
    }
    // Reached only by a value outside the enum, which shows the general page instead of returning
    // null. The switch has no default, so the compiler can warn about a tab without a case.
    return new GeneralPane(services, parent);
}

} // namespace Quorvel
