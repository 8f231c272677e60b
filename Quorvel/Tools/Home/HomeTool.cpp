/*
 * Draws and runs the Home dashboard: a header with the date and a button, and below it a grid of
 * cards or a list of widgets to tick, cross-faded in one rectangle. Both sides work from the
 * chosen list in AppSettings: a tick writes a new list there, homeWidgetsChanged updates the
 * ticks, and the cards catch up when editing ends. toggleEditing() flips the mode and sends a
 * spring to 0 or 1, and applyEditAmount() turns its value into opacities. Geometry is set by hand,
 * so a change of cards, button label or size must be followed by place().
 */
#include "Quorvel/Tools/Home/HomeTool.h"
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Design/Motion/GrabbedTransition.h"
#include "Quorvel/Design/Widgets/CardBackground.h"
#include "Quorvel/Design/Widgets/Retire.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/LaidOutText.h"
#include "Quorvel/Shell/ToolApi/ToolModule.h"
#include "Quorvel/Shell/NotchState.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Foundation/UserCalendar.h"
#include "QuorvelKit/Home/HomeGrid.h"
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <array>
#include <cmath>

namespace Quorvel {

using QuorvelKit::HomeGrid;
using QuorvelKit::HomeWidget;
using QuorvelKit::ToolID;

// MARK: HomeWidgetView

namespace {
// The registry may supply a name for the card, but HomeGrid has the last word on the text. The
// std::string step is there because HomeGrid does not take Qt strings; no text from it means
// nullopt.
std::optional<QString> trailingFor(const ToolRegistry& tools, HomeWidget widget) {
    std::optional<std::string> place;
    if (auto name = tools.homeCardTrailing(widget)) place = name->toStdString();
    if (auto text = HomeGrid::trailing(widget, place)) return QString::fromStdString(*text);
    return std::nullopt;
}
} // namespace

// The trailing text and the inner card are both made while the base class is being constructed,
// from the arguments alone, since widget_ and index_ are not set yet at that point.
HomeWidgetView::HomeWidgetView(const ToolRegistry& tools, HomeWidget widget, int index,
                               std::function<void()> open, QWidget* parent)
    : WidgetCard(QuorvelKit::tool(widget), QString::fromUtf8(HomeGrid::title(widget)),
                 trailingFor(tools, widget), std::move(open), tools.makeHomeCard(widget, nullptr), parent),
      widget_(widget), index_(index) {
    setObjectName(QStringLiteral("HomeCard%1").arg(index));
    setAccessibleName(QString::fromUtf8(HomeGrid::title(widget)));
    setAppearIndex(index);
}

// MARK: HomeEditButton

namespace {
QFont editFont() {
    return Fonts::system(10, Fonts::Weight::semibold);
}
constexpr double kEditGlyph = 9;
} // namespace

HomeEditButton::HomeEditButton(std::function<void()> action, QWidget* parent) : Component(parent) {
    setObjectName(QStringLiteral("HomeEdit"));
    setAction(std::move(action));
    setPressStyle(PressStyle::pressable());
    setAccessibleName(text());
}

// "Done" and "Edit widgets" differ in width, so the size hint changes with the mode. No layout
// manages the button: HomeTool calls this first and place() afterwards, which reads the new hint.
void HomeEditButton::setEditing(bool editing) {
    editing_ = editing;
    setAccessibleName(text());
    updateGeometry();
    update();
}

QString HomeEditButton::text() const {
    return editing_ ? QStringLiteral("Done") : QStringLiteral("Edit widgets");
}

QSize HomeEditButton::sizeHint() const {
    // The sum mirrors paint(): 8 of padding, a glyph box of 9 * 1.3 = 11.7, a gap of 4, the text
    // and 8 more. A text 60 wide gives 91.7, rounded up to 92 so that the label is not cut short.
    // Change both places together.
    const QFontMetricsF m(editFont());
    // Asked for on every paint of Home (its date line is placed by it).
    const double w = 8 + kEditGlyph * 1.3 + 4 + LaidOutText::advance(editFont(), text()) + 8;
    return {int(std::ceil(w)), int(std::ceil(m.height() + 8))};
}

void HomeEditButton::paint(QPainter& p) {
    const QRectF r(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(capsule, editing_ ? QColor(Qt::white) : Theme::white(0.08));
    const QColor label = editing_ ? QColor(Qt::black) : Theme::white(0.6);
    // The glyph box runs from 8 to 19.7, so the label starts at 23.7. The label's rectangle
    // reaches to the right edge; the closing 8 of padding comes from the width sizeHint() asked
    // for.
    const QRectF glyph(8, 0, kEditGlyph * 1.3, r.height());
    Icons::draw(p, editing_ ? Symbol("checkmark") : Symbol("slider.horizontal.3"), glyph, kEditGlyph, label);
    p.setFont(editFont());
    p.setPen(label);
    LaidOutText::draw(p, QRectF(glyph.right() + 4, 0, r.width() - glyph.right() - 4, r.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, text());
}

// MARK: WidgetPickerRow

namespace {
QFont rowFont() {
    return Fonts::system(12, Fonts::Weight::semibold);
}
constexpr double kRowPadding = 10;
constexpr double kRowGlyph = 12;
} // namespace

WidgetPickerRow::WidgetPickerRow(HomeWidget widget, bool on, std::function<void()> toggle, QWidget* parent)
    : Component(parent), widget_(widget), on_(on) {
    setObjectName(QStringLiteral("PickerRow-") + QString::fromUtf8(QuorvelKit::raw(widget)));
    setAction(std::move(toggle));
    setPressStyle(PressStyle::pressable());
    setAccessibleName(QString::fromUtf8(HomeGrid::title(widget)));
    setAccessibleDescription(on ? QStringLiteral("chosen") : QString());
}

void WidgetPickerRow::setOn(bool on) {
    // refresh() calls this for every row on each change of the list, so rows whose tick stays the
    // same leave here without a repaint.
    if (on == on_) return;
    on_ = on;
    setAccessibleDescription(on ? QStringLiteral("chosen") : QString());
    update();
}

// WidgetPicker::place() takes only the height from this hint; the real width is that of the
// column.
QSize WidgetPickerRow::sizeHint() const {
    return {int(WidgetPicker::kMinColumnWidth),
            int(std::ceil(QFontMetricsF(rowFont()).height() + 2 * kRowPadding))};
}

void WidgetPickerRow::paint(QPainter& p) {
    const QRectF r(rect());
    const ToolID tool = QuorvelKit::tool(widget_);
    const QColor accent = Theme::accent(tool);
    CardBackground::paint(p, r, on_ ? std::optional<QColor>(accent) : std::nullopt, 0);
    const QRectF inner = r.adjusted(kRowPadding, kRowPadding, -kRowPadding, -kRowPadding);
    const double glyphWidth = kRowGlyph * 1.4;
    Icons::draw(p, Symbol::namedOrFallback(QuorvelKit::symbol(tool)),
                QRectF(inner.left(), inner.top(), glyphWidth, inner.height()), kRowGlyph, accent);
    const QRectF mark(inner.right() - glyphWidth, inner.top(), glyphWidth, inner.height());
    Icons::draw(p, on_ ? Symbol("checkmark.circle.fill") : Symbol("circle"), mark, kRowGlyph,
                on_ ? accent : Theme::white(0.36));
    p.setFont(rowFont());
    p.setPen(Palette::text());
    // The name gets what is left between glyph and tick, with 8 free on either side. In a row 120
    // wide the glyph ends at 26.8 and the tick starts at 93.2, which leaves 34.8 to 85.2, or 50.4,
    // so longer titles are elided.
    const QRectF name(inner.left() + glyphWidth + 8, inner.top(),
                      mark.left() - 8 - (inner.left() + glyphWidth + 8), inner.height());
    p.drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(rowFont()).elidedText(QString::fromUtf8(HomeGrid::title(widget_)),
                                                   Qt::ElideRight, name.width()));
}

// MARK: WidgetPicker

WidgetPicker::WidgetPicker(AppSettings& settings, QWidget* parent)
    : QScrollArea(parent), settings_(settings) {
    setObjectName(QStringLiteral("WidgetPicker"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    // A thin, quiet bar on the panel's black, shown only when the list
    // does not fit.
    setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; }"
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(255,255,255,60); border-radius: 3px; min-height: "
        "24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    // The body starts with no size and gets its real one from place(), as the scroll area is told
    // not to resize it. It is the parent of the rows and the caption, and setWidget() below hands
    // it to the scroll area, which then owns it.
    body_ = new QWidget;
    body_->resize(0, 0);
    // One row is made for each known widget, chosen or not, and the set stays fixed from here on.
    // place() relies on there being at least one, because it reads the height from the first.
    for (HomeWidget widget : QuorvelKit::kHomeWidgets) {
        rows_.push_back(new WidgetPickerRow(
            widget, HomeGrid::isChosen(settings_.homeWidgets(), widget), [this, widget] { toggle(widget); },
            body_));
    }
    caption_ = new QLabel(body_);
    caption_->setObjectName(QStringLiteral("PickerCaption"));
    caption_->setFont(Fonts::system(11));
    caption_->setWordWrap(true);
    QPalette palette = caption_->palette();
    palette.setColor(QPalette::WindowText, Theme::white(0.36));
    caption_->setPalette(palette);
    setWidget(body_);
    body_->setAutoFillBackground(false); // setWidget() switched it on
    connect(&settings_, &AppSettings::homeWidgetsChanged, this, &WidgetPicker::refresh);
    refresh();
}

int WidgetPicker::columnsFor(double width) {
    // n columns need n * 120 + (n - 1) * 8, hence the extra gap added to both sides of the
    // division. A width of 376 gives 384 / 128 = 3 columns, 375 gives 2, and anything under 120
    // still gives 1.
    return std::max(1, int(std::floor((width + kSpacing) / (kMinColumnWidth + kSpacing))));
}

QString WidgetPicker::caption() const {
    return caption_->text();
}

// Only the settings are written here. The ticks and the caption follow through homeWidgetsChanged
// and refresh(), so they also follow changes made elsewhere.
void WidgetPicker::toggle(HomeWidget widget) {
    settings_.setHomeWidgets(HomeGrid::toggled(settings_.homeWidgets(), widget));
}

void WidgetPicker::refresh() {
    for (WidgetPickerRow* row : rows_)
        row->setOn(HomeGrid::isChosen(settings_.homeWidgets(), row->widget()));
    caption_->setText(QString::fromStdString(HomeGrid::caption(settings_.homeWidgets().size())));
    caption_->setAccessibleName(caption_->text());
}

void WidgetPicker::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    place();
}

void WidgetPicker::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    place();
}

// Fills the rows from left to right and then down, with the caption under them. At width 376 there
// are 3 columns of (376 - 16) / 3 = 120, and item 4 lands in column 1 of row 1.
void WidgetPicker::place() {
    const double width = viewport()->width();
    const int columns = columnsFor(width);
    const double columnWidth = (width - kSpacing * (columns - 1)) / columns;
    const double rowHeight = rows_.front()->sizeHint().height();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const double x = double(i % size_t(columns)) * (columnWidth + kSpacing);
        const double y = double(i / size_t(columns)) * (rowHeight + kSpacing);
        rows_[i]->setGeometry(QRectF(x, y, columnWidth, rowHeight).toRect());
    }
    // Rounds up so that a part-filled last row counts: 10 rows in 3 columns make (10 + 2) / 3 = 4
    // lines. The gap after the last line is taken off again and replaced by 6 above the caption.
    const int rowsCount = int((rows_.size() + size_t(columns) - 1) / size_t(columns));
    const double captionTop = rowsCount * (rowHeight + kSpacing) - kSpacing + 6;
    const int captionHeight = caption_->heightForWidth(int(width));
    caption_->setGeometry(0, int(captionTop), int(width), std::max(captionHeight, 16));
    body_->resize(int(width), int(captionTop) + std::max(captionHeight, 16));
    // Let the scroll area show or hide its bar for the new height now; if
    // that changes the room, lay the rows out once more for it.
    QEvent request(QEvent::LayoutRequest);
    QScrollArea::event(&request);
    // A bar 6 wide can change the column count: 376 fits 3 columns, but 370 fits only 2, which
    // makes the list taller. The recursion ends with the first pass that leaves the viewport's
    // width as it found it.
    if (viewport()->width() != int(width)) place();
}

