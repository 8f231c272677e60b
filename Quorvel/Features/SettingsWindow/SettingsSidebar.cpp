/*
 * Builds and paints the settings window's left column: a search field above a scrolling list of
 * page rows, with one fill sliding behind the selected row. Clicks, digits and typing only write
 * to the router. Its tabChanged and searchChanged signals lead back to rebuild(), which sets row
 * visibility, selection, highlight and the no-results text from the router's state. A search that
 * hides the current page first moves the router to the first page still listed. The router is held
 * by reference and must outlive the sidebar.
 */
#include "Quorvel/Features/SettingsWindow/SettingsSidebar.h"
#include "Quorvel/Foundation/QtText.h"

#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Widgets/KeyboardChain.h"
#include "Quorvel/Features/SettingsWindow/SettingsKeyboard.h"
#include "Quorvel/Features/SettingsWindow/SettingsPalette.h"
#include "Quorvel/Features/SettingsWindow/SettingsRouter.h"
#include "Quorvel/Features/SettingsWindow/SettingsWidgets.h"
#include "QuorvelKit/SettingsWindow/SettingsSearchText.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace Quorvel {

using QuorvelKit::SettingsTab;
using QuorvelKit::SettingsTabs;

namespace {

// Paints the background, outline and magnifier around the frameless line edit. It does not track
// focus itself: the sidebar's event filter sets focused and then asks for a repaint.
class SearchFieldFrame : public QWidget {
public:
    explicit SearchFieldFrame(QWidget* parent) : QWidget(parent) { setFixedHeight(30); }
    bool focused = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset is half the 1.5 pixel focus outline, so the stroke's outer edge meets the
        // widget's edge instead of being cut off.
        const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        p.setPen(Qt::NoPen);
        p.setBrush(SettingsPalette::color(SettingsColor::field));
        p.drawRoundedRect(r, 9, 9);
        QColor accent = SettingsPalette::accent();
        accent.setAlphaF(0.75f);
        p.setPen(focused ? QPen(accent, 1.5) : QPen(SettingsPalette::color(SettingsColor::stroke), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, 9, 9);
        Icons::draw(p, "magnifyingglass", QRectF(9, 0, 14, height()), 12,
                    SettingsPalette::text(SettingsText::secondary));
    }
};

// The application's mark, name and version at the top of the list. The lift_ spring runs towards 1
// on hover and back to 0, and tilts and enlarges the mark.
class IdentityRow : public QWidget {
public:
    IdentityRow(const QString& version, QWidget* parent) : QWidget(parent), version_(version) {
        setAttribute(Qt::WA_Hover);
        // The 38 pixel mark is centred vertically, which leaves 7 pixels above and below it.
        setFixedHeight(38 + 14);
        setAccessibleName(QStringLiteral("Quorvel, version ") + version);
        lift_.setOnChange([this] { update(); });
    }

protected:
    void enterEvent(QEnterEvent*) override {
        hover_ = true;
        // With reduced motion the mark stays still, but the hover fill and the deeper shadow still
        // appear because they follow hover_.
        lift_.setTarget(AnimationDriver::shared().reduceMotion() ? 0 : 1, SettingsMotion::kHover);
        update();
    }
    void leaveEvent(QEvent*) override {
        hover_ = false;
        lift_.setTarget(0, SettingsMotion::kHover);
        update();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (hover_) {
            p.setPen(Qt::NoPen);
            p.setBrush(SettingsPalette::color(SettingsColor::hover));
            p.drawRoundedRect(QRectF(rect()), 10, 10);
        }
        const double k = lift_.value();
        const QPointF c(7 + 19, height() / 2.0);
        p.save();
        // Moving the origin to the mark's centre makes the turn and the scaling act around that
        // point. At k = 1 the mark is turned 4 degrees anticlockwise and is 38 * 1.07 = 40.66
        // pixels wide.
        p.translate(c);
        p.rotate(-4 * k);
        p.scale(1 + 0.07 * k, 1 + 0.07 * k);
        SettingsPaint::shadow(p, SettingsPaint::rounded(QRectF(-19, -19, 38, 38), 9),
                              QColor::fromRgbF(0, 0, 0, hover_ ? 0.3f : 0.14f), hover_ ? 6 : 2, {0, 2});
        SettingsPaint::mark(p, {0, 0}, 38);
        p.restore();
        p.setFont(Fonts::system(13, Fonts::Weight::semibold));
        p.setPen(SettingsPalette::text(SettingsText::primary));
        const double tx = 7 + 38 + 10;
        p.drawText(QRectF(tx, c.y() - 17, width() - tx, 17), Qt::AlignLeft | Qt::AlignBottom,
                   QStringLiteral("Quorvel"));
        p.setFont(Fonts::system(11));
        p.setPen(SettingsPalette::text(SettingsText::tertiary));
        p.drawText(QRectF(tx, c.y() + 2, width() - tx, 15), Qt::AlignLeft | Qt::AlignTop, version_);
    }

private:
    QString version_;
    bool hover_ = false;
    SpringValue lift_;
};
} // namespace

