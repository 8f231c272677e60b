/*
 * Builds a settings page from three sections: a grid of card chips, a reorderable list of tool
 * rows, and two text fields for a model server. A chip click, menu action, shortcut or drag ends
 * in a setter on AppSettings, whose change signals run refreshWidgets() or rebuildDock() to write
 * the stored state back into the widgets. A drag reorders while it is still under way: entering
 * another row calls dragEntered(), and the drop merely clears dragging_, which the rows and the
 * page share. The text fields go to UserDefaults when editing finishes, the server address after a
 * check.
 */
#include "Quorvel/Features/SettingsWindow/ToolsPane.h"
#include "Quorvel/Design/Widgets/Retire.h"
#include "Quorvel/Foundation/QtText.h"
#include "Quorvel/Features/SettingsWindow/SettingsKeyboard.h"

#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Settings/AppSettings.h"
#include "QuorvelKit/Ask/AskServerAddress.h"
#include "QuorvelKit/Home/HomeGrid.h"
#include "QuorvelKit/SettingsWindow/SettingsRules.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <numbers>
#include <variant>

namespace Quorvel {

using QuorvelKit::HomeWidget;
using QuorvelKit::SettingsTab;
using QuorvelKit::SettingsToolsRules;
using QuorvelKit::ToolID;

namespace {
using SettingsLayout::list;
// Gives a flat button the accent colour through its own palette, so the colour stays on this one
// button. The palette is copied, changed and set back because palette() hands out a const
// reference.
QPushButton* textButton(const QString& text) {
    auto* b = new QPushButton(text);
    b->setFlat(true);
    b->setFont(Fonts::system(12, Fonts::Weight::medium));
    b->setCursor(Qt::PointingHandCursor);
    b->setAccessibleName(text);
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, SettingsPalette::accent());
    b->setPalette(p);
    SettingsKeyboard::reach(b, {{}, 6});
    return b;
}
// Tells a dock row's drag from other drags by the mime format alone. Null mime data counts as
// foreign, so the drop handlers can pass on whatever the event holds.
bool ourDrag(const QMimeData* mime) {
    return mime && mime->hasFormat(QString::fromLatin1(ToolsPane::kDragType));
}
} // namespace

// ----- Chip -----

SettingsWidgetChip::SettingsWidgetChip(HomeWidget widget, QWidget* parent)
    : QAbstractButton(parent), widget_(widget) {
    // WA_Hover makes Qt repaint the chip when the pointer enters or leaves, which the hover fill
    // in paintEvent() relies on.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(38);
    setMinimumWidth(150);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(qs(QuorvelKit::HomeGrid::title(widget)));
    SettingsKeyboard::reach(this, {{}, 10});
    // Both animated values feed paintEvent(), so a step of either has to ask for a repaint or the
    // motion would not show.
    shake_.setOnChange([this] { update(); });
    lift_.setOnChange([this] { update(); });
    // A click never changes position_ here. A blocked chip counts a refusal and stops; any other
    // passes its card on through toggled(), and its new look arrives later through set(), once the
    // settings have changed.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (blocked()) {
            ++refusals_;
            // With reduced motion the refusal is heard instead of seen, so the click still gets an
            // answer.
            if (AnimationDriver::shared().reduceMotion()) {
                QApplication::beep();
            } else {
                // The shake runs from one whole number to the next: the third refusal goes from 2
                // to 3. Setting the start first lets a quick second click cut off a running shake
                // and begin at a point where the offset is zero.
                shake_.setValue(refusals_ - 1);
                shake_.animateTo(refusals_, 0.4, QuorvelKit::TimingCurve::linear());
            }
            return;
        }
        Q_EMIT toggled(widget_);
    });
}

// Three full swings of at most 5 pixels for each whole step of progress. The sine is zero at whole
// numbers, so the chip starts and ends in place whatever the refusal count: 0 gives 0, 1/12 gives
// 5, 1/4 gives -5, 1 gives 0 again.
double SettingsWidgetChip::shakeOffset(double progress) {
    return 5 * std::sin(progress * std::numbers::pi * 6);
}

