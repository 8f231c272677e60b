/*
 * Shows two frameless windows: the first-launch walkthrough and the notes of an update. Each
 * controller builds a FirstRunWindow on first use and fills it through setContent(), which also
 * wires the keyboard chain; present() then shows it and decides where the focus lands. Closing
 * runs through closeEvent(), whose closing() signal lets the onboarding controller record the flow
 * as seen. UserDefaults carries state between launches: the flag the onboarding writes is read by
 * the What's New check before it picks notes. Delayed work holds copies or QPointers, so it copes
 * with a controller that is gone by then.
 */
#include "Quorvel/Features/FirstRun/FirstRunWindows.h"
#include "Quorvel/Design/Widgets/Retire.h"

#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Widgets/FocusVisible.h"
#include "Quorvel/Design/Widgets/KeyboardChain.h"
#include "Quorvel/Features/FirstRun/OnboardingKit.h"
#include "Quorvel/Features/FirstRun/OnboardingSteps.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Shell/AppIcon.h"
#include "Quorvel/Shell/NotchShape.h"
#include "Quorvel/Foundation/QtText.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace Quorvel {

namespace {

const QColor kCanvas = QColor::fromRgbF(0.02f, 0.02f, 0.024f);

// The window's own close button: a small grey disc with a cross, in a
// square with room for the focus ring around the disc.
class CloseButton : public OBButtonBase {
public:
    // Margin in pixels on each side of the 14-pixel press area, so the widget measures 14 + 2 * 3
    // = 20.
    static constexpr int kRoom = 3;
    explicit CloseButton(QWidget* parent) : OBButtonBase(parent) {
        setFixedSize(14 + 2 * kRoom, 14 + 2 * kRoom);
        setAccessibleName(QStringLiteral("Close"));
        setToolTip(QStringLiteral("Close"));
    }

protected:
    // The disc takes the press; the room around it moves the window.
    bool hitButton(const QPoint& pos) const override {
        return rect().adjusted(kRoom, kRoom, -kRoom, -kRoom).contains(pos);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        applyPress(p);
        // An inset of 4 on each side of the 20-pixel widget leaves a 12-pixel disc, so the press
        // area in hitButton() reaches one pixel beyond what is drawn.
        const QRectF r = QRectF(rect()).adjusted(1 + kRoom, 1 + kRoom, -1 - kRoom, -1 - kRoom);
        p.setPen(Qt::NoPen);
        p.setBrush(hovered() ? QColor(255, 95, 87) : OB::white(0.22));
        p.drawEllipse(r);
        if (hovered()) {
            p.setPen(QPen(QColor(80, 10, 10), 1.3, Qt::SolidLine, Qt::RoundCap));
            const QPointF c = r.center();
            p.drawLine(c + QPointF(-2.6, -2.6), c + QPointF(2.6, 2.6));
            p.drawLine(c + QPointF(-2.6, 2.6), c + QPointF(2.6, -2.6));
        }
    }
};

// Centres within the available geometry, which leaves out panels and docks. With 1920x1040
// available at the origin and a 520x620 window, the centre (959, 519) minus (260, 310) puts the
// corner at (699, 209). Without a screen the window stays where it is.
void centreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect avail = screen->availableGeometry();
    window->move(avail.center() - QPoint(window->width() / 2, window->height() / 2));
}

} // namespace

// MARK: window

FirstRunWindow::FirstRunWindow(const QString& title, QSize size)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setWindowTitle(title);
    setObjectName(title);
    // close() must hide the window and not delete it, because the controllers keep it and show it
    // again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The size has to be set before setContent(), which lays the content over rect().
    setFixedSize(size);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kCanvas);
    setPalette(pal);
    setAutoFillBackground(true);
    if (!QGuiApplication::windowIcon().isNull()) setWindowIcon(QGuiApplication::windowIcon());
    close_ = new CloseButton(this);
    // Subtracting the room puts the press area, not the widget's edge, 14 pixels from the top-left
    // corner.
    close_->move(14 - CloseButton::kRoom, 14 - CloseButton::kRoom);
    connect(close_, &QAbstractButton::clicked, this, [this] { close(); });
}