// ----- Selection highlight -----

// The selected row's fill, drawn once behind every row of the list and
// moved with the snap spring from the row selected before to the one
// selected now. At rest it follows its row wherever the layout puts it.
class SelectionHighlight : public QWidget {
public:
    explicit SelectionHighlight(QWidget* list) : QWidget(list) {
        // This widget covers the whole list, so it must let the mouse through.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // No layout manages the highlight; the list's resize events keep it as large as the list.
        list->installEventFilter(this);
        progress_.setOnChange([this] { update(); });
        setGeometry(list->rect());
        lower();
    }

    // Moves the fill to another row, or to none when item is null. It slides only if the old row
    // is on screen; otherwise the fill appears at the new row at once, as it does for the first
    // selection.
    void select(SettingsSidebarItem* item) {
        if (item == item_) return;
        // Must be read before item_ and progress_ change, since current() depends on both. Taken
        // in the middle of a slide, it gives the place where the fill is drawn at that moment, so
        // a second selection carries on from there without a jump.
        const std::optional<QRectF> from =
            item_ && item_->isVisible() ? std::optional(current()) : std::nullopt;
        if (item_) item_->removeEventFilter(this);
        item_ = item;
        if (item_) item_->installEventFilter(this);
        if (from && item_) {
            from_ = *from;
            progress_.setValue(0);
            progress_.setTarget(1, SettingsMotion::kSnap);
        } else {
            progress_.setValue(1);
        }
        update();
    }

    // Where the fill is drawn now, in the list's coordinates.
    QRectF current() const {
        if (!item_) return {};
        // The rows sit inside group widgets, so their position has to be mapped to the list. It is
        // read anew on each call, so the slide still ends on the row if the layout shifts
        // meanwhile.
        const QRectF to(item_->mapTo(parentWidget(), QPoint(0, 0)), QSizeF(item_->size()));
        const double t = progress_.value();
        if (t >= 1) return to;
        // Position and size are blended in a straight line: from y = 100 to y = 200 at t = 0.25,
        // the fill is at y = 125. A value of 1 or more has already returned the row's own
        // rectangle, so the fill does not overshoot.
        return QRectF(from_.x() + (to.x() - from_.x()) * t, from_.y() + (to.y() - from_.y()) * t,
                      from_.width() + (to.width() - from_.width()) * t,
                      from_.height() + (to.height() - from_.height()) * t);
    }
    bool moving() const { return progress_.value() < 1; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        // The list and the selected row are both watched. A change to the row does not by itself
        // repaint this sibling, so the update is asked for here.
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
            event->type() == QEvent::Show || event->type() == QEvent::Hide)
            update();
        // The events are only observed; the widgets still handle them.
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        // When a search hides the selected row, item_ stays set but there is nothing to fill
        // behind.
        if (!item_ || !item_->isVisible()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = current().adjusted(0.25, 0.25, -0.25, -0.25);
        SettingsPaint::shadow(p, SettingsPaint::rounded(r, 8), SettingsPalette::color(SettingsColor::shadow),
                              2, {0, 1});
        p.setPen(QPen(SettingsPalette::color(SettingsColor::stroke), 0.5));
        p.setBrush(SettingsPalette::color(SettingsColor::selection));
        p.drawRoundedRect(r, 8, 8);
    }

private:
    // Turns null if the row is deleted, which current() and paintEvent() treat as no selection.
    QPointer<SettingsSidebarItem> item_;
    QRectF from_;
    // Starts at 1, the resting value, because no slide is under way.
    SpringValue progress_{1};
};