// Takes the card's place on Home, or nullopt when it is not there, and whether Home has no room
// left. Both fields must be stored before blocked() is asked, since it is worked out from them: a
// chosen card is not blocked even when Home is full.
void SettingsWidgetChip::set(std::optional<int> position, bool full) {
    position_ = position;
    full_ = full;
    setToolTip(blocked() ? qs(SettingsToolsRules::blockedTooltip()) : QString());
    setAccessibleDescription(position ? QStringLiteral("Card %1 on Home").arg(*position)
                                      : QStringLiteral("Not on Home"));
    // The tile lifts under the pointer when a click would be taken and motion is allowed.
    // Otherwise the target is 0, which also brings down a tile that was raised when the chip
    // became blocked.
    lift_.setTarget(hover_ && !blocked() && !AnimationDriver::shared().reduceMotion() ? 1 : 0,
                    SettingsMotion::kHover);
    update();
}

// Hovering changes the lift target, which set() works out, so the handler calls it again with the
// values it already holds. The same goes for leaving.
void SettingsWidgetChip::enterEvent(QEnterEvent*) {
    hover_ = true;
    set(position_, full_);
}

void SettingsWidgetChip::leaveEvent(QEvent*) {
    hover_ = false;
    set(position_, full_);
}

// Draws the chip by hand in three states: chosen (accent fill, accent line and a number badge),
// hovered, and plain. The whole painter is shifted by the shake and faded when blocked, so tile,
// text and badge move and dim together.
void SettingsWidgetChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(shakeOffset(shake_.value()), 0);
    p.setOpacity(blocked() ? 0.6 : 1);
    // While the ring is on the edge the chip steps inside it.
    const double inset = SettingsKeyboard::ringShows(this) ? 3 : 0.5;
    // The half-pixel inset puts the middle of the 1-pixel line on pixel centres, which keeps the
    // border sharp and inside the widget.
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QColor fill = Qt::transparent;
    QColor line = SettingsPalette::color(SettingsColor::stroke);
    if (position_) {
        fill = SettingsPalette::accent();
        fill.setAlphaF(0.10f);
        line = SettingsPalette::accent();
        line.setAlphaF(0.55f);
    } else if (hover_ && !blocked()) {
        fill = SettingsPalette::color(SettingsColor::hover);
    }
    p.setPen(QPen(line, 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, 10, 10);
    const ToolID tool = QuorvelKit::tool(widget_);
    SettingsPaint::tile(p, {8 + 11, r.center().y()}, SettingsPaint::toolTile(tool, 22, lift_.value()));
    p.setFont(Fonts::system(12, Fonts::Weight::medium));
    p.setPen(SettingsPalette::text(SettingsText::primary));
    // The text starts at 38, after an 8 margin, the 22 tile and an 8 gap, and leaves 30 at the
    // right for the badge. For a chip 150 wide without the ring, r is 149 wide: the text runs from
    // 38 to 119 and the badge starts at 123.5. A change to either size has to be made in both
    // places.
    p.drawText(QRectF(8 + 22 + 8, 0, r.width() - 38 - 30, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
               accessibleName());
    if (position_) {
        const QRectF badge(r.right() - 8 - 18, r.center().y() - 9, 18, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(SettingsPalette::accent());
        p.drawEllipse(badge);
        p.setFont(Fonts::system(10, Fonts::Weight::bold, Fonts::Design::rounded));
        p.setPen(Qt::white);
        p.drawText(badge, Qt::AlignCenter, QString::number(*position_));
    }
}

// ----- Dock row -----

namespace {
// A drawn handle with a tooltip and no mouse handling of its own. The drag itself is started by
// the row's mouseMoveEvent().
class GripIcon : public QWidget {
public:
    explicit GripIcon(QWidget* parent = nullptr) : QWidget(parent) {
        setFixedSize(16, 16);
        setToolTip(QStringLiteral("Drag to reorder"));
        setAccessibleName(QStringLiteral("Drag to reorder"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        Icons::draw(p, "line.3.horizontal", QRectF(rect()), 12,
                    SettingsPalette::text(SettingsText::tertiary));
    }
};

} // namespace

// Builds the row's widgets and its five menu entries once. Whatever depends on the position is
// left to place(), which has to come last because it uses the divider, the switch, the icon and
// the actions.
SettingsToolOrderRow::SettingsToolOrderRow(ToolsPane* pane, ToolID tool, int index, int count, bool hidden,
                                           QWidget* parent)
    : QWidget(parent), pane_(pane), tool_(tool) {
    setAcceptDrops(true);
    setObjectName(QStringLiteral("SettingsToolOrderRow"));
    setAccessibleName(qs(QuorvelKit::title(tool)));
    setAccessibleDescription(QStringLiteral("Alt+Up and Alt+Down move it"));
    // Reached by Tab; a click (the start of a drag) leaves the keyboard be.
    setFocusPolicy(Qt::TabFocus);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    divider_ = new SettingsDivider(44);
    v->addWidget(divider_);
    const bool home = tool == ToolID::home;
    icon_ = SettingsTileView::forTool(tool, 24);
    switch_ = new SettingsSwitch(QStringLiteral("Show ") + qs(QuorvelKit::title(tool)));
    // Home cannot be left out of the dock, so its switch is disabled here and place() keeps it
    // checked.
    switch_->setEnabled(!home);
    auto* trailing = new QWidget;
    auto* h = new QHBoxLayout(trailing);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    h->addWidget(switch_);
    h->addWidget(new GripIcon);
    v->addWidget(new SettingsRow(qs(QuorvelKit::title(tool)), home ? QStringLiteral("Always on") : QString(),
                                 icon_, trailing));
    // Adds one menu action. The target is a function, not a number, because the row outlives many
    // reorders: it reads index_ and count_ when the action is triggered, not when it was made.
    auto add = [this](const QString& text, std::function<int()> to) {
        auto* a = new QAction(text, this);
        connect(a, &QAction::triggered, this, [this, to] { pane_->move(tool_, to()); });
        actions_ << a;
    };
    add(QStringLiteral("Move Up"), [this] { return index_ - 1; });
    add(QStringLiteral("Move Down"), [this] { return index_ + 1; });
    // The separator takes slot 2 of actions_, so the entries are Up 0, Down 1, Top 3 and Bottom 4.
    // place() reaches them by these numbers, so adding or moving an entry means changing the
    // numbers there too.
    auto* sep = new QAction(this);
    sep->setSeparator(true);
    actions_ << sep;
    add(QStringLiteral("Move to Top"), [] { return 0; });
    add(QStringLiteral("Move to Bottom"), [this] { return count_ - 1; });
    place(index, count, hidden);
}

// Brings an existing row up to date after a reorder or a change of the hidden set, without
// building anything. The index counts from 0 and must be below count. In a list of five, index 0
// turns off Move Up and Move to Top and hides the divider; index 4 turns off Move Down and Move to
// Bottom.
void SettingsToolOrderRow::place(int index, int count, bool hidden) {
    index_ = index;
    count_ = count;
    divider_->setVisible(index > 0);
    const bool home = tool_ == ToolID::home;
    // setChecked() does not emit clicked(), the signal rebuildDock() listens to, so writing the
    // stored state into the switch does not write it back to the settings.
    switch_->setChecked(!hidden || home);
    icon_->setDimmed(hidden && !home ? 0 : 1, hidden && !home ? 0.45 : 1);
    actions_[0]->setEnabled(index > 0);
    actions_[1]->setEnabled(index < count - 1);
    actions_[3]->setEnabled(index > 0);
    actions_[4]->setEnabled(index < count - 1);
}

// The opacity effect is made at the first call and then reused, with opacity 1 as the normal look.
// The static_cast holds as long as no other kind of graphics effect is set on the row.
void SettingsToolOrderRow::setDraggedLook(bool dragged) {
    if (!graphicsEffect()) setGraphicsEffect(new QGraphicsOpacityEffect(this));
    static_cast<QGraphicsOpacityEffect*>(graphicsEffect())->setOpacity(dragged ? 0.35 : 1);
}

void SettingsToolOrderRow::contextMenuEvent(QContextMenuEvent* e) {
    openMenu(e->globalPos());
}

void SettingsToolOrderRow::openMenu(QPoint globalPos) {
    auto* menu = new QMenu(this);
    for (auto* a : actions_)
        menu->addAction(a);
    popUpMenu(menu, this, globalPos);
}

void SettingsToolOrderRow::keyPressEvent(QKeyEvent* e) {
    // Qt sets the keypad modifier for arrow keys on macOS. Without masking it out, Alt+Up would
    // not compare equal to plain Alt there.
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    if (e->key() == Qt::Key_Menu || (e->key() == Qt::Key_F10 && mods == Qt::ShiftModifier)) {
        // A key press has no pointer position, so the menu opens at the row's middle, 44 pixels in
        // from the left.
        openMenu(mapToGlobal(QPoint(44, height() / 2)));
        return;
    }
    if (mods == Qt::AltModifier) {
        // The same moves as the menu's, refused at the ends as its items are.
        std::optional<int> to;
        if (e->key() == Qt::Key_Up && index_ > 0) to = index_ - 1;
        if (e->key() == Qt::Key_Down && index_ < count_ - 1) to = index_ + 1;
        if (e->key() == Qt::Key_Home && index_ > 0) to = 0;
        if (e->key() == Qt::Key_End && index_ < count_ - 1) to = count_ - 1;
        // The four keys are consumed even when the row is at an end and no move follows. Otherwise
        // Alt+Up on the first row would go on to the parent widgets.
        if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down || e->key() == Qt::Key_Home ||
            e->key() == Qt::Key_End) {
            e->accept();
            if (to) pane_->move(tool_, *to);
            return;
        }
    }
    QWidget::keyPressEvent(e);
}

void SettingsToolOrderRow::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    // The ring is painted by this widget and depends on focus, so both gaining and losing focus
    // need a repaint.
    update();
}

void SettingsToolOrderRow::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    update();
}

void SettingsToolOrderRow::paintEvent(QPaintEvent*) {
    if (!SettingsKeyboard::ringShows(this)) return;
    QPainter p(this);
    // The divider belongs to the row's height, so the ring starts below it. The first row has no
    // visible divider and uses the full height.
    const int top = divider_->isVisible() ? divider_->height() : 0;
    SettingsKeyboard::paintRing(p, QRectF(rect()).adjusted(4.75, top + 1.75, -4.75, -1.75), 7);
}

void SettingsToolOrderRow::mousePressEvent(QMouseEvent* e) {
    // Remembers where the press began, in row coordinates. mouseMoveEvent() measures from here to
    // tell a drag from a click.
    if (e->button() == Qt::LeftButton) pressAt_ = e->position().toPoint();
    QWidget::mousePressEvent(e);
}

// Starts the drag once the pointer has gone far enough, then stays inside exec() until it ends.
// During that time the rows' drag handlers run and may reorder the list that holds this very row,
// which is why rebuildDock() keeps its rows.
void SettingsToolOrderRow::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton)) return;
    // Horizontal and vertical distance are added. With a threshold of 10, a move by (4, 3) gives 7
    // and does nothing, while (6, 4) gives 10 and starts the drag.
    if ((e->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(ToolsPane::kDragType), QByteArray(QuorvelKit::raw(tool_).data()));
    auto* drag = new QDrag(this);
    // The drag takes ownership of the mime data, so it is not deleted here.
    drag->setMimeData(mime);
    drag->setPixmap(grab());
    drag->setHotSpot(e->position().toPoint());
    // The page could be destroyed while exec() runs its event loop. The guarded pointer turns null
    // then, and the code after exec() touches neither the page nor this row's members without it.
    QPointer<ToolsPane> pane = pane_;
    // Must come before exec(): dragEnterEvent() refuses the drag while the page has no dragged
    // tool.
    pane_->setDragging(tool_);
    const NestedLoop dragging; // what is retired meanwhile waits for the drop
    drag->exec(Qt::MoveAction);
    // However the drag ended (also outside every target), nothing stays dragged.
    if (pane) pane->setDragging(std::nullopt);
}