// MARK: HomeTool

HomeTool::HomeTool(AppSettings& settings, const ToolRegistry& tools, ShowTool showTool, QWidget* parent)
    : QWidget(parent), settings_(settings), tools_(tools), showTool_(std::move(showTool)), watch_(tools) {
    setObjectName(QStringLiteral("HomeTool"));
    date_ = QString::fromStdString(userCalendar().format(Clock::shared().now(), "EEEEMMMMd"));
    edit_ = new HomeEditButton([this] { toggleEditing(); }, this);
    grid_ = new QWidget(this);
    grid_->setObjectName(QStringLiteral("HomeGrid"));
    // The button and the grid must exist by now: the cards become children of grid_, and
    // rebuildCards() ends in place(), which uses both.
    rebuildCards();
    connect(&settings_, &AppSettings::homeWidgetsChanged, this, [this] {
        // Picks are stored at once; the grid shows them after "Done".
        if (!editing_) rebuildCards();
    });
    // Steps and settling share one function, which tells them apart by isAnimating(). The settled
    // call matters because that is when the unused side gets hidden.
    editAmount_.setOnChange([this] { applyEditAmount(); });
    editAmount_.setOnSettled([this] { applyEditAmount(); });
}

HomeTool::~HomeTool() = default;

QString HomeTool::dateText() const {
    return date_;
}