// Swaps in new content and rebuilds the keyboard chain for it. The window becomes the parent of
// `content`, which must not be null; the sections must belong to it, since the chain is built anew
// for each content.
void FirstRunWindow::setContent(QWidget* content, QList<QWidget*> sections) {
    // On the first call there is no old content yet and the pointer passed is null.
    retire(content_.data());
    content_ = content;
    content->setParent(this);
    content->setGeometry(rect());
    content->show();
    // Setting the parent puts the content on top of its siblings, and it covers the whole window,
    // so without this the close button would be hidden and get no clicks.
    close_->raise();
    // The old chain refers to the sections of the previous content, so it goes before a new one
    // takes over the window.
    delete chain_.data();
    chain_ = new KeyboardChain(this);
    if (sections.isEmpty()) sections << content;
    for (QWidget* section : sections)
        chain_->addSection(section);
    // Close is added last, which makes it the final section. The QPointer yields an empty list if
    // the button is already gone, as can happen during destruction.
    chain_->addSection(close_, [close = QPointer<QAbstractButton>(close_)] {
        return close ? QList<QWidget*>{close.data()} : QList<QWidget*>{};
    });
    // Qt's own order, used before the chain has a say (the window taking
    // the keyboard with nothing focused yet), also puts Close last.
    QWidget::setTabOrder(content, close_);
}

// Tab and Shift+Tab go to the chain first; Qt's own order set in setContent() steps in when there
// is no chain or it declines the move.
bool FirstRunWindow::focusNextPrevChild(bool next) {
    if (chain_ && chain_->focusNextPrev(next)) return true;
    return QWidget::focusNextPrevChild(next);
}

// The window must be shown before the focus is examined: the children of a hidden window report
// isVisible() as false, so the control that had the keyboard last time would be rejected.
void FirstRunWindow::present() {
    show();
    raise();
    // The keyboard stays on the control it was left on in the content. Else,
    // opened while the keyboard is in use, it starts on the content's first
    // control, ringed; opened by the pointer, the window holds it itself:
    // Return presses the default button, Tab or Space bring it to the first
    // control. Never on the close button, nor left to Qt's own order, which
    // would start there.
    QWidget* focus = focusWidget();
    const bool kept = focus && focus != this && focus != close_ && focus->isVisible() && focus->isEnabled();
    if (!kept) {
        // Section 0 is the first one given to setContent(), or the whole content when none were
        // given. It can have no stop, and then the window takes the focus itself.
        QWidget* first = chain_ ? chain_->firstStop(0) : nullptr;
        if (first && FocusVisible::isOn())
            first->setFocus(Qt::OtherFocusReason);
        else
            setFocus(Qt::OtherFocusReason);
    }
    // Asks the window manager for activation (_NET_ACTIVE_WINDOW), so the
    // window comes in front of whatever the user is in.
    activateWindow();
}

void FirstRunWindow::closeEvent(QCloseEvent* event) {
    // Closing only hides: the window, its content and the flow's state stay
    // for the next showing.
    Q_EMIT closing();
    // closing() has gone out by now, so its receivers run while the window is still visible and
    // before it is hidden.
    QWidget::closeEvent(event);
    event->accept();
}

void FirstRunWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // With no title bar, the window manager is asked to do the drag. The native handle is null
        // until the window has been created.
        if (QWindow* w = windowHandle()) w->startSystemMove();
    }
    QWidget::mousePressEvent(event);
}