// ----- Item -----

SettingsSidebarItem::SettingsSidebarItem(SettingsTab tab, QWidget* parent)
    : QAbstractButton(parent), tab_(tab) {
    setAttribute(Qt::WA_Hover);
    setFixedHeight(32);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(qs(SettingsTabs::title(tab)));
    // The number in the tooltip is the one selectByDigit() compares with.
    setToolTip(qs(SettingsTabs::title(tab)) +
               QStringLiteral(" (Ctrl+%1)").arg(SettingsTabs::shortcutNumber(tab)));
    // Tab and the arrows reach it; Space or Return shows its page.
    SettingsKeyboard::reach(this, {{}, 8});
    nudge_.setOnChange([this] { update(); });
}

// The enter and leave events also call this with an unchanged selection, so the nudge is decided
// in one place: its target is 1 only for a hovered, unselected row with motion allowed.
void SettingsSidebarItem::setSelected(bool selected) {
    selected_ = selected;
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    nudge_.setTarget(hover_ && !selected_ && !AnimationDriver::shared().reduceMotion() ? 1 : 0,
                     SettingsMotion::kHover);
    update();
}

void SettingsSidebarItem::enterEvent(QEnterEvent*) {
    hover_ = true;
    setSelected(selected_);
}

void SettingsSidebarItem::leaveEvent(QEvent*) {
    hover_ = false;
    setSelected(selected_);
}

void SettingsSidebarItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    // The selected fill is the sidebar's highlight, which slides between rows.
    if (!selected_ && hover_) {
        p.setPen(Qt::NoPen);
        p.setBrush(SettingsPalette::color(SettingsColor::hover));
        p.drawRoundedRect(r, 8, 8);
    }
    const double k = nudge_.value();
    // The 22 pixel tile is centred at x = 19, so it spans 8 to 30. The title starts 9 pixels after
    // it, at 39, and shifts to 41 when the nudge reaches 1.
    SettingsPaint::tile(p, {8 + 11, r.center().y()},
                        {qs(SettingsTabs::symbol(tab_)), SettingsPalette::rgb(SettingsTabs::tint(tab_)), 22,
                         Qt::white, k, selected_});
    p.setFont(Fonts::system(13, selected_ ? Fonts::Weight::semibold : Fonts::Weight::regular));
    p.setPen(SettingsPalette::text(SettingsText::primary));
    p.drawText(QRectF(8 + 22 + 9 + 2 * k, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
               qs(SettingsTabs::title(tab_)));
}

// ----- Sidebar -----