void HomeTool::toggleEditing() {
    // Flipped before anything else, since applyEditAmount() and the homeWidgetsChanged handler
    // both read it.
    editing_ = !editing_;
    edit_->setEditing(editing_);
    if (editing_) {
        // The picker is built on the first edit and kept, so picker_ is null until then and other
        // methods test for it. Its opacity goes to 0 before show() so that it does not appear at
        // full strength for a frame.
        if (!picker_) picker_ = new WidgetPicker(settings_, this);
        fade(picker_, 0);
        picker_->show();
    } else {
        rebuildCards(); // what was picked meanwhile
        // Starts from the spring's present value, not from 0, so turning back midway does not
        // jump: at 0.4 the grid goes on from 0.6.
        fade(grid_, 1 - std::clamp(editAmount_.value(), 0.0, 1.0));
        grid_->show();
    }
    editAmount_.setTarget(editing_ ? 1 : 0, Motion::kAppear);
    place();
}

void HomeTool::applyEditAmount() {
    // The spring may overshoot its target, and an opacity must stay within 0 and 1. At 0.25 the
    // grid is drawn at 0.75 and the picker at 0.25.
    const double t = std::clamp(editAmount_.value(), 0.0, 1.0);
    const bool settled = !editAmount_.isAnimating();
    // Once settled, both views go back to full opacity and visibility alone decides which one is
    // seen, so neither is left with a half-done fade.
    fade(grid_, settled ? 1 : 1 - t);
    if (picker_) fade(picker_, settled ? 1 : t);
    if (settled) {
        // Whatever is out of sight is gone: the cards leave with the grid.
        grid_->setVisible(!editing_);
        if (picker_) picker_->setVisible(editing_);
    }
}