void FirstRunWindow::keyPressEvent(QKeyEvent* event) {
    // Enter on the keypad carries KeypadModifier; masking it lets that key count as unmodified,
    // while Ctrl+Return and the like still go to the base class.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
        if (defaultAction) defaultAction();
        // The key is consumed even when no default action is set.
        return;
    }
    // Space with the keyboard on the window itself shows where it goes: the
    // content's first control, ringed. It presses nothing.
    if (event->key() == Qt::Key_Space && mods == Qt::NoModifier && focusWidget() == this) {
        event->accept();
        // Holding Space down swallows the repeats here, so they neither move the focus again nor
        // reach the base class.
        if (event->isAutoRepeat() || !chain_) return;
        if (QWidget* first = chain_->firstStop(0)) {
            // The ring is switched on before the focus moves, since the user is now working by
            // keyboard even if a pointer opened the window.
            FocusVisible::setOn(true);
            first->setFocus(Qt::TabFocusReason);
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

// MARK: onboarding

void OnboardingWindowController::show(int step) {
    if (!services_.settings || !services_.defaults) {
        qWarning("quorvel: the onboarding has no settings to show");
        return;
    }
    // Reset comes before the view is built, so the view is constructed on a model that already
    // stands at the right step.
    model_.reset(step);
    if (!window_) {
        installFirstRunSteps();
        auto* window = new FirstRunWindow(QStringLiteral("Welcome to Quorvel"),
                                          QSize(OnboardingView::kWidth, OnboardingView::kHeight));
        // The context is filled once, together with the window. Services set after that are not
        // put into an existing view.
        StepContext context;
        context.settings = services_.settings;
        context.alerts = services_.alerts;
        context.defaults = services_.defaults;
        context.notch = services_.notch;
        context.events = services_.events;
        context.camera = services_.camera;
        context.voice = services_.voice;
        // The step callbacks are handed to the view and may be called when the controller is gone;
        // the QPointer turns them into no-ops then.
        QPointer<OnboardingWindowController> self(this);
        context.next = [self] {
            if (self) self->model_.next();
        };
        context.skip = [self] {
            // Skipping jumps to the last step and does not end the flow: with 6 steps it goes to
            // index 5, and finish() still has to be called from there.
            if (self) self->model_.go(self->model_.count() - 1);
        };
        context.finish = [self] {
            if (self) self->finish();
        };
        auto* view = new OnboardingView(model_, context, window);
        window->setContent(view, view->keyboardSections());
        window->defaultAction = [view] { view->pressDefault(); };
        // Ctrl+Left goes back, as the Back button does.
        auto* back = new QAction(window);
        back->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Left));
        // With the view as context object, Qt drops the connection when the view is destroyed, so
        // the captured pointer is not used after that. While the bar is hidden the shortcut does
        // nothing.
        connect(back, &QAction::triggered, view, [this, view] {
            if (view->barShown()) model_.back();
        });
        window->addAction(back);
        connect(window, &FirstRunWindow::closing, this, [this] { windowClosing(); });
        // Centred just once, when built; showing the window again does not recentre it here.
        centreOnScreen(window);
        window_ = window;
        view_ = view;
    }
    finishing_ = false;
    window_->present();
}

// Expects non-null defaults: finish() checks them, and show() does so before it builds the window
// whose closing leads here.
void OnboardingWindowController::recordOnboarded() {
    UserDefaults& defaults = *services_.defaults;
    defaults.set(QString::fromLatin1(kDidOnboard), true);
    // A lost write would bring the onboarding back at the next launch;
    // say so rather than fail quietly. The flag is written again then.
    if (!defaults.lastWriteSucceeded())
        qWarning("quorvel: could not record that the onboarding is done (%s); it is asked again at the next "
                 "launch",
                 qPrintable(defaults.path()));
}

void OnboardingWindowController::finish() {
    if (!services_.settings || !services_.defaults) return;
    // close() below emits closing() synchronously and lands in windowClosing(). The flag tells it
    // that the flow is already recorded, so the write is not repeated.
    finishing_ = true;
    recordOnboarded();
    if (window_) window_->close();
    // Cleared here as well, because without a window windowClosing() does not run and would leave
    // the flag set.
    finishing_ = false;
    // The hint is worked out now and the two callbacks are copied, so the delayed steps do not
    // touch the controller and still run if it is destroyed in between. Counted from here, the
    // flash comes after 0.35 + 0.6 = 0.95 s.
    const QString hint = qs(QuorvelKit::DoneSummary::flashHint(services_.settings->openMode()));
    auto openHome = services_.openHome;
    auto flash = services_.flash;
    MainQueue::after(0.35, [openHome, flash, hint] {
        if (openHome) openHome();
        MainQueue::after(0.6, [flash, hint] {
            if (flash) flash(hint);
        });
    });
}

// Runs for each close of the onboarding window, whether it came from finish() or from the user.
void OnboardingWindowController::windowClosing() {
    // Closed before the end: the onboarding counts as seen; nothing opens.
    if (!finishing_) recordOnboarded();
    finishing_ = false;
}

// Deleting a widget sends no close event, so closing() is not emitted and the onboarding is not
// recorded as done.
void OnboardingWindowController::destroyWindow() {
    delete window_.data();
    window_ = nullptr;
    view_ = nullptr;
    finishing_ = false;
}

