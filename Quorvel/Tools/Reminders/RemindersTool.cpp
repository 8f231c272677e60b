/*
 * Shows the open reminders as a two-column grid of cards, or a hero panel when access is missing
 * or nothing is open. Store signals lead to rebuild(), which picks the body, replaces the panel or
 * list frame when the body changes, and makes fresh cards. A tick-off first lives in completing_,
 * which the counts and the done flags read, and reaches the store after a delay. The header's
 * texts are painted by the tool itself, at positions that layoutList() sets through the count
 * label.
 */
#include "Quorvel/Tools/Reminders/RemindersTool.h"
#include "Quorvel/Design/Widgets/Retire.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/BigNumber.h"
#include "Quorvel/Design/Widgets/StateHero.h"
#include "Quorvel/Foundation/UserCalendar.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/Reminders/ReminderCard.h"

#include <QPainter>
#include <QPointer>
#include <QScrollArea>

namespace Quorvel {

using Access = PortedEventStore::Access;
using QuorvelKit::ReminderDue;

namespace {

// The disc is painted before the rotation, so only the arrow turns. Whole turns bring the arrow
// back upright.
class RefreshButton : public Component {
public:
    explicit RefreshButton(QWidget* parent) : Component(parent) {
        setPressStyle(PressStyle::springy(0.85));
        setFixedSize(26, 26);
        setToolTip(QStringLiteral("Refresh"));
        setAccessibleName(QStringLiteral("Refresh"));
        turn_.setOnChange([this] { update(); });
    }
    // The target is absolute, not a step: 3 means 1080 degrees in total. Passing the same number
    // twice turns nothing, so the caller keeps a growing count.
    void spin(int spins) { turn_.setTarget(360.0 * spins, QuorvelKit::Spring{0.6, 0.75, 0}); }

protected:
    void paint(QPainter& p) override {
        const QRectF r(rect());
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::white(0.08));
        p.drawEllipse(r);
        p.translate(r.center());
        p.rotate(turn_.value());
        p.translate(-r.center());
        Icons::draw(p, Symbol("arrow.clockwise"), r, 10.5, Qt::white);
    }

private:
    SpringValue turn_;
};

// Height of the band that holds the count, the overdue pill, the legend and the refresh button;
// layoutList() and paintEvent() must agree on it.
constexpr int kHeaderHeight = 36;

} // namespace

RemindersTool::RemindersTool(PortedEventStore& store, LiveStatus& live, QWidget* parent)
    : QWidget(parent), store_(store), live_(live), accent_(Theme::accent(ToolID::reminders)) {
    setObjectName(QStringLiteral("RemindersTool"));
    connect(&store_, &PortedEventStore::accessChanged, this, [this] { rebuild(); });
    connect(&store_, &PortedEventStore::remindersChanged, this, [this] { rebuild(); });
    // The first build can't wait for a signal, since the store may already hold its reminders.
    rebuild();
}

StateHeroContent RemindersTool::accessContent(Access access, QColor accent, std::function<void()> allow) {
    static const AccessHeroTexts texts{
        .eyebrow = QStringLiteral("Reminders"),
        .footnote = QStringLiteral("Stays in your task lists. Nothing leaves this computer."),
        .askTitle = QStringLiteral("Your reminders, one tap from done"),
        .askMessage = QStringLiteral(
            "See what's open and overdue, and tick things off right from the top of your screen."),
        .deniedTitle = QStringLiteral("Reminders access is off"),
        .deniedMessage = QStringLiteral(
            "Turn it back on to see your open tasks here. Quorvel reads them only while access is on."),
        .unavailableTitle = QStringLiteral("No task service"),
        .unavailableMessage = QStringLiteral("Quorvel reads the desktop's task lists through Evolution Data "
                                             "Server, and it did not answer on this computer."),
    };
    // Every access value besides denied and unavailable gets the asking face, granted included;
    // rebuild() calls this only when access is not granted.
    const AccessFace face = access == Access::denied        ? AccessFace::denied
                            : access == Access::unavailable ? AccessFace::unavailable
                                                            : AccessFace::ask;
    return accessHeroContent(texts, face, accent, std::move(allow));
}