void HomeTool::fade(QWidget* view, double opacity) {
    // The grid's cards and the picker's rows move with transitions of
    // their own (entrances, hover, press); a transition of the same kind
    // draws theirs into its picture. Another kind of effect on the grid
    // would make each of them open a second painter on the window.
    const GrabbedTransition::Frame frame{opacity, {}, 1};
    // A frame at rest needs no transition, so one is only looked up, and there may be none.
    GrabbedTransition* t = frame.atRest() ? GrabbedTransition::find(view) : GrabbedTransition::of(view);
    if (t) t->setFrame(this, frame);
}

QRectF HomeTool::gridRect() const {
    const double top = edit_->sizeHint().height() + kHeaderSpacing;
    // The height stops at 0 when the tool is shorter than its header. With a button 20 high and a
    // tool 200 high, the grid starts at 28 and is 172 high.
    return {0, top, double(width()), std::max(0.0, height() - top)};
}

void HomeTool::rebuildCards() {
    const auto& chosen = settings_.homeWidgets();
    // Cells are known by their place in the list: a card stays put while
    // its place and widget do.
    std::vector<HomeWidgetView*> next;
    // With cards A, B, C and a new list A, C, card A is kept, place 1 gets a new card for C
    // because B stood there, and the old B and C are retired.
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        HomeWidgetView* card = nullptr;
        if (i < cards_.size() && cards_[i] && cards_[i]->widget() == chosen[i]) {
            card = cards_[i];
            // Clearing the slot marks the card as taken over, so the loop below does not retire
            // it. That loop therefore passes null for each kept card, which retire() has to
            // accept.
            cards_[i] = nullptr;
        } else {
            // Copied so that the tap handler holds its own value and does not depend on the
            // settings list, which may change while the card lives.
            const HomeWidget widget = chosen[i];
            card = new HomeWidgetView(
                tools_, widget, int(i),
                [this, widget] {
                    if (showTool_) showTool_(HomeGrid::opens(widget));
                },
                grid_);
            // Qt keeps a child added to an already visible parent hidden until it is shown.
            card->show();
        }
        next.push_back(card);
    }
    // A card's own tap may have led here.
    for (HomeWidgetView* old : cards_)
        retire(old);
    cards_ = std::move(next);
    place();
}