// MARK: What's New

namespace {

const QColor kGreen(57, 255, 136);

struct KindLook {
    QString heading;
    Symbol symbol;
    QColor color;
};

// Maps a kind of change to its heading, symbol and colour. A value outside the enum falls through
// the switch and looks like New.
KindLook kindLook(QuorvelKit::ReleaseNote::Kind kind) {
    using K = QuorvelKit::ReleaseNote::Kind;
    switch (kind) {
    case K::new_:
        return {QStringLiteral("New"), Symbol("sparkles"), kGreen};
    case K::improved:
        return {QStringLiteral("Improved"), Symbol("arrow.up.circle.fill"), QColor(106, 168, 255)};
    case K::fixed:
        return {QStringLiteral("Fixed"), Symbol("checkmark.seal.fill"), QColor(255, 176, 32)};
    case K::removed:
        return {QStringLiteral("Removed"), Symbol("minus.circle.fill"), OB::white(0.55)};
    }
    return {QStringLiteral("New"), Symbol("sparkles"), kGreen};
}

// Paints the application icon with a green glow. The widget is 112 pixels wide for a 72-pixel
// icon, leaving 20 on each side for the glow, which would otherwise be clipped at the widget's
// edge.
class IconView : public QWidget {
public:
    explicit IconView(QWidget* parent) : QWidget(parent) { setFixedSize(72 + 40, 72 + 40); }
    // Written by WhatsNewView::moved(), which must call update() afterwards, as setting the field
    // repaints nothing.
    double scale = 0.85;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPointF c = QRectF(rect()).center();
        // Moving the centre to the origin and back makes the icon scale about its middle instead
        // of the top-left corner.
        p.translate(c);
        p.scale(scale, scale);
        p.translate(-c);
        const QRectF icon(c.x() - 36, c.y() - 36, 72, 72);
        // The glow follows the icon's body, inside the icon's margin.
        const QRectF body = icon.adjusted(72 * 0.09, 72 * 0.09, -72 * 0.09, -72 * 0.09);
        // Six translucent shapes, largest first, add up to a soft falloff. The outermost grows by
        // 18 with an alpha of 0.07 / 6, about 0.012; the innermost grows by 3 with 0.07. The body
        // lies 6.48 inside the icon, so the glow reaches 18 - 6.48 = 11.52 beyond it and fits the
        // 20 pixels of room.
        for (int i = 6; i >= 1; --i) {
            QColor g = kGreen;
            g.setAlphaF(float(0.35 * 0.2 * (1.0 - (i - 1) / 6.0)));
            const double grow = 18.0 * i / 6.0;
            QPainterPath halo;
            halo.addRoundedRect(body.adjusted(-grow, -grow, grow, grow), 14 + grow, 14 + grow);
            p.fillPath(halo, g);
        }
        AppIcon::paint(p, icon);
    }
};

class SectionHeading : public QWidget {
public:
    SectionHeading(const KindLook& look, QWidget* parent) : QWidget(parent), look_(look) {
        setFixedHeight(18);
        setAccessibleName(look.heading);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        drawSymbol(p, look_.symbol, QRectF(0, 0, 16, height()), 12, look_.color);
        p.setFont(Fonts::system(12, Fonts::Weight::bold));
        p.setPen(look_.color);
        // Text starts at 20, leaving 4 pixels after the 16-pixel symbol box. Capitals are applied
        // in painting alone, so the accessible name keeps its normal case.
        p.drawText(QRectF(20, 0, width() - 20, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   look_.heading.toUpper());
    }

private:
    KindLook look_;
};

class GreenCapsule : public OBButtonBase {
public:
    explicit GreenCapsule(const QString& title, QWidget* parent) : OBButtonBase(parent) {
        setText(title);
        setAccessibleName(title);
        // Measured with the same font that paintEvent() uses; the two must change together. The 36
        // gives 18 pixels on each side of the title, and rounding up keeps a fractional width from
        // clipping it.
        const double w =
            QFontMetricsF(Fonts::system(13, Fonts::Weight::semibold)).horizontalAdvance(title) + 36;
        setFixedSize(int(std::ceil(w)), 33);
        // The design system's press: 0.95 rather than the onboarding's 0.96.
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Stretches the base class's press by 0.05 / 0.04 = 1.25: a pressScale() of 0.96 gives 1 -
        // 0.04 * 1.25 = 0.95, and 1 stays 1.
        const double s = 1 - (1 - pressScale()) * (0.05 / 0.04);
        const QPointF c = QRectF(rect()).center();
        p.translate(c);
        p.scale(s, s);
        p.translate(-c);
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.fillPath(capsule, kGreen);
        p.setFont(Fonts::system(13, Fonts::Weight::semibold));
        p.setPen(Qt::black);
        p.drawText(QRectF(rect()), Qt::AlignCenter, text());
    }
};

} // namespace