// Entering a row is what moves the dragged one. The order is changed at once through the page, so
// the list rearranges under the pointer. The mime type alone is not enough: the page must also
// have a drag of its own running, because the tool comes from dragging_ and not from the mime
// data.
void SettingsToolOrderRow::dragEnterEvent(QDragEnterEvent* e) {
    if (!ourDrag(e->mimeData()) || !pane_->dragging()) {
        e->ignore();
        return;
    }
    e->setDropAction(Qt::MoveAction);
    e->accept();
    pane_->dragEntered(tool_);
}

void SettingsToolOrderRow::dragMoveEvent(QDragMoveEvent* e) {
    if (!ourDrag(e->mimeData())) return e->ignore();
    e->setDropAction(Qt::MoveAction);
    e->accept();
}

// Nothing is left to move at this point, as the order was stored while the rows were being
// entered. The drop just ends the dragged look.
void SettingsToolOrderRow::dropEvent(QDropEvent* e) {
    if (!ourDrag(e->mimeData())) return e->ignore();
    e->setDropAction(Qt::MoveAction);
    e->accept();
    pane_->setDragging(std::nullopt);
}

// ----- Page -----

ToolsPane::ToolsPane(const SettingsServices& services, QWidget* parent)
    : SettingsPage(SettingsTab::tools, std::nullopt, parent), services_(services) {
    // The page takes drops as well as its rows, so letting go in the space around them still
    // counts as a drop.
    setAcceptDrops(true);
    homeSection_ =
        new SettingsSection(QStringLiteral("Home cards"), list(QuorvelKit::SettingsTabs::homeCardTerms()));
    useDefaults_ = textButton(QStringLiteral("Use Defaults"));
    connect(useDefaults_, &QPushButton::clicked, this, [this] { useDefaultWidgets(); });
    homeSection_->setTrailing(useDefaults_);
    auto* grid = new QWidget;
    auto* g = new QGridLayout(grid);
    g->setContentsMargins(6, 6, 6, 6);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(8);
    int i = 0;
    // Fills the grid three to a line: the fifth card has i = 4 and lands in row 1, column 1.
    for (HomeWidget w : QuorvelKit::kHomeWidgets) {
        auto* chip = new SettingsWidgetChip(w, grid);
        chips_ << chip;
        g->addWidget(chip, i / 3, i % 3);
        connect(chip, &SettingsWidgetChip::toggled, this, &ToolsPane::toggleWidget);
        ++i;
    }
    homeSection_->add(grid);
    addSection(homeSection_);

    dockSection_ = new SettingsSection(
        QStringLiteral("Dock"), list(QuorvelKit::SettingsTabs::dockTerms()),
        QStringLiteral(
            "Drag a tool to move it, or right-click it for Move Up and Move Down. The dock in the notch "
            "follows this order. Home is always on."));
    resetOrder_ = textButton(QStringLiteral("Reset Order"));
    connect(resetOrder_, &QPushButton::clicked, this, [this] { resetOrder(); });
    dockSection_->setTrailing(resetOrder_);
    dockList_ = new QWidget;
    auto* dl = new QVBoxLayout(dockList_);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->setSpacing(0);
    dockSection_->add(dockList_);
    addSection(dockSection_);

    // Ask answers with a model server on this computer; only loopback
    // addresses are taken, so nothing typed here can send text elsewhere.
    askSection_ = new SettingsSection(
        QString::fromLatin1(QuorvelKit::AskKeys::settingsSection),
        {QStringLiteral("model"), QStringLiteral("server"), QStringLiteral("llama"), QStringLiteral("ollama"),
         QStringLiteral("language model")},
        QStringLiteral("A model server running on this computer that speaks the OpenAI-compatible chat API, "
                       "such as llama.cpp's server or Ollama. Leave it empty to turn Ask off."));
    // The defaults store may be null in the services, and the shared standard one then takes its
    // place. The settings pointer has no such fallback and must be set.
    UserDefaults& defaults = services_.defaults ? *services_.defaults : UserDefaults::standard();
    auto field = [](const QString& placeholder, const QString& text, const QString& name) {
        auto* f = new QLineEdit(text);
        f->setPlaceholderText(placeholder);
        f->setAccessibleName(name);
        f->setMinimumWidth(240);
        f->setClearButtonEnabled(true);
        return f;
    };
    askServer_ =
        field(QStringLiteral("http://127.0.0.1:8080"),
              defaults.stringValue(QString::fromLatin1(QuorvelKit::AskKeys::server)).value_or(QString()),
              QStringLiteral("Model server"));
    askModel_ =
        field(QStringLiteral("First model listed"),
              defaults.stringValue(QString::fromLatin1(QuorvelKit::AskKeys::model)).value_or(QString()),
              QStringLiteral("Model"));
    // editingFinished comes on Return and when the field loses focus, so half-typed text is not
    // checked or stored on every key.
    connect(askServer_, &QLineEdit::editingFinished, this, [this] { commitAskServer(); });
    connect(askModel_, &QLineEdit::editingFinished, this, [this] { commitAskModel(); });
    askSection_->addRow(new SettingsRow(QStringLiteral("Model server"),
                                        QStringLiteral("Its address on this computer"), nullptr, askServer_));
    askSection_->addDivider(9);
    askSection_->addRow(new SettingsRow(QStringLiteral("Model"),
                                        QStringLiteral("Empty: the first one the server lists"), nullptr,
                                        askModel_));
    addSection(askSection_);

    auto* settings = services_.settings;
    // The page follows the settings rather than its own clicks. A change made elsewhere, such as
    // in Home's own picker, therefore shows here as well.
    connect(settings, &AppSettings::homeWidgetsChanged, this, [this] { refreshWidgets(); });
    connect(settings, &AppSettings::orderChanged, this, [this] { rebuildDock(); });
    connect(settings, &AppSettings::hiddenChanged, this, [this] { rebuildDock(); });
    // The signals report later changes only, so the state at opening has to be read once by hand.
    refreshWidgets();
    rebuildDock();
}