void HomeTool::place() {
    const QSize edit = edit_->sizeHint();
    edit_->setGeometry(width() - edit.width(), 0, edit.width(), edit.height());
    const QRectF area = gridRect();
    grid_->setGeometry(area.toRect());
    if (picker_) picker_->setGeometry(area.toRect());
    // The frames are relative to grid_, so only the area's size is passed and not its top. There
    // must be one for each card, as the loop indexes them side by side.
    const auto frames = HomeGrid::frames(cards_.size(), {area.width(), area.height()});
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        const auto& f = frames[i];
        cards_[i]->setGeometry(QRectF(f.x, f.y, f.width, f.height).toRect());
    }
}

void HomeTool::showEvent(QShowEvent*) {
    // Hands over the list as it stands when Home comes into view; hideEvent() makes the matching
    // disappear().
    watch_.appear(settings_.homeWidgets());
}

void HomeTool::hideEvent(QHideEvent*) {
    watch_.disappear();
}

void HomeTool::resizeEvent(QResizeEvent*) {
    place();
}

void HomeTool::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(Fonts::system(11, Fonts::Weight::medium));
    p.setPen(Theme::white(0.6));
    // The date gets the room left of the button, less 8, so place() must have positioned the
    // button first. Sharing the button's height keeps the two centred on one line.
    const QRectF header(0, 0, edit_->x() - 8, edit_->sizeHint().height());
    LaidOutText::draw(p, header, Qt::AlignLeft | Qt::AlignVCenter, date_);
}

} // namespace Quorvel