WhatsNewView::WhatsNewView(std::vector<QuorvelKit::ReleaseNote> notes, QString version,
                           std::function<void()> close, QWidget* parent)
    : QWidget(parent), notes_(std::move(notes)) {
    // Must match the window size given in WhatsNewWindowController::present(), since setContent()
    // lays the view over the whole window.
    setFixedSize(520, 620);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Header.
    auto* header = new QVBoxLayout();
    // The icon widget carries 20 pixels of glow room, taken off here so that the icon itself sits
    // 44 from the top. The negative spacing below the icon does the same for its lower side.
    header->setContentsMargins(0, 44 - 20, 0, 22);
    header->setSpacing(10);
    auto* icon = new IconView(this);
    icon_ = icon;
    header->addWidget(icon, 0, Qt::AlignHCenter);
    header->addSpacing(-20);
    header->addWidget(OB::styledLabel(QStringLiteral("QUORVEL WAS UPDATED"),
                                      Fonts::system(11, Fonts::Weight::bold, Fonts::Design::standard, 1.2),
                                      kGreen, this),
                      0, Qt::AlignHCenter);
    // Uses the member, because the parameter was moved from in the initializer list. The header
    // names the first note's version, which can differ from the running one when showLatest()
    // falls back.
    const QString shownVersion = notes_.empty() ? version : qs(notes_.front().version);
    header->addWidget(OB::styledLabel(QStringLiteral("Version ") + shownVersion,
                                      Fonts::system(28, Fonts::Weight::bold, Fonts::Design::rounded),
                                      OB::white(1), this),
                      0, Qt::AlignHCenter);
    if (!notes_.empty())
        header->addWidget(OB::styledLabel(qs(notes_.front().date), Fonts::system(12), OB::white(0.5), this),
                          0, Qt::AlignHCenter);
    column->addLayout(header);
    // Body.
    body_ = new QScrollArea(this);
    // The notes only hold text: the page keys scroll them (keyPressEvent),
    // and Tab goes to the buttons.
    body_->setFocusPolicy(Qt::NoFocus);
    body_->setFrameShape(QFrame::NoFrame);
    body_->setWidgetResizable(true);
    body_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Transparent backgrounds let the glow from paintEvent() show through behind the notes.
    body_->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
                       "QScrollBar:vertical { background: transparent; width: 8px; }"
                       "QScrollBar::handle:vertical { background: rgba(255,255,255,60); border-radius: 4px; "
                       "min-height: 24px; }"
                       "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"));
    auto* list = new QWidget();
    auto* stack = new QVBoxLayout(list);
    stack->setContentsMargins(36, 0, 36, 12);
    stack->setSpacing(22);
    for (const auto& note : notes_) {
        // With a single note the header already names its version; several notes each need their
        // own.
        if (notes_.size() >= 2)
            stack->addWidget(OB::styledLabel(QStringLiteral("Version ") + qs(note.version),
                                             Fonts::system(13, Fonts::Weight::bold), OB::white(0.75), list));
        // The order of kReleaseNoteKinds sets the order of the sections, and kinds without changes
        // get no heading.
        for (auto kind : QuorvelKit::kReleaseNoteKinds) {
            const auto changes = note.changesOf(kind);
            if (changes.empty()) continue;
            const KindLook look = kindLook(kind);
            auto* section = new QWidget(list);
            auto* rows = new QVBoxLayout(section);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(10);
            rows->addWidget(new SectionHeading(look, section));
            for (const auto& change : changes) {
                auto* row = new QHBoxLayout();
                row->setSpacing(10);
                auto* dot = new QLabel(section);
                QPixmap pm(10, 10);
                pm.fill(Qt::transparent);
                {
                    // The inner block ends the painter before the pixmap is copied into the label.
                    QPainter dp(&pm);
                    dp.setRenderHint(QPainter::Antialiasing);
                    QColor c = look.color;
                    c.setAlphaF(c.alphaF() * 0.8f);
                    dp.setBrush(c);
                    dp.setPen(Qt::NoPen);
                    dp.drawEllipse(QRectF(2.5, 1.5, 5, 5));
                }
                dot->setPixmap(pm);
                dot->setFixedSize(10, 16);
                dot->setAlignment(Qt::AlignTop);
                auto* text = OB::styledLabel(qs(change.text), Fonts::system(13), OB::white(0.88), section);
                text->setWordWrap(true);
                row->addWidget(dot, 0, Qt::AlignTop);
                row->addWidget(text, 1);
                rows->addLayout(row);
            }
            stack->addWidget(section);
        }
    }
    // The list is stretched to the height of the scroll area, so this takes up the spare space and
    // keeps a few short notes at the top.
    stack->addStretch(1);
    body_->setWidget(list);
    column->addWidget(body_, 1);
    // Divider and footer.
    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(255,255,255,20);"));
    column->addWidget(divider);
    auto* footer = new QHBoxLayout();
    footer->setContentsMargins(28, 16, 28, 16);
    footer->addWidget(OB::styledLabel(QStringLiteral("You can read this again in Settings → About."),
                                      Fonts::system(11), OB::white(0.45), this));
    footer->addStretch(1);
    continue_ = new GreenCapsule(QStringLiteral("Continue"), this);
    QObject::connect(continue_, &QAbstractButton::clicked, this, [close] {
        if (close) close();
    });
    footer->addWidget(continue_);
    column->addLayout(footer);
    // moved() uses icon_ and body_, so it is connected once both exist. The call at the end
    // applies the starting frame before any animation runs; with reduced motion the value is
    // already 1 and that frame is the final one.
    shown_.setOnChange([this] { moved(); });
    if (AnimationDriver::shared().reduceMotion()) shown_.setValue(1);
    moved();
}

