/*
 * Finds the controls in a window that the keyboard can stop at, and moves the focus among them.
 * The free functions build a list of stops, either from an order registered for a view or by
 * walking its visible children. KeyboardChain joins such lists section by section and steps
 * through them. It keeps the last focused control with its section, view and index, so that after
 * the control is gone a queued repair can pick a neighbour. The registered orders and opening
 * controls sit in process-wide maps keyed by view. Lists are built afresh on use, so rebuilt rows
 * need no notice to the chain.
 */
#include "Quorvel/Design/Widgets/KeyboardChain.h"
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Design/Widgets/FocusVisible.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>
#include <unordered_map>

namespace Quorvel {

namespace Keyboard {

namespace {

// Registered orders and opening controls, dropped with their views.
std::unordered_map<const QObject*, Order>& orders() {
    static std::unordered_map<const QObject*, Order> map;
    return map;
}

// Held through a QPointer: a control deleted before its view reads as null here, and openingFocus
// passes over it.
struct Opening {
    QPointer<QWidget> control;
};
std::unordered_map<const QObject*, Opening>& openings() {
    static std::unordered_map<const QObject*, Opening> map;
    return map;
}

// The lambda keeps a reference to `map`, which holds because both maps are function statics. The
// dying object serves only as a key. Callers connect once per view, on its first registration.
template <typename Map> void forgetWith(QWidget* view, Map& map) {
    QObject::connect(view, &QObject::destroyed, [&map](QObject* gone) { map.erase(gone); });
}

// The returned pointer stays good while other views register, since an unordered_map does not move
// its elements, but not past the end of `view`.
const Order* orderOf(const QWidget* view) {
    const auto it = orders().find(view);
    return it == orders().end() ? nullptr : &it->second;
}

bool isEditor(const QWidget* w) {
    if (auto* e = qobject_cast<const QTextEdit*>(w)) return !e->isReadOnly();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(w)) return !e->isReadOnly();
    return false;
}

// TabFocus is a single bit, so StrongFocus passes this test and ClickFocus does not.
bool canFocus(const QWidget* w) {
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

// Siblings line by line, each line left to right: a widget belongs to the
// line whose first widget's middle lies below its top.
QList<QWidget*> inReadingOrder(QList<QWidget*> widgets) {
    // The line scan below needs the tops in rising order. A stable sort leaves widgets with equal
    // tops in their child order.
    std::stable_sort(widgets.begin(), widgets.end(),
                     [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
    QList<QWidget*> out;
    out.reserve(widgets.size());
    qsizetype start = 0;
    while (start < widgets.size()) {
        const QRect first = widgets[start]->geometry();
        const int middle = first.top() + first.height() / 2;
        qsizetype end = start + 1;
        // Only the first widget of a line sets its limit. With a first widget at y 0 and 30 high
        // the middle is 15: a neighbour at y 10 joins the line, one at y 20 starts the next.
        while (end < widgets.size() && widgets[end]->y() < middle)
            ++end;
        QList<QWidget*> line = widgets.mid(start, end - start);
        std::stable_sort(line.begin(), line.end(),
                         [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
        out += line;
        start = end;
    }
    return out;
}

// Also drops null entries a registered order may return, since takesKeyboard is false for null.
void usableOnly(QList<QWidget*>& list) {
    list.removeIf([](const QWidget* w) { return !takesKeyboard(w); });
}

// Walks depth first, so a container's controls stay together even when a sibling's lie level with
// them. Windows parented here and hidden branches are left out whole.
void collect(const QWidget* parent, QList<QWidget*>& out) {
    QList<QWidget*> children;
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && !w->isWindow() && w->isVisible()) children << w;
    }
    for (QWidget* w : inReadingOrder(children)) {
        // A registered order stands for the whole subtree: neither `w` itself nor its descendants
        // are added unless the order lists them.
        if (const Order* order = orderOf(w)) {
            QList<QWidget*> own = (*order)();
            usableOnly(own);
            out += own;
            continue;
        }
        // A stop comes before the stops nested inside it.
        if (takesKeyboard(w)) out << w;
        collect(w, out);
    }
}

// Down and Up through a list of choices.
class ArrowList : public QObject {
public:
    // One filter object watches the items and the lead, and tells them apart by looking the sender
    // up in items_. Items are held weakly, so a deleted one is merely skipped.
    ArrowList(QWidget* lead, const QList<QWidget*>& items, QObject* owner) : QObject(owner), lead_(lead) {
        for (QWidget* item : items) {
            items_ << item;
            item->installEventFilter(this);
        }
        // Key events go to the end of a focus proxy chain, so the filter sits there and not on a
        // lead that only hands its focus on.
        if (lead) receiverOf(lead)->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is let through because some platforms set it for the ordinary arrow
        // keys. With Shift, Ctrl or Alt the arrow is left to the control.
        if ((key->key() != Qt::Key_Down && key->key() != Qt::Key_Up) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        const bool down = key->key() == Qt::Key_Down;
        qsizetype at = -1;
        for (qsizetype i = 0; i < items_.size(); ++i)
            if (items_[i] == watched) at = i;
        QWidget* target = nullptr;
        // Not an item, so the event came from the lead: Down enters the list, while Up is left to
        // the lead itself.
        if (at < 0) {
            if (down) target = firstUsable(0, 1);
        } else if (down) {
            target = firstUsable(at + 1, 1);
        } else {
            target = firstUsable(at - 1, -1);
            if (!target && at == 0 && lead_ && takesKeyboardVia(lead_)) target = lead_;
        }
        // At the ends of the list the keyboard holds: a button would take
        // an arrow it does not use for a Tab.
        if (!target) return at >= 0;
        target->setFocus(down ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }

private:
    // Resolves the proxies first, because takesKeyboard refuses a widget that has one.
    static QWidget* receiverOf(QWidget* w) {
        while (w->focusProxy())
            w = w->focusProxy();
        return w;
    }
    static bool takesKeyboardVia(QWidget* w) { return takesKeyboard(receiverOf(w)); }
    // Starts at `from` itself and passes over deleted, hidden or disabled items. A start outside
    // the list, such as 3 of 3 items or -1, gives null, which is how the callers notice an end.
    QWidget* firstUsable(qsizetype from, int step) const {
        for (qsizetype i = from; i >= 0 && i < items_.size(); i += step)
            if (items_[i] && takesKeyboard(items_[i])) return items_[i];
        return nullptr;
    }

    QPointer<QWidget> lead_;
    QList<QPointer<QWidget>> items_;
};

// The ring over a control that paints itself, and its keys.
class ReachableControl : public QWidget {
public:
    // A child of the control it decorates, so Qt deletes the two together and the plain control_
    // pointer holds for the overlay's life. With `keys` false it draws the ring and leaves the
    // focus policy and keys alone.
    ReachableControl(QWidget* control, double radius, std::function<void()> press, bool keys)
        : QWidget(control), control_(control), radius_(radius), press_(std::move(press)), keys_(keys) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
        // TabFocus without ClickFocus: a click on the control does not pull the keyboard to it.
        if (keys_) control->setFocusPolicy(Qt::TabFocus);
        control->installEventFilter(this);
        setGeometry(control->rect());
        QObject::connect(&FocusVisible::shared(), &FocusVisible::changed, this, qOverload<>(&QWidget::update));
        // A child made after its parent is on screen stays hidden until it is shown.
        show();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!FocusVisible::ringShows(control_)) return;
        QPainter p(this);
        // Taking half the ring's width off each side keeps a stroke centred on the rectangle
        // inside the widget. With a ring 2 wide, a 40 × 20 control gives 38 × 18, and a radius of
        // 0 becomes 9, a capsule.
        const double half = Component::kFocusRingWidth / 2;
        const QRectF ring = QRectF(rect()).adjusted(half, half, -half, -half);
        const double radius = radius_ > 0 ? radius_ : std::min(ring.width(), ring.height()) / 2;
        Component::paintFocusRing(p, ring, radius);
    }
    // Resize and focus events are only observed and still reach the control; the press keys are
    // consumed when keys_ is set.
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(control_->rect());
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // Children the control gained since would otherwise cover the ring.
            raise();
            update();
            break;
        case QEvent::ShortcutOverride:
            // Accepting the override makes Qt deliver the key as an ordinary press instead of
            // running a shortcut bound to it.
            if (keys_ && isPress(static_cast<QKeyEvent*>(event))) {
                event->accept();
                return true;
            }
            break;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!keys_ || !isPress(key)) break;
            key->accept();
            // A held key presses once, and a press that revealInstead claims runs nothing. Both
            // are still consumed, so the control does not act on them.
            if (key->isAutoRepeat() || FocusVisible::revealInstead(control_)) return true;
            if (press_)
                press_();
            else if (auto* button = qobject_cast<QAbstractButton*>(control_))
                button->click();
            return true;
        }
        case QEvent::KeyRelease:
            // A button must not take the release of a Space it never saw
            // pressed for a click of its own.
            return keys_ && isPress(static_cast<QKeyEvent*>(event));
        default:
            break;
        }
        return false;
    }

private:
    static bool isPress(const QKeyEvent* key) { return FocusVisible::isPressKey(key); }
    QWidget* control_;
    double radius_;
    std::function<void()> press_;
    bool keys_;
};

} // namespace

