/*
 * Draws the to-do list with its progress card and turns clicks into store changes. User actions go
 * to the store, whose itemsChanged() leads back to refresh() and rebuild(), so the widgets are
 * always derived from the store's items. The one state held here is flipping_, the ids whose tick
 * is shown before the store has it. rebuild() reuses rows by key and makes rows only around the
 * visible part, and followScroll() asks for another pass when scrolling or resizing comes near the
 * edge of that part.
 */
#include "Quorvel/Tools/Todos/TodosTool.h"
#include "Quorvel/Foundation/QtText.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/QuietScroll.h"
#include "Quorvel/Design/Widgets/BigNumber.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/CardBackground.h"
#include "Quorvel/Design/Widgets/EmptyState.h"
#include "Quorvel/Design/Widgets/Fields.h"
#include "Quorvel/Design/Widgets/Gauges.h"
#include "Quorvel/Design/Widgets/HotSpot.h"
#include "Quorvel/Design/Widgets/Labels.h"
#include "Quorvel/Design/Widgets/WidgetCard.h"
#include "Quorvel/Tools/Todos/TodoStore.h"

#include <QPainter>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace Quorvel {

using namespace QuorvelKit;

namespace {

// Moves the check disc; paint() accepts values up to 1.2, so an overshoot shows as a disc slightly
// larger than its circle.
constexpr QuorvelKit::Spring kCheckSpring{0.3, 0.52, 0};

} // namespace

// TodoCount

namespace {
QFont countFont() {
    return Fonts::system(15, Fonts::Weight::bold, Fonts::Design::rounded);
}
} // namespace

TodoCount::TodoCount(QWidget* parent) : QWidget(parent) {
    figure_.setOnChange([this] { update(); });
    setAccessibleName(QStringLiteral("0"));
}

void TodoCount::setCount(int count) {
    // Each refresh sets all the counts, so an unchanged one must return here or its figure would
    // be set again for nothing.
    if (count == count_) return;
    // The direction has to be taken before count_ is overwritten: going from 5 to 4 gives true,
    // from 4 to 5 false.
    const bool falls = count < count_;
    count_ = count;
    setAccessibleName(QString::number(count));
    figure_.setText(QString::number(count), Motion::kAppear, falls);
    update();
}

QSize TodoCount::sizeHint() const {
    const QFontMetricsF fm(countFont());
    // Measured with tabular digits, so the width depends on how many digits there are and not on
    // which ones.
    return QSize(int(std::ceil(Fonts::tabularWidth(countFont(), QString::number(count_)))) + 2,
                 int(std::ceil(fm.height())));
}

void TodoCount::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Palette::text());
    // A changed figure rolls a whole line, the way the count moved.
    figure_.paint(p, QRectF(rect()), Qt::AlignHCenter, countFont(), height());
}

// TodoRow

TodoRow::TodoRow(const TodoItem& item, bool shownDone, QColor accent, std::function<void()> onToggle,
                 std::function<void()> onStar, std::function<void()> onDelete, QWidget* parent)
    : Component(parent), item_(item), shownDone_(shownDone), accent_(accent), onToggle_(std::move(onToggle)),
      onStar_(std::move(onStar)), onDelete_(std::move(onDelete)), check_(shownDone ? 1 : 0),
      strike_(shownDone ? 1 : 0) {
    setPressStyle(PressStyle::none());
    // Both values start at their end state, so a row created as done appears ticked and struck at
    // once; only setState() animates them.
    check_.setOnChange([this] { update(); });
    strike_.setOnChange([this] { update(); });
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(plainTooltip(QString::fromStdString(item.title)));
    setAccessibleName(QString::fromStdString(item.title));
    setAccessibleDescription(shownDone ? QStringLiteral("Done") : QStringLiteral("Open"));
    // The three spots take clicks and keyboard focus, while the marks themselves are drawn by
    // paint() from the same rectangles.
    auto* check = new HotSpot(QString(), QString(), [this] { clickCheck(); }, this);
    check->setRingRadius(0);
    checkSpot_ = check;
    auto* star = new HotSpot(QString(), QString(), [this] { clickStar(); }, this);
    star->setRingRadius(0);
    starSpot_ = star;
    auto* remove = new HotSpot(QStringLiteral("Delete"), QStringLiteral("Delete"), [this] { clickDelete(); }, this);
    remove->setRingRadius(0);
    deleteSpot_ = remove;
    // The delete mark shows while the keyboard is on it, too.
    deleteSpot_->installEventFilter(this);
    nameSpots();
    placeSpots();
}