// parse() gives either an address or a Problem. An empty text is also a Problem, but an allowed
// one, since storing it is how Ask is turned off. Any other problem returns before the store is
// touched and leaves the typed text in the field, so the user can correct it.
bool ToolsPane::commitAskServer() {
    UserDefaults& defaults = services_.defaults ? *services_.defaults : UserDefaults::standard();
    const QString text = askServer_->text().trimmed();
    const auto parsed = QuorvelKit::AskServerAddress::parse(text.toStdString());
    const auto* problem = std::get_if<QuorvelKit::AskServerAddress::Problem>(&parsed);
    if (problem && *problem != QuorvelKit::AskServerAddress::Problem::empty) {
        askProblem_ = qs(QuorvelKit::AskServerAddress::describe(*problem));
        askSection_->setFooter(askProblem_);
        return false;
    }
    askProblem_.clear();
    // Puts back the constructor's footer after an earlier problem replaced it. The two texts are
    // separate copies and have to be changed together.
    askSection_->setFooter(
        QStringLiteral("A model server running on this computer that speaks the OpenAI-compatible "
                       "chat API, such as llama.cpp's server or Ollama. Leave it empty to turn Ask off."));
    // Stores the trimmed text as typed, not a form rebuilt from the parsed address.
    defaults.set(QString::fromLatin1(QuorvelKit::AskKeys::server), text);
    return true;
}