SettingsSidebar::SettingsSidebar(SettingsRouter& router, const QString& version, QWidget* parent)
    : QWidget(parent), router_(router) {
    setObjectName(QStringLiteral("SettingsSidebar"));
    setFixedWidth(232);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto* frame = new SearchFieldFrame(this);
    field_ = frame;
    auto* fh = new QHBoxLayout(frame);
    // The left margin of 29 clears the magnifier that the frame paints from x = 9 at a width of
    // 14, plus a gap of 6.
    fh->setContentsMargins(9 + 14 + 6, 0, 6, 0);
    fh->setSpacing(6);
    search_ = new QLineEdit(frame);
    search_->setObjectName(QStringLiteral("SettingsSearch"));
    search_->setAccessibleName(QStringLiteral("Search"));
    search_->setPlaceholderText(QStringLiteral("Search"));
    search_->setFrame(false);
    search_->setFont(Fonts::system(13));
    // The style sheet holds the colour as fixed text, so it has to be written again whenever the
    // appearance changes.
    const auto styleField = [this] {
        search_->setStyleSheet(
            QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }")
                .arg(SettingsPalette::text(SettingsText::primary).name(QColor::HexArgb)));
    };
    styleField();
    connect(&SettingsAppearance::shared(), &SettingsAppearance::changed, search_, styleField);
    search_->installEventFilter(this);
    fh->addWidget(search_, 1);
    clear_ = new QToolButton(frame);
    clear_->setAccessibleName(QStringLiteral("Clear search"));
    clear_->setAutoRaise(true);
    clear_->setCursor(Qt::PointingHandCursor);
    clear_->setIcon(Icons::icon("xmark.circle.fill", 14, SettingsPalette::text(SettingsText::tertiary)));
    clear_->setFixedSize(18, 18);
    clear_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    SettingsKeyboard::reach(clear_, {{}, -1});
    clear_->hide();
    fh->addWidget(clear_);
    auto* fieldHolder = new QWidget(this);
    fieldArea_ = fieldHolder;
    auto* fhl = new QVBoxLayout(fieldHolder);
    fhl->setContentsMargins(12, 44, 12, 12);
    fhl->addWidget(frame);
    v->addWidget(fieldHolder);

    auto* scroll = new QScrollArea(this);
    // It only holds the list: the keyboard goes to the rows.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget;
    listArea_ = list;
    list->setAutoFillBackground(false);
    auto* lv = new QVBoxLayout(list);
    lv->setContentsMargins(10, 0, 10, 0);
    lv->setSpacing(0);
    // Created before the rows, so they stack above it and are painted over the fill.
    highlight_ = new SelectionHighlight(list);
    identity_ = new IdentityRow(version, list);
    lv->addWidget(identity_);
    auto* identityGap = new QWidget(list);
    identityGap->setFixedHeight(12);
    lv->addWidget(identityGap);
    // The gap is a widget so that it can disappear during a search along with the identity row.
    // rebuild() does not touch it.
    connect(&router_, &SettingsRouter::searchChanged, identityGap,
            [this, identityGap] { identityGap->setVisible(!router_.isSearching()); });
    for (const auto& group : SettingsTabs::groups()) {
        auto* g = new QWidget(list);
        auto* gl = new QVBoxLayout(g);
        // The space between groups is each group's own bottom margin, so hiding a group removes
        // its space too.
        gl->setContentsMargins(0, 0, 0, 12);
        gl->setSpacing(2);
        for (SettingsTab tab : group) {
            auto* item = new SettingsSidebarItem(tab, g);
            // items_ keeps the order shown on screen, which the arrow keys and visibleItems() rely
            // on.
            items_ << item;
            gl->addWidget(item);
            connect(item, &QAbstractButton::clicked, this, [this, tab] { router_.setTab(tab); });
        }
        groups_ << g;
        lv->addWidget(g);
    }
    noResults_ = new QWidget(list);
    auto* nl = new QVBoxLayout(noResults_);
    nl->setContentsMargins(0, 30, 0, 0);
    nl->setSpacing(6);
    auto* glass = new QLabel(noResults_);
    glass->setPixmap(
        Icons::icon("magnifyingglass", 20, SettingsPalette::text(SettingsText::tertiary)).pixmap(20, 20));
    glass->setAlignment(Qt::AlignCenter);
    nl->addWidget(glass);
    noResultsLabel_ = new SettingsLabel(QString(), 12, 400, SettingsText::secondary, noResults_);
    noResultsLabel_->setAlignment(Qt::AlignCenter);
    noResultsLabel_->setWordWrap(true);
    nl->addWidget(noResultsLabel_);
    lv->addWidget(noResults_);
    // Takes up the spare height, so the rows stay together at the top when they do not fill the
    // list.
    lv->addStretch(1);
    scroll->setWidget(list);
    // setWidget() turns automatic background filling on, so it is switched off again here to let
    // the sidebar's own colour show through.
    list->setAutoFillBackground(false);
    v->addWidget(scroll, 1);

    // The pages are a list of choices: Down from the search field enters
    // it, Up and Down walk the rows the search leaves.
    Keyboard::linkArrows(search_, QList<QWidget*>(items_.begin(), items_.end()));

    // textEdited fires for the user's typing but not for setText(), so the text that
    // onSearchChanged() writes into the field does not come back to the router.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) { router_.setSearch(text); });
    // Only the router is cleared; its signal then empties the field through onSearchChanged().
    connect(clear_, &QToolButton::clicked, this, [this] { router_.setSearch(QString()); });
    connect(&router_, &SettingsRouter::searchChanged, this, [this] { onSearchChanged(); });
    connect(&router_, &SettingsRouter::tabChanged, this, [this] { rebuild(); });
    connect(&SettingsAppearance::shared(), &SettingsAppearance::changed, this, [this] {
        clear_->setIcon(Icons::icon("xmark.circle.fill", 14, SettingsPalette::text(SettingsText::tertiary)));
        update();
    });
    // No router signal has arrived yet, so the first state is read directly.
    rebuild();
}