void TodoRow::nameSpots() {
    const QString title = QString::fromStdString(item_.title);
    checkSpot_->setAccessibleName(shownDone_ ? QStringLiteral("Mark as not done") : QStringLiteral("Mark as done"));
    checkSpot_->setAccessibleDescription(title);
    starSpot_->setAccessibleName(item_.starred ? QStringLiteral("Unstar") : QStringLiteral("Star"));
    starSpot_->setAccessibleDescription(title);
    deleteSpot_->setAccessibleDescription(title);
}

void TodoRow::placeSpots() {
    // The 18 wide circle gets a click area 4 larger on each side, 26 wide.
    checkSpot_->setGeometry(checkRect().adjusted(-4, -4, 4, 4).toAlignedRect());
    starSpot_->setGeometry(starRect().toAlignedRect());
    deleteSpot_->setGeometry(deleteRect().toAlignedRect());
}

void TodoRow::resizeEvent(QResizeEvent*) {
    placeSpots();
}

bool TodoRow::eventFilter(QObject* watched, QEvent* event) {
    // Only asks for a repaint, because deleteShows() depends on the focus; the event itself still
    // goes on to the spot.
    if (watched == deleteSpot_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
    return Component::eventFilter(watched, event);
}

bool TodoRow::deleteShows() const {
    return isHovered() || deleteSpot_->hasFocus();
}

// Brings a reused row up to date. The animations start only when the shown done state differs, so
// a changed star or title does not replay the tick.
void TodoRow::setState(const TodoItem& item, bool shownDone) {
    item_ = item;
    if (shownDone != shownDone_) {
        shownDone_ = shownDone;
        check_.setTarget(shownDone ? 1 : 0, kCheckSpring);
        // The strike line draws itself a beat after the tick and withdraws at once.
        strike_.animateTo(shownDone ? 1 : 0, 0.28, QuorvelKit::TimingCurve::easeOut(), shownDone ? 0.08 : 0);
    }
    setToolTip(plainTooltip(QString::fromStdString(item.title)));
    setAccessibleName(QString::fromStdString(item.title));
    setAccessibleDescription(shownDone ? QStringLiteral("Done") : QStringLiteral("Open"));
    // The names say what a click will do next, so they must follow the new done and star state.
    nameSpots();
    update();
}

QSize TodoRow::sizeHint() const {
    return QSize(300, kHeight);
}

QRectF TodoRow::checkRect() const {
    return QRectF(9, (height() - 18) / 2.0, 18, 18);
}
// The marks are laid out from the right edge: in a row 300 wide the star spans 271 to 291 and the
// delete mark 242 to 262.
QRectF TodoRow::starRect() const {
    return QRectF(width() - 9 - 20, (height() - 20) / 2.0, 20, 20);
}
QRectF TodoRow::deleteRect() const {
    return QRectF(starRect().left() - 9 - 20, (height() - 20) / 2.0, 20, 20);
}

void TodoRow::clickCheck() {
    if (onToggle_) onToggle_();
}
void TodoRow::clickStar() {
    if (onStar_) onStar_();
}
void TodoRow::clickDelete() {
    if (onDelete_) onDelete_();
}

void TodoRow::paint(QPainter& p) {
    p.setOpacity(rowOpacity());
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Uses the shown state, so a starred row loses its tint as soon as it is ticked, before the
    // store changes.
    const bool tinted = item_.starred && !shownDone_;
    CardBackground::paint(p, r, tinted ? std::optional<QColor>(accent_) : std::nullopt, hoverAmount());

    // Check circle: outline, growing disc, checkmark.
    const QRectF c = checkRect();
    // The upper bound leaves room for the spring's overshoot, and the lower one keeps a swing
    // below zero from giving a negative size.
    const double k = std::clamp(check_.value(), 0.0, 1.2);
    p.setPen(QPen(shownDone_ ? accent_ : Palette::tertiary(), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c.adjusted(0.75, 0.75, -0.75, -0.75));
    const double disc = std::max(0.01, k);
    p.setPen(Qt::NoPen);
    p.setBrush(accent_);
    p.drawEllipse(QRectF(c.center().x() - 9 * disc, c.center().y() - 9 * disc, 18 * disc, 18 * disc));
    // The checkmark grows from a fifth of its size: at k = 0.5 it is drawn at 8.5 * 0.6 = 5.1.
    // Unlike the disc it stops at full size when k passes 1.
    if (k > 0.05) {
        p.save();
        // Multiplied with the current opacity, so the checkmark also fades with the row.
        p.setOpacity(p.opacity() * std::clamp(k, 0.0, 1.0));
        Icons::draw(p, "checkmark", c, 8.5 * (0.2 + 0.8 * std::clamp(k, 0.0, 1.0)), QColor(0, 0, 0, 217));
        p.restore();
    }

    // Title with its strike line.
    const double left = c.right() + 9;
    double right = starRect().left() - 9;
    // The title gives way to the delete mark. In a row 300 wide it starts at 36 and ends at 262,
    // or at 233 while the mark shows.
    if (deleteShows()) right = deleteRect().left() - 9;
    const QFont f = Fonts::system(12.5, Fonts::Weight::medium);
    const QFontMetricsF fm(f);
    const QString title =
        fm.elidedText(QString::fromStdString(item_.title), Qt::ElideRight, std::max(10.0, right - left));
    p.setFont(f);
    p.setPen(shownDone_ ? Palette::tertiary() : Palette::text());
    const QRectF tr(left, 0, right - left, height());
    p.drawText(tr, Qt::AlignLeft | Qt::AlignVCenter, title);
    const double strike = std::clamp(strike_.value(), 0.0, 1.0);
    if (strike > 0.001) {
        // Measured on the shortened title, so the full line ends where the visible text ends; at
        // strike 0.5 it covers half of it.
        const double w = fm.horizontalAdvance(title) * strike;
        QPainterPath line;
        line.addRoundedRect(QRectF(left, height() / 2.0 - 0.65, w, 1.3), 0.65, 0.65);
        p.fillPath(line, Palette::secondary());
    }

    // Delete (while hovered, or while the keyboard is on it) and star.
    if (deleteShows()) Icons::draw(p, "xmark", deleteRect(), 9.5, Palette::tertiary());
    const QColor starColor = item_.starred ? accent_ : Theme::white(isHovered() ? 0.36 : 0.36 * 0.6);
    Icons::draw(p, item_.starred ? Symbol("star.fill") : Symbol("star"), starRect(), 12, starColor);
}

// TodosTool

TodosTool::TodosTool(TodoStore& store, QWidget* parent)
    : QWidget(parent), store_(store), accent_(Theme::accent(ToolID::todos)) {
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(10);

    // Progress card.
    progress_ = new QWidget;
    auto* pc = new QVBoxLayout(progress_);
    pc->setContentsMargins(0, 0, 0, 0);
    pc->setSpacing(10);
    auto* ringHost = new QWidget(progress_);
    ringHost->setFixedSize(92, 92);
    ring_ = new RingGauge(0, std::nullopt, QString(), accent_, 7, ringHost);
    ring_->setGeometry(0, 0, 92, 92);
    // 56 high and placed 18 down, which centres the text block in the 92 high ring.
    auto* center = new QWidget(ringHost);
    center->setGeometry(0, 18, 92, 56);
    auto* cc = new QVBoxLayout(center);
    cc->setContentsMargins(0, 0, 0, 0);
    cc->setSpacing(0);
    percent_ = new BigNumber(QStringLiteral("0%"), ToolID::todos, 21, std::nullopt, center);
    cc->addWidget(percent_, 0, Qt::AlignHCenter);
    auto* doneWord = plainTextLabel(QStringLiteral("done"), Fonts::system(9, Fonts::Weight::semibold),
                                    Palette::tertiary(), center);
    cc->addWidget(doneWord, 0, Qt::AlignHCenter);
    pc->addWidget(ringHost, 0, Qt::AlignHCenter);
    auto* countsRow = new QHBoxLayout;
    countsRow->setSpacing(0);
    // This order fixes the indexes into countLabels_: refreshProgress() fills 0 with open, 1 with
    // starred and 2 with done.
    for (const char* name : {"OPEN", "STARRED", "DONE"}) {
        auto* col = new QVBoxLayout;
        col->setSpacing(1);
        auto* n = new TodoCount(progress_);
        auto* l = plainTextLabel(QString::fromLatin1(name),
                                 Fonts::system(8, Fonts::Weight::bold, Fonts::Design::standard, 0.5),
                                 Palette::tertiary(), progress_);
        l->setAlignment(Qt::AlignHCenter);
        col->addWidget(n);
        col->addWidget(l);
        countsRow->addLayout(col, 1);
        countLabels_ << n;
    }
    pc->addLayout(countsRow);
    pc->addStretch(1);
    clearDone_ = new ChipButton(
        QStringLiteral("Clear done"), Symbol("checkmark.circle"), false, Palette::text(),
        [this] { store_.clearDone(); }, progress_);
    clearDone_->setAccessibleName(QStringLiteral("Clear done"));
    pc->addWidget(clearDone_);
    card_ = new WidgetCard(ToolID::todos, QStringLiteral("Progress"), std::nullopt, {}, progress_, this);
    card_->setFixedWidth(172);
    card_->setAppearIndex(0);
    columns->addWidget(card_);
    // The card's trailing text changes with the list: a label of ours in
    // the header's place, so the card itself is never rebuilt.
    trailingLabel_ =
        plainTextLabel(QString(), Fonts::system(10, Fonts::Weight::medium), Palette::tertiary(), card_);

    // List column.
    auto* rightHost = new QWidget(this);
    right_ = new QVBoxLayout(rightHost);
    right_->setContentsMargins(0, 0, 0, 0);
    right_->setSpacing(8);
    auto* addRow = new QHBoxLayout;
    addRow->setSpacing(6);
    // The text callback uses addButton_, which is created only after the field, so no text may be
    // set between the two.
    field_ = new SearchField(
        QStringLiteral("Add a to-do and press Return"), QString(), accent_, "plus.circle.fill",
        [this](const QString&) {
            const bool can = canAdd();
            addButton_->setEnabled(can);
        },
        [this] { add(); }, rightHost);
    field_->setAccessibleName(QStringLiteral("Add a to-do"));
    addRow->addWidget(field_, 1);
    addButton_ = new IconButton(
        "arrow.up", 11, Palette::tertiary(), QStringLiteral("Add"), [this] { add(); }, rightHost);
    addButton_->setAccessibleName(QStringLiteral("Add"));
    addButton_->setEnabled(false);
    addRow->addWidget(addButton_);
    right_->addLayout(addRow);

    scroll_ = makeQuietScroll(rightHost);
    list_ = addScrollColumn(scroll_, 4, &listHost_);
    right_->addWidget(scroll_, 1);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { followScroll(); });
    // Resizing the list can uncover rows that were not made yet, and the scroll bar's value need
    // not change then; the event filter catches that case.
    scroll_->viewport()->installEventFilter(this);
    columns->addWidget(rightHost, 1);

    connect(&store_, &TodoStore::itemsChanged, this, [this] { refresh(); });
    // The first fill; later ones come from the signal connected above.
    refresh();
}

TodosTool::~TodosTool() {
    // A tick already shown still reaches the store; nothing else runs.
}

QString TodosTool::draft() const {
    return field_->text();
}

void TodosTool::setDraft(const QString& text) {
    field_->setText(text);
    // The button is set here directly, so its state does not depend on whether the field reports
    // text set by code.
    addButton_->setEnabled(canAdd());
}

bool TodosTool::canAdd() const {
    return TodoList::canAdd(draft().toStdString());
}

void TodosTool::add() {
    // Return in the field arrives here even while the button is disabled, so the check is
    // repeated.
    if (!canAdd()) return;
    store_.add(draft());
    setDraft(QString());
}

// Shows the tick at once and changes the store only after kFlipDelay, so the animation plays in
// place before the row moves to its new section. Further clicks on the same item are ignored until
// then.
void TodosTool::tick(const std::string& id) {
    const QString key = QString::fromStdString(id);
    if (flipping_.contains(key)) return;
    flipping_.insert(key);
    refresh();
    // The callback reaches the store directly and the tool through a QPointer, so it can still
    // toggle the item when the tool is gone. The store must outlive the callback.
    QPointer<TodosTool> self(this);
    TodoStore* store = &store_;
    pending_.push_back(Clock::shared().after(kFlipDelay, [self, store, key, id] {
        // The id must leave flipping_ before the toggle, since toggleDone() refreshes the list
        // while it runs. For an open item just ticked, done becomes true; with the id still
        // present the row would show the opposite and untick itself.
        if (self) self->flipping_.remove(key);
        store->toggleDone(id);
        if (self) self->refresh();
    }));
}

QString TodosTool::percentText() const {
    return percent_->text();
}
QRect TodosTool::progressGeometry() const {
    return progress_->isVisible() ? progress_->geometry() : QRect();
}

QString TodosTool::trailingText() const {
    return trailing_;
}
QList<int> TodosTool::counts() const {
    QList<int> out;
    for (auto* l : countLabels_)
        out << l->count();
    return out;
}
bool TodosTool::clearDoneShown() const {
    // Asks for the button's own hidden flag, so the answer does not depend on whether the tool is
    // on screen.
    return !clearDone_->isHidden();
}
QStringList TodosTool::sectionTitles() const {
    return sections_;
}

// Starred counts only open items, which are part of the open figure too. With five items, two done
// and one of the open ones starred, the ring gets 0.4, the counts are 3, 1 and 2, and the trailing
// text is "2 of 5".
void TodosTool::refreshProgress() {
    const auto& items = store_.items();
    const int total = int(items.size());
    const int done = store_.doneCount();
    int starred = 0;
    for (const auto& i : items)
        starred += (!i.done && i.starred) ? 1 : 0;
    // An empty list gives 0 here, which avoids dividing by zero.
    ring_->setValue(total == 0 ? 0 : double(done) / total);
    percent_->setText(QString::number(TodoList::percentDone(size_t(done), size_t(total))) +
                      QStringLiteral("%"));
    countLabels_[0]->setCount(total - done);
    countLabels_[1]->setCount(starred);
    countLabels_[2]->setCount(done);
    clearDone_->setVisible(done > 0);
    const QString trailing =
        total == 0 ? QString() : QString::number(done) + QStringLiteral(" of ") + QString::number(total);
    trailing_ = trailing;
    trailingLabel_->setText(trailing);
    trailingLabel_->adjustSize();
    placeTrailing();
}

// The label is in no layout, so it must be placed again whenever its text or the tool's size
// changes. Its right edge stays one padding inside the card, and raising it keeps it above the
// card's content.
void TodosTool::placeTrailing() {
    const QSize s = trailingLabel_->sizeHint();
    trailingLabel_->setGeometry(card_->width() - int(WidgetCard::kPadding) - s.width(),
                                int(WidgetCard::kPadding) - 1, s.width(), s.height());
    trailingLabel_->raise();
}

void TodosTool::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeTrailing();
}