void makeReachable(QWidget* control, double ringRadius, std::function<void()> press) {
    if (control) new ReachableControl(control, ringRadius, std::move(press), true);
}

void wearRing(QWidget* control, double ringRadius) {
    if (control) new ReachableControl(control, ringRadius, {}, false);
}

// The filter belongs to the first item, so the arrows work for as long as that item lives.
void linkArrows(QWidget* lead, const QList<QWidget*>& items) {
    if (items.isEmpty()) return;
    new ArrowList(lead, items, items.front());
}

// A second call replaces the order and keeps the connection made by the first.
void setOrder(QWidget* view, Order order) {
    if (!view) return;
    const bool known = orders().count(view) > 0;
    orders()[view] = std::move(order);
    if (!known) forgetWith(view, orders());
}

// A hidden view has no stops. A registered order is taken as it is listed, less what cannot take
// the keyboard now; views in it are not opened up further.
QList<QWidget*> controlsOf(const QWidget* view) {
    QList<QWidget*> out;
    if (!view || !view->isVisible()) return out;
    if (const Order* order = orderOf(view)) {
        out = (*order)();
        usableOnly(out);
        return out;
    }
    collect(view, out);
    return out;
}

bool takesKeyboard(const QWidget* w) {
    if (!w || !canFocus(w)) return false;
    // A scroll area, or a text view nobody types in, only holds things.
    if (qobject_cast<const QAbstractScrollArea*>(w) && !isEditor(w)) return false;
    // A widget that hands its focus on is reached through the one it names.
    return w->focusProxy() == nullptr;
}