void WhatsNewView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events can come again for the same view, for instance when the window is reopened; the
    // entrance is started just once per view.
    if (started_) return;
    started_ = true;
    shown_.setTarget(1, QuorvelKit::Spring{0.6, 0.8, 0}, 0.1);
}

// Applies the spring's value to the icon and the notes. At 0 the icon is at scale 0.85 and the
// notes sit 8 pixels low; at 0.5 it is 0.925 and 4 pixels; at 1 both are in place.
void WhatsNewView::moved() {
    const double v = shown_.value();
    // The cast holds because the constructor stores an IconView in icon_ and nothing else assigns
    // it.
    static_cast<IconView*>(icon_)->scale = 0.85 + 0.15 * v;
    icon_->update();
    // A spring can overshoot its target, so the first value is clamped to 0..1. The offset is left
    // free: at 1.1 it becomes -0.8, a slight bounce.
    const GrabbedTransition::Frame frame{std::clamp(v, 0.0, 1.0), QPointF(0, 8 * (1 - v)), 1};
    // At rest it merely looks for a transition on the body, and the result may be null, hence the
    // check below.
    GrabbedTransition* t = frame.atRest() ? GrabbedTransition::find(body_) : GrabbedTransition::of(body_);
    if (t) t->setFrame(this, frame);
}

void WhatsNewView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kCanvas);
    const QPointF top(width() / 2.0, 0);
    // Centred on the middle of the top edge, the glow is strongest within 10 pixels of it and has
    // faded out at 360.
    QRadialGradient g(top, 360, top, 10);
    QColor green = kGreen;
    green.setAlphaF(0.12f);
    g.setColorAt(0, green);
    g.setColorAt(1, Qt::transparent);
    p.fillRect(rect(), g);
}

