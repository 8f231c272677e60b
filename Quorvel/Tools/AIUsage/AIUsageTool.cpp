/*
 * Draws the AI usage panel from the state its store publishes, as one of four modes: loading,
 * bridge confirmation, empty or board. Store signals, a change of the provider default and the
 * timeline tick all end in rebuild(), which picks the mode, makes or updates the child widgets and
 * finishes with layoutChildren(). User actions go the other way: buttons and the switch only call
 * the store or write the default, and the screen follows from the resulting signal. Show and hide
 * events pair the store's watch and unwatch calls and run the timeline only while the panel is
 * visible.
 */
#include "Quorvel/Tools/AIUsage/AIUsageTool.h"
#include "Quorvel/Foundation/QtText.h"

#include "Quorvel/Tools/AIUsage/AIProviderSwitch.h"
#include "Quorvel/Tools/AIUsage/AIUsageCard.h"
#include "Quorvel/Tools/AIUsage/AIUsageBoardView.h"
#include "Quorvel/Tools/AIUsage/AIUsageCards.h"
#include "QuorvelKit/AIUsage/AIUsageProviders.h"
#include "Quorvel/Tools/AIUsage/AIUsageStore.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/EmptyState.h"
#include "Quorvel/Design/Widgets/FadeAway.h"
#include "Quorvel/Design/Widgets/PlainButton.h"
#include "Quorvel/Design/Widgets/Spinner.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Design/Widgets/WidgetCard.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPushButton>

namespace Quorvel {

using QuorvelKit::AIProvider;
using QuorvelKit::AIUsageProviders;

namespace {

// Shared by sizeHint() and paintEvent() of the status item, so the measured width fits the text
// that is painted.
QFont statusFont() {
    return Fonts::system(10.5);
}

// The system orange of a dark appearance.
QColor orange() {
    return Theme::fromHex(0xFF9F0A);
}

// The confirm card's body: the explanation, then Cancel and Connect.
class BridgeConfirmContent : public QWidget {
public:
    BridgeConfirmContent(QWidget* cancel, QWidget* connect, QWidget* parent = nullptr)
        : QWidget(parent), cancel_(cancel), connect_(connect) {
        // The buttons arrive without a parent; reparenting makes this widget their owner, so they
        // are deleted with it.
        cancel_->setParent(this);
        connect_->setParent(this);
        setAccessibleDescription(AIUsageTool::confirmText());
    }
    static QFont textFont() { return Fonts::system(12); }
    // Measures the wrapped text in a box far taller than it can need, so only the width limits it.
    // Font and flags have to match paintEvent(), or the buttons would overlap the text or drift
    // away from it.
    double textHeight(double width) const {
        return QFontMetricsF(textFont())
            .boundingRect(QRectF(0, 0, width, 100000), Qt::TextWordWrap, AIUsageTool::confirmText())
            .height();
    }
    // Text, a gap of 8 and the taller button, rounded up: a text height of 45.2 with buttons 24
    // and 28 high gives 81.2, so 82.
    double heightFor(double width) const {
        return std::ceil(textHeight(width) + 8 +
                         std::max(cancel_->sizeHint().height(), connect_->sizeHint().height()));
    }

protected:
    // Lays the button row out from the right edge. At width 300, a Connect button 90 wide starts
    // at 210 and a Cancel button 60 wide at 210 - 8 - 60 = 142; the lower of the two is centred in
    // the row.
    void resizeEvent(QResizeEvent*) override {
        const double top = textHeight(width()) + 8;
        const QSize c = connect_->sizeHint();
        const QSize k = cancel_->sizeHint();
        const double rowHeight = std::max(c.height(), k.height());
        connect_->setGeometry(width() - c.width(), int(top + (rowHeight - c.height()) / 2), c.width(),
                              c.height());
        cancel_->setGeometry(connect_->x() - 8 - k.width(), int(top + (rowHeight - k.height()) / 2),
                             k.width(), k.height());
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(textFont());
        p.setPen(Palette::secondary());
        p.drawText(QRectF(0, 0, width(), textHeight(width()) + 1), Qt::TextWordWrap | Qt::AlignLeft,
                   AIUsageTool::confirmText());
    }

private:
    QWidget* cancel_;
    QWidget* connect_;
};

} // namespace

// The one source for the painted text, its measured height and the accessible description, so a
// change of wording moves the buttons with it.
QString AIUsageTool::confirmText() {
    return QStringLiteral("Claude Code shares its plan limits only with its status-line command. Quorvel "
                          "installs a small script "
                          "there that saves the limits for the notch, then runs your current status line as "
                          "before. A backup of "
                          "~/.claude/settings.json is kept next to it.");
}

AIUsageTool::AIUsageTool(AIUsageStore& store, UserDefaults& defaults, QWidget* parent)
    : QWidget(parent), store_(store), defaults_(defaults), now_(Clock::shared().now()) {
    setAccessibleName(QStringLiteral("AI Usage"));
    // Every published change of the store redraws the tool.
    for (auto signal : {&AIUsageStore::snapshotsChanged, &AIUsageStore::loadedChanged,
                        &AIUsageStore::bridgeErrorChanged, &AIUsageStore::confirmingBridgeChanged,
                        &AIUsageStore::usageChanged, &AIUsageStore::usageLoadedChanged})
        connect(&store_, signal, this, [this] { rebuild(); });
    // The switch only writes the default; this connection is what brings its choice to the screen.
    // Other keys are ignored.
    connect(&defaults_, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == QLatin1String(kProviderKey)) rebuild();
    });
    rebuild();
}