bool isPointerTarget(const QWidget* w) {
    if (!w || w->testAttribute(Qt::WA_TransparentForMouseEvents)) return false;
    if (auto* c = dynamic_cast<const Component*>(w); c && c->hasAction()) return true;
    if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
        qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return true;
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return !e->isReadOnly();
    if (isEditor(w)) return true;
    // A widget without a cursor of its own reports its parent's, so the attribute is tested first.
    // Otherwise a plain label inside a hand-cursor row would count as a target.
    return w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor;
}

void setOpeningFocus(QWidget* view, QWidget* control) {
    if (!view) return;
    const bool known = openings().count(view) > 0;
    openings()[view] = Opening{control};
    if (!known) forgetWith(view, openings());
}

// The map has no fixed order, so when several views under `root` have a usable opening control,
// which one is returned is not defined.
QWidget* openingFocus(const QWidget* root) {
    if (!root) return nullptr;
    for (const auto& [view, opening] : openings()) {
        auto* w = static_cast<const QWidget*>(view);
        if ((w == root || root->isAncestorOf(w)) && opening.control && opening.control->isVisible() &&
            opening.control->isEnabled())
            return opening.control;
    }
    return nullptr;
}

} // namespace Keyboard

// MARK: KeyboardChain

namespace {

// Whether `a` comes before `b` on the screen, line by line.
bool readsBefore(const QWidget* a, const QWidget* b) {
    // Global positions, because the two may have different parents.
    const QPoint pa = a->mapToGlobal(QPoint(0, 0));
    const QPoint pb = b->mapToGlobal(QPoint(0, 0));
    // With `a` at y 0 and 30 high, a `b` at y 15 or lower is on a later line. At y 10 neither
    // half-height test holds if `b` is as tall, and x decides.
    if (pb.y() >= pa.y() + a->height() / 2) return true;
    if (pa.y() >= pb.y() + b->height() / 2) return false;
    return pa.x() < pb.x();
}

// Whether typing goes into `w`: a text field or editor.
bool takesTyping(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return !e->isReadOnly();
    if (auto* e = qobject_cast<const QTextEdit*>(w)) return !e->isReadOnly();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(w)) return !e->isReadOnly();
    return false;
}