// Keys come up from a focused child such as Continue when it leaves them unhandled. The rest go to
// the base class, which ignores them, so Return travels on to FirstRunWindow and its default
// action.
void WhatsNewView::keyPressEvent(QKeyEvent* event) {
    QScrollBar* bar = body_->verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_PageDown:
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
    case Qt::Key_PageUp:
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        break;
    case Qt::Key_Home:
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        break;
    case Qt::Key_End:
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void WhatsNewView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The view is a child, so the native handle to move is the one of the top-level window.
        if (QWindow* w = window()->windowHandle()) w->startSystemMove();
    }
    QWidget::mousePressEvent(event);
}

QString WhatsNewWindowController::appVersion() const {
    return services_.version.isEmpty() ? QStringLiteral("1.0") : services_.version;
}

// The stored version is read before the running one overwrites it; in the other order no update
// would ever be noticed. The version is written even when no notes are due, so the next launch
// compares against this one.
bool WhatsNewWindowController::showIfNeeded() {
    if (!services_.defaults) {
        qWarning("quorvel: What's New has no defaults to read");
        return false;
    }
    UserDefaults& defaults = *services_.defaults;
    const QString current = appVersion();
    // Stays empty when nothing was stored, which keeps a missing entry distinct from an empty
    // string.
    std::optional<std::string> lastSeen;
    if (auto seen = defaults.stringValue(QString::fromLatin1(kLastSeen))) lastSeen = seen->toStdString();
    const bool onboarded =
        defaults.boolValue(QString::fromLatin1(OnboardingWindowController::kDidOnboard)).value_or(false);
    auto due = QuorvelKit::ReleaseNotes::toShow(current.toStdString(), lastSeen, onboarded,
                                                QuorvelKit::ReleaseNotes::all());
    defaults.set(QString::fromLatin1(kLastSeen), current);
    // Unrecorded, the same notes come again at the next launch, which
    // writes the version again.
    if (!defaults.lastWriteSucceeded())
        qWarning(
            "quorvel: could not record the version %s as seen (%s); its notes show again at the next launch",
            qPrintable(current), qPrintable(defaults.path()));
    if (due.empty()) return false;
    QPointer<WhatsNewWindowController> self(this);
    // The lambda is mutable so that the notes can be moved out of it; captured by a plain lambda
    // they would be const and get copied. If the controller is destroyed within the 1.2 s, nothing
    // is shown.
    MainQueue::after(1.2, [self, due = std::move(due)]() mutable {
        if (self) self->present(std::move(due));
    });
    return true;
}

// Shows notes on request, without reading or changing the last seen version. If there are no notes
// at all, the view still opens with the running version in its header.
void WhatsNewWindowController::showLatest() {
    std::vector<QuorvelKit::ReleaseNote> notes;
    const std::string current = appVersion().toStdString();
    for (const auto& note : QuorvelKit::ReleaseNotes::all())
        if (note.version == current) notes.push_back(note);
    if (notes.empty() && !QuorvelKit::ReleaseNotes::all().empty())
        notes.push_back(QuorvelKit::ReleaseNotes::all().front());
    present(std::move(notes));
}

// Reuses the window but builds a new view each time, so the notes are current and the entrance
// plays again.
void WhatsNewWindowController::present(std::vector<QuorvelKit::ReleaseNote> notes) {
    if (!window_) {
        auto* window = new FirstRunWindow(QStringLiteral("What's New in Quorvel"), QSize(520, 620));
        window_ = window;
    }
    QPointer<WhatsNewWindowController> self(this);
    auto* view = new WhatsNewView(std::move(notes), appVersion(), [self] {
        if (self) self->close();
    });
    window_->setContent(view);
    // Replaced together with the content: the earlier action captured the previous view, which
    // setContent() has just retired. Going through click() gives Return the same path as pressing
    // Continue.
    window_->defaultAction = [view] { view->continueButton()->click(); };
    centreOnScreen(window_);
    window_->present();
}

void WhatsNewWindowController::close() {
    if (window_) window_->close();
}

WhatsNewView* WhatsNewWindowController::view() const {
    // WhatsNewView has no Q_OBJECT, which qobject_cast requires, so dynamic_cast is used; it
    // yields null when there is no content.
    return window_ ? dynamic_cast<WhatsNewView*>(window_->content()) : nullptr;
}

void WhatsNewWindowController::destroyWindow() {
    // The view goes with the window, being its child, so view() returns null afterwards and the
    // next present() builds both anew.
    delete window_.data();
    window_ = nullptr;
}

} // namespace Quorvel