void ToolsPane::commitAskModel() {
    UserDefaults& defaults = services_.defaults ? *services_.defaults : UserDefaults::standard();
    // Trims first and cuts to 256 UTF-16 units afterwards, so leading spaces do not use up the
    // limit. An empty text is stored as it is.
    defaults.set(QString::fromLatin1(QuorvelKit::AskKeys::model), askModel_->text().trimmed().left(256));
}

void ToolsPane::refreshWidgets() {
    const auto& chosen = services_.settings->homeWidgets();
    const bool full = SettingsToolsRules::full(chosen);
    // Every chip is set, not just the one clicked: taking a card away can renumber those after it
    // and unblock the ones that found Home full.
    for (auto* chip : chips_)
        chip->set(SettingsToolsRules::position(chosen, chip->widget()), full);
    homeSection_->setFooter(qs(SettingsToolsRules::widgetsFooter(chosen.size())));
    useDefaults_->setEnabled(!SettingsToolsRules::isDefaultWidgets(chosen));
}

// Matches rows to the stored order by tool: existing rows are reused, missing ones are made, and
// then all are put back into the layout in order. It can run in the middle of a drag, because
// dragEntered() changes the order.
void ToolsPane::rebuildDock() {
    // Rows are kept and moved, never rebuilt: a drag in progress belongs to
    // one of them.
    auto* settings = services_.settings;
    auto* layout = static_cast<QVBoxLayout*>(dockList_->layout());
    // Deleting a layout item leaves its widget alone, so this empties the layout while the rows
    // live on as children of dockList_.
    while (auto* item = layout->takeAt(0))
        delete item;
    const auto& order = settings->order();
    QList<SettingsToolOrderRow*> next;
    for (size_t i = 0; i < order.size(); ++i) {
        const ToolID tool = order[i];
        const bool hidden = settings->hidden().contains(tool);
        SettingsToolOrderRow* row = nullptr;
        for (auto* r : rows_)
            if (r->tool() == tool) row = r;
        if (!row) {
            row = new SettingsToolOrderRow(this, tool, int(i), int(order.size()), hidden, dockList_);
            // Listens to clicked rather than toggled, so the user's clicks reach the settings and
            // the setChecked() in place() does not. The lambda changes a copy of the hidden set
            // and hands it back whole.
            connect(row->showSwitch(), &QAbstractButton::clicked, this, [this, tool](bool on) {
                auto set = services_.settings->hidden();
                if (on)
                    set.erase(tool);
                else
                    set.insert(tool);
                services_.settings->setHidden(set);
            });
        }
        row->place(int(i), int(order.size()), hidden);
        // A row made during a drag has no dragged look yet, and a kept one may need it again. With
        // dragging_ empty the comparison is false and the row gets full opacity.
        row->setDraggedLook(dragging_ == tool);
        next << row;
        layout->addWidget(row);
    }
    // A tool that is no longer in the order loses its place in the layout, so its row is hidden;
    // otherwise it would stay visible at its old position.
    for (auto* r : rows_)
        if (!next.contains(r)) r->hide();
    rows_ = next;
    // Tab follows the rows as they stand now, each row before its switch.
    QWidget* previous = nullptr;
    for (auto* row : rows_) {
        if (previous) QWidget::setTabOrder(previous, row);
        QWidget::setTabOrder(row, row->showSwitch());
        previous = row->showSwitch();
    }
    resetOrder_->setEnabled(!SettingsToolsRules::isDefaultDock(order, settings->hidden()));
    setChip(SettingsHeroChip{qs(SettingsToolsRules::chip(settings->visibleTools().size())), true});
    // The rows may have changed since the search text was entered, so the same search is applied
    // once more.
    applySearch(search());
}