// Scrolls every area around `w` until it shows.
void bringIntoView(QWidget* w) {
    // Works outwards from the innermost area, so nested scroll areas each move as needed.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p)) area->ensureWidgetVisible(w);
}

} // namespace

// A focus that leaves the owner, or goes to nothing, is not recorded: place_ keeps the last spot
// inside, which repair needs.
KeyboardChain::KeyboardChain(QWidget* owner) : QObject(owner), owner_(owner) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && owner_->isAncestorOf(now)) remember(now);
    });
}

int KeyboardChain::addSection(QWidget* area, Keyboard::Order stops) {
    // The default list holds its area weakly; controlsOf gives an empty list for null.
    if (!stops) stops = [area = QPointer<QWidget>(area)] { return Keyboard::controlsOf(area); };
    sections_.push_back({area, std::move(stops)});
    return int(sections_.size()) - 1;
}

// An index out of range, such as the -1 of an unknown section, or a deleted area gives an empty
// list. Listed stops need only be shown and enabled here, a looser test than takesKeyboard.
QList<QWidget*> KeyboardChain::sectionStops(int section) const {
    if (section < 0 || section >= int(sections_.size()) || !sections_[size_t(section)].area) return {};
    QList<QWidget*> list = sections_[size_t(section)].stops();
    list.removeIf([this](const QWidget* w) { return !w || !usable(w); });
    return list;
}

QList<QWidget*> KeyboardChain::stops() const {
    QList<QWidget*> all;
    for (int i = 0; i < int(sections_.size()); ++i)
        all += sectionStops(i);
    return all;
}

QWidget* KeyboardChain::firstStop(int section) const {
    const QList<QWidget*> list = sectionStops(section);
    return list.isEmpty() ? nullptr : list.front();
}

int KeyboardChain::sectionOf(const QWidget* widget) const {
    if (!widget) return -1;
    for (int i = 0; i < int(sections_.size()); ++i) {
        const QWidget* area = sections_[size_t(i)].area;
        if (area && (area == widget || area->isAncestorOf(widget))) return i;
    }
    return -1;
}

// Climbs to the direct child of the area: for area, page, row, button it gives the page. Null when
// `widget` is the area itself.
QWidget* KeyboardChain::viewOf(int section, QWidget* widget) const {
    if (section < 0) return nullptr;
    const QWidget* area = sections_[size_t(section)].area;
    QWidget* view = widget;
    while (view && view->parentWidget() != area)
        view = view->parentWidget();
    return view;
}

bool KeyboardChain::usable(const QWidget* w) const {
    return w->isVisible() && w->isEnabled();
}

void KeyboardChain::remember(QWidget* focus) {
    if (place_.control != focus) {
        // Otherwise the later deletion of a control the keyboard has already left would start a
        // repair.
        if (place_.control) disconnect(place_.control, &QObject::destroyed, this, nullptr);
        if (focus) connect(focus, &QObject::destroyed, this, [this] { lost(); });
    }
    place_.control = focus;
    place_.field = focus && takesTyping(focus);
    place_.section = sectionOf(focus);
    place_.view = viewOf(place_.section, focus);
    const QList<QWidget*> list = sectionStops(place_.section);
    place_.index = -1;
    // A stop may be a composite whose inner widget holds the focus, so containing it counts too.
    // -1 stays when the focus is between stops.
    for (int i = 0; i < list.size(); ++i)
        if (list[i] == focus || list[i]->isAncestorOf(focus)) place_.index = i;
}