// Covers destruction without a hide event before it: the timeline callback captures this and must
// stop, and the store's count of watchers must be given back. The store therefore has to outlive
// the tool.
AIUsageTool::~AIUsageTool() {
    if (timeline_) timeline_->cancel();
    if (watching_) store_.unwatch(true);
}

AIProvider AIUsageTool::picked() const {
    const auto stored = defaults_.stringValue(QLatin1String(kProviderKey));
    if (!stored) return AIUsageProviders::picked(std::nullopt);
    // The string needs a name of its own because the view passed on the next line points into it.
    const std::string text = stored->toStdString();
    return AIUsageProviders::picked(std::string_view(text));
}

// Both flags guard against repeated show events, so one hide undoes exactly one watch. The clock
// is read again before rebuilding, as now_ stood still while the panel was hidden.
void AIUsageTool::showEvent(QShowEvent*) {
    if (!watching_) {
        watching_ = true;
        store_.watch(true);
    }
    if (!timeline_) {
        now_ = Clock::shared().now();
        timeline_ = Clock::shared().every(kTimelineInterval, [this] { tick(); });
        rebuild();
    }
}

void AIUsageTool::hideEvent(QHideEvent*) {
    if (timeline_) {
        timeline_->cancel();
        timeline_.reset();
    }
    if (watching_) {
        watching_ = false;
        store_.unwatch(true);
    }
}

// Moves only the time the board is drawn for; it asks the store for no new read.
void AIUsageTool::tick() {
    now_ = Clock::shared().now();
    rebuild();
}