void TodosTool::followScroll() {
    // Rows are remade only when the shown part nears the edge of the rows
    // made: most scrolling moves existing rows only.
    const int top = scroll_->verticalScrollBar()->value();
    // The floor keeps a useful number of rows in view of the calculation while the viewport has
    // little or no height.
    const int shown = std::max(scroll_->viewport()->height(), kMinWindowHeight);
    // rebuild() sets windowTop_ a full margin above the scroll position, so this holds once the
    // list has moved up by more than half a margin. At 0 or below, no rows are left out above.
    const bool nearTop = windowTop_ > 0 && top - kWindowMargin / 2 < windowTop_;
    const bool nearBottom =
        windowBottom_ < listHost_->height() && top + shown + kWindowMargin / 2 > windowBottom_;
    if (nearTop || nearBottom) refresh();
}

bool TodosTool::eventFilter(QObject* watched, QEvent* event) {
    // While the empty state is up the scroll area is hidden and has no rows to follow.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize && !scroll_->isHidden())
        followScroll();
    return QWidget::eventFilter(watched, event);
}

// The list that comes up in place of the empty state lays itself out
// while it is being filled, and its scroll asks for a refresh then: that
// one runs after the rebuild under way, never inside it (inside, it made
// rows the outer rebuild did not know and so never dropped).
void TodosTool::refresh() {
    if (rebuilding_) {
        rebuildAgain_ = true;
        return;
    }
    rebuilding_ = true;
    do {
        // Cleared before the pass, so a request made during it leads to one more; several requests
        // in one pass still cost a single extra pass.
        rebuildAgain_ = false;
        rebuild();
    } while (rebuildAgain_);
    rebuilding_ = false;
}