bool KeyboardChain::focusNextPrev(bool next) {
    QWidget* focus = owner_->window()->focusWidget();
    if (focus && owner_->isAncestorOf(focus) && !usable(focus)) {
        // The control that had the keyboard went away: its neighbour takes
        // it once whatever replaces the control is in place.
        focus->clearFocus();
        lost();
        return true;
    }
    if (!owner_->isVisible()) return false;
    const QList<QWidget*> all = stops();
    if (all.isEmpty()) return false;
    const qsizetype n = all.size();
    qsizetype at = -1;
    if (focus)
        for (qsizetype i = 0; i < n; ++i)
            if (all[i] == focus || all[i]->isAncestorOf(focus)) at = i;
    QWidget* target = nullptr;
    if (at >= 0) {
        // Adding n keeps the remainder from going negative: of 5 stops, back from 0 is (0 - 1 + 5)
        // % 5 = 4, and next from 4 is 0.
        target = all[(at + (next ? 1 : -1) + n) % n];
    } else {
        // A focus between stops (a view that answers keys of its own): the
        // stops it holds or that read after it come next.
        const int section = sectionOf(focus);
        // The index where the focus would slot in. At 2 of 5, Tab goes to stop 2 and Shift+Tab to
        // stop 1. When nothing reads later it stays n, which wraps to the first stop or steps back
        // to the last.
        qsizetype insertion = n;
        for (qsizetype i = 0; i < n && focus; ++i) {
            const int s = sectionOf(all[i]);
            if (s > section || (s == section && (focus->isAncestorOf(all[i]) || readsBefore(focus, all[i])))) {
                insertion = i;
                break;
            }
        }
        if (!focus) insertion = 0;
        target = next ? all[insertion % n] : all[(insertion - 1 + n) % n];
    }
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // In a window that is not active setFocus raises no focusChanged, so the place is recorded
    // here as well.
    remember(target);
    bringIntoView(target);
    return true;
}

// Several losses in one turn, such as a hide followed by a delete, lead to one repair.
void KeyboardChain::lost() {
    if (repairing_) return;
    repairing_ = true;
    // A list rebuilt around the control puts its new rows in place within
    // the same turn of the event loop.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the repair, so that a control lost while it runs can queue another.
            repairing_ = false;
            repair();
        },
        Qt::QueuedConnection);
}

void KeyboardChain::repair() {
    if (!owner_->isVisible()) return;
    QWidget* now = owner_->window()->focusWidget();
    // Something else inside the owner took the focus in the meantime, and it is left there.
    if (now && owner_->isAncestorOf(now) && usable(now)) {
        remember(now);
        return;
    }
    QWidget* target = nullptr;
    if (place_.section >= 0 && place_.view && place_.view->isVisible()) {
        const QList<QWidget*> list = sectionStops(place_.section);
        // The control came back, for instance after being disabled for a moment, and takes the
        // keyboard again.
        if (place_.control && list.contains(place_.control.data())) {
            target = place_.control;
        } else if (!list.isEmpty()) {
            // The stop that took its place, else the nearest before it; a
            // field only when a field went.
            const qsizetype at = std::clamp<qsizetype>(place_.index, 0, list.size() - 1);
            const auto fits = [this](const QWidget* w) { return place_.field || !takesTyping(w); };
            for (qsizetype i = at; i < list.size() && !target; ++i)
                if (fits(list[i])) target = list[i];
            for (qsizetype i = at - 1; i >= 0 && !target; --i)
                if (fits(list[i])) target = list[i];
        }
    }
    if (!target) target = firstStop(home_);
    if (!target) return;
    target->setFocus(Qt::OtherFocusReason);
    remember(target);
    bringIntoView(target);
}

} // namespace Quorvel