// A pending tick-off counts as done although the store still lists it: 5 reminders with 2 pending
// give 3. The floor of 0 covers pending ids whose reminders have already left the store.
int RemindersTool::openCount() const {
    return std::max(0, int(store_.reminders().size()) - int(completing_.size()));
}

// Reads the clock on each call, so a repaint can count a reminder that fell due since the cards
// were built.
int RemindersTool::overdueCount() const {
    const auto now = Clock::shared().now();
    int n = 0;
    for (const auto& r : store_.reminders())
        if (!completing_.contains(r.id) && ReminderDue::isOverdue(r.due, now, userCalendar())) ++n;
    return n;
}

std::vector<std::pair<QString, QColor>> RemindersTool::legend() const {
    std::vector<std::pair<QString, QColor>> out;
    for (const auto& [name, rgb] : ReminderDue::listLegend(store_.reminders())) {
        // The header has room for three lists; later ones are left out in the order listLegend()
        // gives.
        if (out.size() == 3) break;
        out.emplace_back(QString::fromStdString(name), Theme::fromRgb(rgb));
    }
    return out;
}

void RemindersTool::tickOff(const PortedEventStore::Reminder& reminder) {
    // A second press during the delay would otherwise complete the same reminder twice.
    if (completing_.contains(reminder.id)) return;
    completing_.insert(reminder.id);
    // Called from the card's own click: mark it in place, never rebuild it.
    for (auto* card : cards_)
        if (card->reminder().id == reminder.id) card->setDone(true);
    // openCount() already leaves this reminder out, because its id went into completing_ first.
    // The update() after it repaints the overdue pill, which is drawn and not a widget.
    if (count_) count_->setText(QString::number(openCount()));
    update();
    // The step runs even when the tool left the screen meanwhile.
    QPointer<RemindersTool> self(this);
    // The delayed step must not touch this, which may be gone by then, so it carries plain
    // pointers to the store and the live status. Both have to outlive the delay and the store's
    // answer.
    PortedEventStore* store = &store_;
    LiveStatus* live = &live_;
    const QString id = QString::fromStdString(reminder.id);
    const std::string key = reminder.id;
    MainQueue::after(kTickOffDelay, [self, store, live, id, key] {
        store->completeReminder(id, [self, live, key](bool ok) {
            // A failure is reported even when the tool no longer exists, so this comes before the
            // check on self.
            if (!ok) live->showFlash(QStringLiteral("Couldn't update the reminder"));
            if (!self) return;
            // The id is erased before the rebuild, which reads completing_ for the cards and the
            // count. After a failure the reminder, if still in the store, comes back as open.
            self->completing_.erase(key);
            self->rebuild();
        });
    });
}

void RemindersTool::refresh() {
    ++refreshSpins_;
    // The cast gives null when there is no button, as on the panels, and the reload goes ahead
    // without a spin.
    if (auto* b = dynamic_cast<RefreshButton*>(refreshButton_)) b->spin(refreshSpins_);
    store_.reloadReminders();
}