void TodosTool::rebuild() {
    refreshProgress();
    // Starts as all current rows. Those still needed are taken out below, and whatever remains is
    // dropped at the end.
    QHash<QString, TodoRow*> old = rowsByKey_;
    rowsByKey_.clear();
    rows_.clear();
    while (QLayoutItem* item = list_->takeAt(0)) {
        // Taking an item from the layout does not delete its widget. Section labels go now,
        // spacers have no widget, and rows stay alive for reuse.
        if (QWidget* w = item->widget(); w && !dynamic_cast<TodoRow*>(w)) w->deleteLater();
        delete item;
    }
    // A rebuild can start inside a row's own click, for instance from its star, so rows are
    // deleted later and not while their handler is still running.
    auto dropOld = [&] {
        for (TodoRow* r : std::as_const(old))
            r->deleteLater();
    };
    sections_.clear();
    if (empty_) {
        empty_->deleteLater();
        empty_ = nullptr;
    }
    if (store_.items().empty()) {
        scroll_->hide();
        // A list whose file could not be read says where its bytes went.
        const QString kept = store_.keptNotice();
        empty_ = new EmptyState(
            "checkmark.circle", QStringLiteral("Nothing to do"),
            kept.isEmpty() ? QStringLiteral("Type a task above. Star the ones that matter most.") : kept,
            accent_, std::nullopt, {}, this);
        empty_->setAccessibleName(QStringLiteral("Nothing to do"));
        right_->addWidget(empty_, 1);
        empty_->show();
        // Needed before this early return as well: rowsByKey_ is already cleared, so these rows
        // would otherwise stay behind with no record of them.
        dropOld();
        return;
    }
    scroll_->show();
    const auto ordered = store_.ordered();
    struct Section {
        QString title;
        std::vector<TodoItem> items;
    };
    Section sections[3] = {
        {QStringLiteral("Starred"), {}}, {QStringLiteral("To do"), {}}, {QStringLiteral("Done"), {}}};
    for (const auto& i : ordered)
        sections[i.done ? 2 : (i.starred ? 0 : 1)].items.push_back(i);

    // Rows are made only near what the list shows; the rows beyond are held
    // by spacers of their exact height, so the list scrolls as if they were
    // there and a long list costs what a screenful costs.
    const int spacing = list_->spacing();
    const int shown = std::max(scroll_->viewport()->height(), kMinWindowHeight);
    const int top = scroll_->verticalScrollBar()->value();
    windowTop_ = top - kWindowMargin;
    windowBottom_ = top + shown + kWindowMargin;
    // Runs down the list as if every row existed, which lets each row be tested against the window
    // without being made.
    int y = list_->contentsMargins().top();
    int skipped = 0; // rows held by the spacer being gathered
    auto flushSkipped = [&] {
        if (skipped == 0) return;
        // Stands for the skipped rows and the gaps between them: three rows take three heights and
        // two gaps.
        list_->addSpacing(skipped * TodoRow::kHeight + (skipped - 1) * spacing);
        skipped = 0;
    };
    int position = 0;
    for (const auto& s : sections) {
        if (s.items.empty()) continue;
        // Rows skipped at the end of the previous section must get their spacer before this
        // heading is added.
        flushSkipped();
        auto* label = new SectionLabel(s.title, qint64(s.items.size()), accent_, listHost_);
        // Position is still 0 only before the first row, so each heading but the topmost gets
        // extra space above.
        label->setContentsMargins(4, position > 0 ? 6 : 0, 0, 1);
        list_->addWidget(label);
        y += label->sizeHint().height() + spacing;
        sections_ << s.title;
        for (const auto& item : s.items) {
            ++position;
            const int rowTop = y;
            y += TodoRow::kHeight + spacing;
            // A row that even partly reaches into the window is made.
            if (rowTop + TodoRow::kHeight < windowTop_ || rowTop > windowBottom_) {
                ++skipped;
                continue;
            }
            flushSkipped();
            const QString key = QString::fromStdString(item.id);
            // An item waiting for its delayed toggle is shown in the state it is about to have.
            const bool shownDone = flipping_.contains(key) ? !item.done : item.done;
            // The handlers keep their own copy of the id, because item belongs to a local list
            // that ends with this call.
            const std::string id = item.id;
            // A row is known by its section and id: a to-do that changes
            // section is a new row.
            const QString rowKey = s.title + QLatin1Char('/') + key;
            // Taking the row out of old is what saves it from dropOld(); rows that have left the
            // window stay in there and are deleted.
            TodoRow* row = old.take(rowKey);
            if (row) {
                // Keeping the widget lets a running tick animation and the keyboard focus survive
                // the rebuild.
                row->setState(item, shownDone);
            } else {
                row = new TodoRow(
                    item, shownDone, accent_, [this, id] { tick(id); }, [this, id] { store_.toggleStar(id); },
                    [this, id] { store_.remove(id); }, listHost_);
                // Only new rows at positions 1 to 11 get a stagger index; the position counts
                // skipped rows and runs on across sections.
                if (position < 12) row->setStaggerIndex(position);
            }
            list_->addWidget(row);
            row->show();
            rows_.push_back(row);
            rowsByKey_.insert(rowKey, row);
        }
    }
    flushSkipped();
    // Takes up the spare height, so a short list stays at the top.
    list_->addStretch(1);
    dropOld();
}

} // namespace Quorvel