// The rule returns nothing when the change is not possible, and the settings are then left as they
// are.
void ToolsPane::toggleWidget(HomeWidget widget) {
    if (auto next = SettingsToolsRules::toggleWidget(services_.settings->homeWidgets(), widget))
        services_.settings->setHomeWidgets(*next);
}

void ToolsPane::useDefaultWidgets() {
    services_.settings->setHomeWidgets(AppSettings::defaultHomeWidgets());
}

// Resets the order and the hidden set with two separate setters, so rebuildDock() may run in
// between with the default order and the old hidden set.
void ToolsPane::resetOrder() {
    services_.settings->setOrder(AppSettings::defaultOrder());
    services_.settings->setHidden({});
}

// Shared by the menu and the Alt shortcuts. The rows pass a target index and keep their own index_
// as it is: it changes when the new order comes back through rebuildDock().
void ToolsPane::move(ToolID tool, int requested) {
    if (auto next = SettingsToolsRules::moveTool(services_.settings->order(), tool, requested))
        services_.settings->setOrder(*next);
}

// An empty optional never equals a tool, so passing nullopt gives every row its normal look back.
// Calling it twice, at the drop and again after exec(), does no harm.
void ToolsPane::setDragging(std::optional<ToolID> tool) {
    dragging_ = tool;
    for (auto* row : rows_)
        row->setDraggedLook(tool == row->tool());
}

// The order is read from the settings on each call because earlier entries in the same drag may
// have changed it. When the rule has no new order to give, nothing is stored and no rebuild
// follows.
void ToolsPane::dragEntered(ToolID target) {
    if (!dragging_) return;
    if (auto next = SettingsToolsRules::dragOver(services_.settings->order(), *dragging_, target))
        services_.settings->setOrder(*next);
}

void ToolsPane::dragEnterEvent(QDragEnterEvent* e) {
    if (!ourDrag(e->mimeData())) return e->ignore();
    e->acceptProposedAction();
}

void ToolsPane::dropEvent(QDropEvent* e) {
    if (!ourDrag(e->mimeData())) return e->ignore();
    e->acceptProposedAction();
    setDragging(std::nullopt);
}

} // namespace Quorvel