void RemindersTool::rebuild() {
    const Access access = store_.remindersAccess();
    // Missing access outranks an empty store, so the user is not told that all is done when
    // nothing could be read.
    const Body body = access != Access::granted    ? Body::access
                      : store_.reminders().empty() ? Body::allDone
                                                   : Body::list;
    // A list that stays a list skips this block and keeps its scroll area, count and refresh
    // button. An access panel is replaced when the kind of access changes, for example from not
    // asked to denied.
    if (body != Body::list || body_ != Body::list) {
        if (body != body_ || (body == Body::access && panelAccess_ != access)) {
            // The access panel's button, or a card's, may have led here.
            retire(panel_);
            panel_ = nullptr;
            retire(list_);
            list_ = nullptr;
            // These widgets and the cards sit inside the retired list, so their pointers are
            // dropped with it. Clearing cards_ also keeps the loop further down from retiring them
            // a second time.
            count_ = nullptr;
            refreshButton_ = nullptr;
            grid_ = nullptr;
            cards_.clear();
            body_ = body;
            panelAccess_ = access;
            if (body == Body::access) {
                const std::optional<Symbol> badge =
                    access == Access::notAsked ? std::nullopt : std::optional<Symbol>(Symbol("lock.fill"));
                panel_ =
                    new StateHero(accessContent(access, accent_, [this] { store_.requestRemindersAccess(); }),
                                  new HeroGlyph(Symbol("checklist"), badge, accent_, false), this);
            } else if (body == Body::allDone) {
                StateHeroContent c;
                c.eyebrow = QStringLiteral("Reminders");
                c.title = QStringLiteral("All done");
                c.message =
                    QStringLiteral("No open reminders. Anything you add to your task lists shows up here.");
                c.accent = accent_;
                c.secondaryTitle = QStringLiteral("Refresh");
                c.secondarySymbol = Symbol("arrow.clockwise");
                c.secondary = [this] { store_.reloadReminders(); };
                c.footnoteSymbol = "lock.fill";
                panel_ = new StateHero(
                    c, new HeroGlyph(Symbol("checkmark.seal.fill"), std::nullopt, accent_, false), this);
            } else {
                list_ = new QWidget(this);
                count_ = new BigNumber(QString(), ToolID::reminders, 28, std::nullopt, list_);
                refreshButton_ = new RefreshButton(list_);
                refreshButton_->setAction([this] { refresh(); });
                auto* scroll = new QScrollArea(list_);
                scroll->setObjectName(QStringLiteral("RemindersScroll"));
                scroll->setFrameShape(QFrame::NoFrame);
                scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                scroll->setStyleSheet(QStringLiteral("background: transparent;"));
                scroll->setWidgetResizable(false);
                // Made without a parent because the scroll area takes ownership in setWidget().
                grid_ = new QWidget();
                scroll->setWidget(grid_);
            }
            if (panel_) panel_->show();
            if (list_) list_->show();
        }
    }
    // The panels have no count label or grid, so the card code below must not be reached for them.
    if (body_ != Body::list) {
        layoutList();
        update();
        return;
    }
    // Cards, in the store's order; the flags and labels are taken now.
    for (auto* c : cards_)
        retire(c);
    cards_.clear();
    // One reading of the time serves the whole pass, so labels and overdue flags on different
    // cards agree.
    const auto now = Clock::shared().now();
    const auto& cal = userCalendar();
    for (const auto& r : store_.reminders()) {
        std::optional<QString> due;
        if (r.due) due = QString::fromStdString(ReminderDue::text(*r.due, now, cal));
        auto* card = new ReminderCard(
            r, completing_.contains(r.id), ReminderDue::isOverdue(r.due, now, cal), due, accent_,
            [this, r] { tickOff(r); }, grid_);
        card->show();
        cards_.push_back(card);
    }
    // The text is set before layoutList(), which sizes the label from its hint; the painted header
    // then starts from the label's right edge.
    count_->setText(QString::number(openCount()));
    layoutList();
    update();
}

void RemindersTool::layoutList() {
    if (panel_) panel_->setGeometry(rect());
    if (!list_) return;
    list_->setGeometry(rect());
    const QSize cs = count_->sizeHint();
    // The count stands on the bottom of the header, whatever its font height.
    count_->setGeometry(0, kHeaderHeight - cs.height(), cs.width(), cs.height());
    refreshButton_->move(width() - 26, (kHeaderHeight - 26) / 2 + 2);
    auto* scroll = list_->findChild<QScrollArea*>();
    scroll->setGeometry(0, kHeaderHeight + 10, width(), std::max(0, height() - kHeaderHeight - 10));
    // Two columns with 8 points between them: a width of 408 gives columns of 200 at 0 and 208.
    // The floor of 10 keeps the width positive in a very narrow tool.
    const int columnWidth = std::max(10, (width() - 8) / 2);
    int y = 0;
    for (size_t i = 0; i < cards_.size(); ++i) {
        const int column = int(i % 2);
        // A new row starts at every even index except the first, 62 points further down. Five
        // cards put the last one at 124 and make the grid 182 high.
        if (column == 0 && i > 0) y += int(ReminderCard::kMinHeight) + 8;
        cards_[i]->setGeometry(column * (columnWidth + 8), y, columnWidth, int(ReminderCard::kMinHeight));
    }
    // The scroll area does not resize its content, so the full height must be set here for the
    // lower rows to be reachable.
    grid_->resize(width(), cards_.empty() ? 0 : y + int(ReminderCard::kMinHeight) + 4);
}