// Both the row and its group are checked, because hiding a group does not mark its rows as hidden.
// isHidden() also gives the right answer while the window itself is not on screen, where
// isVisible() would be false for every row.
QList<SettingsSidebarItem*> SettingsSidebar::visibleItems() const {
    QList<SettingsSidebarItem*> out;
    for (auto* i : items_)
        if (!i->isHidden() && !i->parentWidget()->isHidden()) out << i;
    return out;
}

QRectF SettingsSidebar::selectionRect() const {
    return highlight_->current();
}

bool SettingsSidebar::selectionMoving() const {
    return highlight_->moving();
}

QString SettingsSidebar::noResultsText() const {
    // rebuild() writes the label's text even when there are matches, so whether the message is
    // hidden decides the result.
    return noResults_->isHidden() ? QString() : noResultsLabel_->text();
}

void SettingsSidebar::onSearchChanged() {
    // While the user types, the texts already match and the field is left alone; setting the text
    // again would move the cursor to the end.
    if (search_->text() != router_.search()) search_->setText(router_.search());
    const auto visible = SettingsTabs::visible(router_.search().toStdString(), currentSearchLocale());
    // When the search hides the page shown, the first page still listed is shown.
    if (!visible.empty() && std::find(visible.begin(), visible.end(), router_.tab()) == visible.end())
        router_.setTab(visible.front());
    // setTab() may already have caused a rebuild through tabChanged, but when the page stays the
    // same this is the call that applies the new search.
    rebuild();
}

// Brings every row, group and message in line with the router. Row visibility has to be set first:
// the highlight checks whether its old row is still on screen, and the groups look for rows that
// are left.
void SettingsSidebar::rebuild() {
    const auto visible = SettingsTabs::visible(router_.search().toStdString(), currentSearchLocale());
    SettingsSidebarItem* selected = nullptr;
    for (auto* item : items_) {
        item->setVisible(std::find(visible.begin(), visible.end(), item->tab()) != visible.end());
        item->setSelected(item->tab() == router_.tab());
        if (item->selected()) selected = item;
    }
    // If the search matches nothing, the page stays selected while its row is hidden, and the
    // highlight then paints nothing.
    highlight_->select(selected);
    for (auto* g : groups_) {
        bool any = false;
        // isVisible() would not do here: the rows of a group hidden by an earlier search all
        // report false, so the group would never come back.
        for (auto* i : g->findChildren<SettingsSidebarItem*>())
            if (!i->isHidden()) any = true;
        g->setVisible(any);
    }
    identity_->setVisible(!router_.isSearching());
    // Tests the raw text, so a search of spaces alone can still be cleared with the button.
    clear_->setVisible(!router_.search().isEmpty());
    noResults_->setVisible(visible.empty());
    noResultsLabel_->setText(
        QStringLiteral("No results for \u201C") +
        QString::fromStdString(QuorvelKit::SettingsSearchText::trimmed(router_.search().toStdString())) +
        QStringLiteral("\u201D"));
}

// Goes by the number belonging to the page, not by the row's place in the list. Rows hidden by the
// search are passed over, and a digit without a listed row does nothing.
void SettingsSidebar::selectByDigit(int digit) {
    for (auto* item : visibleItems())
        if (SettingsTabs::shortcutNumber(item->tab()) == digit) {
            router_.setTab(item->tab());
            return;
        }
}

void SettingsSidebar::focusSearch() {
    // With the shortcut focus reason a line edit selects its text, so typing replaces the previous
    // search.
    search_->setFocus(Qt::ShortcutFocusReason);
}

bool SettingsSidebar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_) {
        // Escape clears the search and leaves the field. Returning true ends the key press here,
        // so neither the line edit nor the window receives it.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            router_.setSearch(QString());
            search_->clearFocus();
            return true;
        }
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            // The cast holds because the constructor sets field_ to a SearchFieldFrame. Focus
            // events are not consumed, as the line edit needs them for its cursor.
            static_cast<SearchFieldFrame*>(field_)->focused = event->type() == QEvent::FocusIn;
            field_->update();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsSidebar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), SettingsPalette::color(SettingsColor::sidebar));
}

} // namespace Quorvel