// Neither button closes the card. It goes away in rebuild(), once the store no longer reports
// confirmingBridge().
void AIUsageTool::makeConfirmCard() {
    auto* cancel = new PlainButton(QStringLiteral("Cancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { store_.setConfirmingBridge(false); });
    confirmButton_ = new AccentButton(QStringLiteral("Connect"), Symbol("checkmark"),
                                      Theme::accent(ToolID::aiUsage), [this] { store_.connectClaude(); });
    cancelButton_ = cancel;
    // layoutChildren() casts the card's content back to this type without a check, so the two
    // places must change together.
    auto* content = new BridgeConfirmContent(cancel, confirmButton_);
    confirm_ = new WidgetCard(ToolID::aiUsage, QStringLiteral("Connect Claude Code"), std::nullopt, {},
                              content, this);
    confirm_->setAppearIndex(0);
    confirm_->show();
}

void AIUsageTool::makeEmptyState() {
    empty_ = new EmptyState(
        "gauge.with.dots.needle.33percent", QStringLiteral("No AI coding tools found"),
        QStringLiteral("Claude Code and Codex usage shows here once either is installed on this "
                       "computer."),
        Theme::accent(ToolID::aiUsage), std::nullopt, {}, this);
    empty_->show();
}

// Can run at any time and often: children are made on first need and then reused, except the
// confirm card, which is dropped after use, and the board, which is replaced when the provider
// changes.
void AIUsageTool::rebuild() {
    const auto offered = AIUsageProviders::offered([this](AIProvider p) { return store_.snapshot(p); });
    const AIProvider choice = picked();
    // The order of the tests is the priority. Loading wins over everything, and a pending
    // confirmation wins over the empty state, so the card shows even when no provider is offered.
    Mode mode = Mode::board;
    if (!store_.loaded())
        mode = Mode::loading;
    else if (store_.confirmingBridge())
        mode = Mode::confirming;
    else if (offered.empty())
        mode = Mode::empty;
    mode_ = mode;

    // Loading.
    if (mode == Mode::loading && !spinner_) spinner_ = new Spinner(this);
    if (spinner_) spinner_->setVisible(mode == Mode::loading);

    // Confirm card: made when it is asked for, dropped when it is done.
    if (mode == Mode::confirming && !confirm_) makeConfirmCard();
    if (mode != Mode::confirming && confirm_) {
        // This can run inside the click of a button on the card, so the deletion waits for the
        // event loop while hiding takes effect at once. The button pointers are cleared too,
        // because the buttons go with the card.
        confirm_->deleteLater();
        confirm_->hide();
        confirm_ = nullptr;
        confirmButton_ = nullptr;
        cancelButton_ = nullptr;
    }

    // Empty state.
    if (mode == Mode::empty && !empty_) makeEmptyState();
    if (empty_) empty_->setVisible(mode == Mode::empty);

    // Header and board.
    const bool showBoard = mode == Mode::board;
    // Empty outside board mode, and possibly empty within it, so everything below tests it before
    // dereferencing.
    shown_ = showBoard ? AIUsageProviders::shown(choice, offered) : std::nullopt;
    if (showBoard && shown_) {
        // Switch, status and refresh button are made together; layoutChildren() relies on this and
        // tests only the switch.
        if (!switch_) {
            switch_ = new AIProviderSwitch(
                offered, *shown_,
                [this](AIProvider p) {
                    defaults_.set(QLatin1String(kProviderKey),
                                  QString::fromUtf8(QuorvelKit::rawValue(p).data()));
                },
                this);
            status_ = new AIUsageStatusItem(this);
            refresh_ = new IconButton(
                "arrow.clockwise", 10, Palette::text(), QStringLiteral("Refresh"),
                [this] {
                    store_.refresh();
                    store_.scanUsage(true);
                },
                this);
        }
        switch_->setValues(offered, *shown_);
        status_->setError(store_.bridgeError());

        AIUsageBoardView::Values values{store_.snapshot(*shown_), store_.summary(*shown_),
                                        store_.usageLoaded(), now_};
        if (board_ && board_->provider() != *shown_) {
            // Another agent: a new board, whose entrance plays again, over
            // the old one fading out.
            FadeAway::replace(board_, kBoardFade);
            // Clearing the pointer makes the next block build the new board and keeps later
            // rebuilds away from the old one.
            board_ = nullptr;
        }
        if (!board_) {
            board_ = new AIUsageBoardView(
                *shown_, std::move(values), [this] { store_.setConfirmingBridge(true); }, this);
        } else {
            board_->setValues(std::move(values));
        }
    }
    // In other modes these are hidden, not deleted, so the same board returns afterwards. Entries
    // not made yet are null and skipped.
    for (QWidget* w : std::initializer_list<QWidget*>{switch_, status_, refresh_, board_})
        if (w) w->setVisible(showBoard && shown_);

    // Needed on every pass: new children have no geometry yet, and a changed status text changes
    // its width.
    layoutChildren();
}

void AIUsageTool::resizeEvent(QResizeEvent*) {
    layoutChildren();
}

void AIUsageTool::layoutChildren() {
    const QRect area = rect();
    if (spinner_) {
        const QSize s = spinner_->sizeHint();
        spinner_->setGeometry(QRect(area.center() - QPoint(s.width() / 2, s.height() / 2), s));
    }
    if (empty_) empty_->setGeometry(area);
    if (confirm_) {
        auto* content = static_cast<BridgeConfirmContent*>(confirm_->content());
        // A trial height of 200 gives the card a content rectangle to measure. If that is 150
        // high, the chrome takes 50; content needing 82 then makes the card 132 high, centred at y
        // 134 in an area of 400.
        confirm_->setGeometry(0, 0, area.width(), 200);
        const int chrome = confirm_->height() - confirm_->contentRect().height();
        const int contentWidth = confirm_->contentRect().width();
        const int h = std::min(area.height(), chrome + int(content->heightFor(contentWidth)));
        confirm_->setGeometry(0, (area.height() - h) / 2, area.width(), h);
    }
    if (switch_) {
        const QSize sw = switch_->sizeHint();
        const QSize rb = refresh_->sizeHint();
        const int headerHeight = std::max({sw.height(), rb.height(), status_->sizeHint().height()});
        switch_->setGeometry(0, (headerHeight - sw.height()) / 2, sw.width(), sw.height());
        refresh_->setGeometry(area.width() - rb.width(), (headerHeight - rb.height()) / 2, rb.width(),
                              rb.height());
        const int statusRight = refresh_->x() - int(kSpacing);
        // QRect::right() is the last pixel inside the rectangle, so 1 is added to reach the true
        // edge before the gap of 6.
        const int statusLeft = switch_->geometry().right() + 1 + 6;
        // The status item is right-aligned and yields first when space is short. Between 206 and
        // 366 there is room for 160: a hint of 220 is cut to 160, while a hint of 100 is kept and
        // starts at 266. Without room the width is 0, not negative.
        const int statusWidth = std::min(status_->sizeHint().width(), std::max(0, statusRight - statusLeft));
        const int sh = status_->sizeHint().height();
        status_->setGeometry(statusRight - statusWidth, (headerHeight - sh) / 2, statusWidth, sh);
        if (board_) {
            const int top = headerHeight + int(kSpacing);
            board_->setGeometry(0, top, area.width(), std::max(0, area.height() - top));
        }
    }
}

// MARK: Status item

AIUsageStatusItem::AIUsageStatusItem(QWidget* parent) : QWidget(parent) {
    setError(std::nullopt);
}

// The tooltip carries the whole error because paintEvent() may shorten it. The tool places this
// item by hand, so a new width takes effect in the layoutChildren() call that ends rebuild().
void AIUsageStatusItem::setError(std::optional<QString> error) {
    error_ = std::move(error);
    setAccessibleName(text());
    setToolTip(plainTooltip(error_.value_or(QString())));
    updateGeometry();
    update();
}

QString AIUsageStatusItem::text() const {
    return error_ ? *error_ : QStringLiteral("Local files only");
}

QSize AIUsageStatusItem::sizeHint() const {
    const QFontMetricsF fm(statusFont());
    const double symbol = error_ ? 10.5 * 1.3 : 8 * 1.3;
    return QSize(int(std::ceil(symbol + 4 + fm.horizontalAdvance(text()))) + 1, int(std::ceil(fm.height())));
}

void AIUsageStatusItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor color = error_ ? orange() : Palette::tertiary();
    const double symbolSide = error_ ? 10.5 * 1.3 : 8 * 1.3;
    Icons::draw(p, error_ ? Symbol("exclamationmark.triangle.fill") : Symbol("lock.fill"),
                QRectF(0, 0, symbolSide, height()), error_ ? 10.5 : 8, color);
    // The text gets what the symbol leaves: at width 60 without an error, 60 - 14.4 = 45.6. Below
    // the symbol's own width the elision limit stays at 0.
    const double x = symbolSide + 4;
    p.setFont(statusFont());
    p.setPen(color);
    const QString shown =
        QFontMetricsF(p.font()).elidedText(text(), Qt::ElideRight, std::max(0.0, width() - x));
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

} // namespace Quorvel