void RemindersTool::paintEvent(QPaintEvent*) {
    // The header is painted beneath list_, which covers the whole tool; it shows through because
    // that widget has no background of its own.
    if (body_ != Body::list || !count_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // "open" beside the figure, the overdue pill, then the legend.
    double x = count_->geometry().right() + 5;
    const QFont openFont = Fonts::system(12, Fonts::Weight::semibold);
    const QFontMetricsF om(openFont);
    p.setFont(openFont);
    p.setPen(Palette::secondary());
    const double baseline = count_->geometry().bottom() - 6;
    p.drawText(QPointF(x, baseline), QStringLiteral("open"));
    x += om.horizontalAdvance(QStringLiteral("open")) + 10;
    const int overdue = overdueCount();
    if (overdue > 0) {
        const QString text = QString::number(overdue) + QStringLiteral(" overdue");
        const QFont pillFont = Fonts::system(10.5, Fonts::Weight::bold);
        const QFontMetricsF pm(pillFont);
        // From left to right: padding 8, icon 11, gap 4, the text and padding 8. The icon and text
        // offsets below repeat these numbers and must change with them.
        const double w = 8 + 11 + 4 + pm.horizontalAdvance(text) + 8, h = pm.height() + 8;
        // The extra 2 centre the pill at 20, level with the refresh button and the legend.
        const QRectF pill(x, kHeaderHeight / 2.0 - h / 2 + 2, w, h);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::withOpacity(Palette::down(), 0.14));
        p.drawRoundedRect(pill, h / 2, h / 2);
        Icons::draw(p, Symbol("exclamationmark.circle.fill"), QRectF(pill.left() + 8, pill.top(), 11, h),
                    10.5, Palette::down());
        p.setFont(pillFont);
        p.setPen(Palette::down());
        p.drawText(QRectF(pill.left() + 8 + 11 + 4, pill.top(), w, h), Qt::AlignLeft | Qt::AlignVCenter,
                   text);
    }
    // Legend, right-aligned before the refresh button.
    const QFont legendFont = Fonts::system(10.5, Fonts::Weight::medium);
    const QFontMetricsF lm(legendFont);
    double right = width() - 26 - 10;
    const auto entries = legend();
    // Placed from right to left, so the entries run backwards to read in legend order. At a width
    // of 400, a name 40 wide starts at 324, its dot at 313, and the next name ends at 303.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const double tw = lm.horizontalAdvance(it->first);
        right -= tw;
        p.setFont(legendFont);
        p.setPen(Palette::tertiary());
        p.drawText(QRectF(right, 0, tw, kHeaderHeight + 4), Qt::AlignLeft | Qt::AlignVCenter, it->first);
        right -= 4 + 7;
        p.setPen(Qt::NoPen);
        p.setBrush(it->second);
        p.drawEllipse(QRectF(right, (kHeaderHeight + 4) / 2.0 - 3.5, 7, 7));
        right -= 10;
    }
}

// Reloads on every showing, so changes made elsewhere while the tool was hidden are asked for; the
// store's signal then brings the rebuild.
void RemindersTool::showEvent(QShowEvent*) {
    store_.reloadReminders();
}

void RemindersTool::resizeEvent(QResizeEvent*) {
    layoutList();
}

} // namespace Quorvel
