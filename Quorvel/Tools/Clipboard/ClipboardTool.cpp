/*
 * Draws the history as a searchable list and turns clicks and keys on its rows into store calls.
 * Everything visible is rebuilt by refresh(), which runs on the store's itemsChanged() and after a
 * change of query or kind: it asks the store for matching positions, picks the list or an empty
 * state, and reuses rows by entry id. Rows keep a shortened copy of their entry and report back
 * through callbacks holding just the id. Two timers run beside this, one ending the "Copied" mark
 * and one renewing the ages while the tool is visible.
 */
#include "Quorvel/Tools/Clipboard/ClipboardTool.h"
#include "Quorvel/Design/Widgets/FocusVisible.h"
#include "Quorvel/Foundation/QtText.h"
#include "QuorvelKit/Clipboard/ClipRelativeTime.h"
#include "QuorvelKit/Clipboard/ClipboardHistory.h"
#include "QuorvelKit/Base/WebAddress.h"
#include "QuorvelKit/Base/UnicodeText.h"
#include "Quorvel/Design/Tokens/FileIcon.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/LaidOutText.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/QuietScroll.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/CardBackground.h"
#include "Quorvel/Design/Widgets/EmptyState.h"
#include "Quorvel/Design/Widgets/Fields.h"
#include "Quorvel/Foundation/ArmedAction.h"
#include "Quorvel/Tools/Clipboard/ClipboardStore.h"

#include <QKeyEvent>
#include <QPainter>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QPointer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace Quorvel {

using namespace QuorvelKit;

namespace {

constexpr double kRowRadius = 11;

// What a row keeps of its entry: all but the bulk of a long text, which the
// store holds. A row reads only the start of the text (a link's host, a
// file's first path); copying whole copies of 128 KB into every row on
// every switch cost more than drawing them. A text's row reads nothing of
// it after its title is made (from the whole entry), and keeps the start
// of it only: 200 rows holding 16 KB each took 3 MB of fresh memory on the
// first switch, and the pages faulted in cost more than the rows' work.
constexpr std::size_t kRowTextBytes = 16 * 1024;
constexpr std::size_t kRowTextBytesOfText = 2 * 1024;

// What the rows of a long history measure and cut of their titles, kept
// for the process: every switch to the tool makes its rows anew and draws
// each on every frame of its entrance, and a title of 300 characters is
// shaped about ten times to find where its first line breaks. Kept per
// title, font and width, in a bounded table emptied whole when full.
class TitleMeasures {
public:
    static TitleMeasures& shared() {
        static TitleMeasures measures; // main thread only
        return measures;
    }
    // Whether `title` is wider than `width` in `font`, as
    // QFontMetricsF::horizontalAdvance measures it.
    bool wider(const QFont& font, const QString& title, double width) {
        Cut& cut = find(font, title, width, 0, Qt::ElideNone);
        if (!cut.made) {
            cut.made = true;
            cut.wider = measureWider(QFontMetricsF(font), title, width);
        }
        return cut.wider;
    }
    // The title as a row draws it in `lines` lines (1 or 2) of `width`:
    // two lines at most, the second cut at its end; one line elided with
    // `mode`.
    std::pair<QString, QString> lines(const QFont& font, const QString& title, double width, int lines,
                                      Qt::TextElideMode mode) {
        Cut& cut = find(font, title, width, lines, mode);
        if (!cut.made) {
            cut.made = true;
            const QFontMetricsF tm(font);
            if (lines == 2) {
                // The first line is the longest prefix that fits, found by
                // halving: the widths of prefixes only grow.
                qsizetype fits = 0, over = title.size() + 1;
                // The prefix of length fits is known to fit and that of length over is known or
                // taken not to. For 10 characters of which 6 fit, the tries are 5, 8, 6 and 7,
                // ending with fits at 6.
                while (over - fits > 1) {
                    const qsizetype mid = (fits + over) / 2;
                    if (tm.horizontalAdvance(title.left(mid)) <= width)
                        fits = mid;
                    else
                        over = mid;
                }
                qsizetype at = fits;
                // The search starts at the first character that did not fit, so a word ending
                // exactly at the edge stays whole: with "hello world" and 5 fitting, the lines are
                // "hello" and "world". Without a usable space the word itself is cut. If the whole
                // title fits, nothing moves and the second line is empty.
                const qsizetype space = title.lastIndexOf(QLatin1Char(' '), at);
                if (space > 0 && at < title.size()) at = space + 1;
                cut.first = title.left(at).trimmed();
                cut.second = tm.elidedText(title.mid(at), Qt::ElideRight, width);
            } else {
                cut.first = tm.elidedText(title, mode, width);
            }
        }
        return {cut.first, cut.second};
    }

private:
    // One kept answer. Which results count depends on lines: 0 fills wider, 1 fills first, and 2
    // fills first and second. Until made is set they are blank.
    struct Cut {
        QFont font;
        double width = 0;
        int lines = 0; // 0: the width test
        Qt::TextElideMode mode = Qt::ElideNone;
        bool made = false;
        bool wider = false;
        QString first, second;
    };
    // Finds the answer slot for these exact inputs or adds a blank one for the caller to fill. The
    // reference is good until the next call, which may grow the list or empty the table.
    Cut& find(const QFont& font, const QString& title, double width, int lines, Qt::TextElideMode mode) {
        auto it = cuts_.find(title);
        if (it != cuts_.end())
            for (Cut& c : *it)
                if (c.width == width && c.lines == lines && c.mode == mode && c.font == font) return c;
        // The count is of slots, not titles: a title tested for width and then drawn at two widths
        // takes three. Emptying has to come before the lookup below, or the new slot would go with
        // the rest.
        if (count_ >= kMaxKept) {
            cuts_.clear();
            count_ = 0;
        }
        ++count_;
        std::vector<Cut>& list = cuts_[title];
        Cut& cut = list.emplace_back();
        cut.font = font;
        cut.width = width;
        cut.lines = lines;
        cut.mode = mode;
        return cut;
    }
    // Titles are most often far wider than a row: the width of a prefix
    // that is well past `width` settles it without shaping the rest. The
    // prefix never ends inside a surrogate pair, and the slack covers what
    // the rest could take back at the cut (kerning, a ligature, a joining
    // form).
    static bool measureWider(const QFontMetricsF& tm, const QString& title, double width) {
        // A title of 300 characters is tried at 64, 128 and 256 before it is measured whole. At 7
        // per character and a width of 380, the first try gives 448, past 388, and settles it.
        // Titles of up to 64 characters go straight to the full measure.
        constexpr double kSlack = 8;
        for (qsizetype prefix = 64; prefix < title.size(); prefix *= 2) {
            const qsizetype cut = title.at(prefix - 1).isHighSurrogate() ? prefix - 1 : prefix;
            if (tm.horizontalAdvance(title.left(cut)) > width + kSlack) return true;
        }
        return tm.horizontalAdvance(title) > width;
    }
    static constexpr int kMaxKept = 2048;
    QHash<QString, std::vector<Cut>> cuts_;
    int count_ = 0;
};

// The signature is not carried over, so such a copy is fit to be compared with another row copy,
// as setEntry() does, and not with the store's entry.
ClipEntry rowCopy(const ClipEntry& entry) {
    ClipEntry kept;
    kept.id = entry.id;
    kept.kind = entry.kind;
    kept.text = std::string(UnicodeText::prefixBytes(
        entry.text, entry.kind == ClipKind::text ? kRowTextBytesOfText : kRowTextBytes));
    kept.date = entry.date;
    kept.app = entry.app;
    return kept;
}

} // namespace

// ClipRow

ClipRow::ClipRow(QColor accent, std::function<void(Qt::KeyboardModifiers)> onClick,
                 std::function<void()> onRemove, QWidget* parent)
    : Component(parent), accent_(accent), onClick_(std::move(onClick)), onRemove_(onRemove) {
    setPressStyle(PressStyle::none());
    setCursor(Qt::PointingHandCursor);
    // Alt-click removes too, but window managers commonly take Alt with the
    // pointer for moving windows, so the tooltip offers what always arrives.
    setToolTip(QStringLiteral("Click to copy \u00B7 Middle-click or Delete to remove"));
    setKeyboardReachable(kRowRadius);
    // The initialiser list has already copied the callback into onRemove_, so the button can take
    // the original.
    trash_ = new IconButton("trash", 9, Palette::down(), QStringLiteral("Remove"), std::move(onRemove), this);
    trash_->setAccessibleName(QStringLiteral("Remove"));
    trash_->hide();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Called on every refresh, for reused rows as well, so it repaints only if something shown has
// changed. Thumbnails are compared by cache key, which copies of one image share, not by their
// pixels.
void ClipRow::setEntry(const ClipEntry& entry, const QImage& thumbnail, bool copied) {
    ClipEntry kept = rowCopy(entry);
    const bool changed =
        !(kept == entry_) || copied != copied_ || thumbnail.cacheKey() != thumbnail_.cacheKey();
    // The title comes from the whole entry, not the shortened copy, and is made again only when
    // the entry differs or there is none yet.
    if (!(kept == entry_) || title_.isEmpty())
        title_ = QString::fromStdString(ClipboardHistory::rowTitle(entry));
    entry_ = std::move(kept);
    thumbnail_ = thumbnail;
    copied_ = copied;
    setAccessibleName(title_);
    detail_ = detail();
    setAccessibleDescription(detail_);
    // Measured against a fixed 380 instead of the row's own width, so resizing the tool does not
    // change a row's height. Kinds other than text stay at one line.
    const bool twoLines = entry_.kind == ClipKind::text &&
                          TitleMeasures::shared().wider(Fonts::system(12.5, Fonts::Weight::medium), title_, 380);
    setFixedHeight(twoLines ? 64 : int(kHeight));
    if (copied_) trash_->hide();
    if (changed) update();
}

// Renews the age alone. Many rows read the same as before when the timer fires, and those are not
// repainted.
void ClipRow::retime() {
    const QString d = detail();
    if (d == detail_) return;
    detail_ = d;
    setAccessibleDescription(d);
    update();
}

QString ClipRow::title() const {
    return title_;
}

// Up to three parts: a link's host, the program's name and the age. A link that does not parse or
// has no host, or an entry without a program, just leaves its part out.
QString ClipRow::detail() const {
    QStringList parts;
    if (entry_.kind == ClipKind::link) {
        const auto url = WebAddress::parse(UnicodeText::trimmed(entry_.text));
        if (url && url->host && !url->host->empty()) parts << QString::fromStdString(*url->host);
    }
    if (entry_.app) parts << QString::fromStdString(*entry_.app);
    parts << QString::fromStdString(ClipRelativeTime::text(entry_.date, Clock::shared().now()));
    return parts.join(QStringLiteral(" \u00B7 "));
}

QSize ClipRow::sizeHint() const {
    return QSize(400, height() > 0 ? height() : int(kHeight));
}

void ClipRow::resizeEvent(QResizeEvent* e) {
    Component::resizeEvent(e);
    placeTrash();
}

// The button is in no layout, so it is placed by hand: 8 from the right edge and centred in
// height. In a row 400 wide, a button of 20 starts at 372.
void ClipRow::placeTrash() {
    const QSize s = trash_->sizeHint();
    trash_->setGeometry(width() - 8 - s.width(), (height() - s.height()) / 2, s.width(), s.height());
}

void ClipRow::enterEvent(QEnterEvent* e) {
    Component::enterEvent(e);
    // A row marked as copied draws its "Copied" capsule where the button would be.
    if (!copied_) {
        placeTrash();
        trash_->show();
    }
}

void ClipRow::leaveEvent(QEvent* e) {
    Component::leaveEvent(e);
    trash_->hide();
}

void ClipRow::mousePressEvent(QMouseEvent* e) {
    // The middle button's press is the row's, so its release comes here.
    if (e->button() == Qt::MiddleButton) {
        e->accept();
        return;
    }
    Component::mousePressEvent(e);
}

void ClipRow::mouseReleaseEvent(QMouseEvent* e) {
    Component::mouseReleaseEvent(e);
    // Letting go outside the row gives the click up.
    if (!rect().contains(e->position().toPoint())) return;
    if (e->button() == Qt::MiddleButton) {
        if (onRemove_) onRemove_();
    } else if (e->button() == Qt::LeftButton && onClick_) {
        onClick_(e->modifiers());
    }
}


void ClipRow::keyPressEvent(QKeyEvent* e) {
    const bool press = e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    const bool remove = e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace;
    // Keys from the number pad carry KeypadModifier, so it is let through; with any other modifier
    // the key goes to the base class.
    if ((press || remove) && !(e->modifiers() & ~Qt::KeypadModifier)) {
        e->accept();
        // Repeats are swallowed after being accepted. Removing a row moves the focus to the next
        // one, so a held Delete would otherwise run down the list.
        if (e->isAutoRepeat() || FocusVisible::revealInstead(this)) return;
        if (press && onClick_) onClick_(Qt::NoModifier);
        if (remove && onRemove_) onRemove_();
        return;
    }
    Component::keyPressEvent(e);
}

// Paints from left to right in effect: the badge fixes the left edge of the texts, and the
// trailing mark moves their right edge in before the titles are cut to what remains.
void ClipRow::paint(QPainter& p) {
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    CardBackground::paint(p, r, copied_ ? std::optional<QColor>(accent_) : std::nullopt, hoverAmount());
    if (copied_) {
        QPainterPath path;
        path.addRoundedRect(r, kRowRadius, kRowRadius);
        p.fillPath(path, Theme::withOpacity(accent_, 0.16));
        p.setPen(QPen(Theme::withOpacity(accent_, 0.7), 1));
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), kRowRadius, kRowRadius);
    }

    // Badge.
    const double badgeW = (!copied_ && entry_.kind == ClipKind::image && !thumbnail_.isNull()) ? 44 : 32;
    const QRectF badge(8, (height() - 32) / 2.0, badgeW, 32);
    if (copied_) {
        QPainterPath tile;
        tile.addRoundedRect(badge, 0.28 * 32, 0.28 * 32);
        p.fillPath(tile, accent_);
        Icons::draw(p, "checkmark", badge, 0.42 * 32, QColor(0, 0, 0, 217));
    } else if (entry_.kind == ClipKind::image && !thumbnail_.isNull()) {
        QPainterPath clip;
        clip.addRoundedRect(badge, 8, 8);
        // The clip is for the picture alone and must be undone before the border and the texts are
        // drawn.
        p.save();
        p.setClipPath(clip);
        // The thumbnail covers the badge and the overhang is clipped: 128 by 72 in a badge of 44
        // by 32 is drawn about 57 by 32, losing some 6 on each side.
        const QSizeF fill = QSizeF(thumbnail_.size()).scaled(badge.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(badge.center().x() - fill.width() / 2, badge.center().y() - fill.height() / 2,
                            fill.width(), fill.height());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, thumbnail_);
        p.restore();
        p.setPen(QPen(Theme::white(0.12), 1));
        p.drawRoundedRect(badge.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    } else if (entry_.kind == ClipKind::file && !entry_.filePaths().empty()) {
        const QIcon icon = fileIcon(QString::fromStdString(entry_.filePaths().front()));
        icon.paint(&p, QRectF(badge.x() + 1, badge.y() + 1, 30, 30).toRect());
    } else {
        QPainterPath tile;
        tile.addRoundedRect(badge, 0.28 * 32, 0.28 * 32);
        p.fillPath(tile, Theme::withOpacity(accent_, 0.14));
        p.setPen(QPen(Theme::withOpacity(accent_, 0.22), 1));
        p.drawRoundedRect(badge.adjusted(0.5, 0.5, -0.5, -0.5), 0.28 * 32, 0.28 * 32);
        Icons::draw(p, Symbol::namedOrFallback(symbol(entry_.kind)), badge, 0.42 * 32, accent_);
    }

    // Trailing mark.
    double right = width() - 8;
    if (copied_) {
        const QFont f = Fonts::system(10.5, Fonts::Weight::bold);
        const QString copiedText = QStringLiteral("Copied");
        const double w = QFontMetricsF(f).horizontalAdvance(copiedText) + 16;
        const double h = QFontMetricsF(f).height() + 6;
        const QRectF capsule(right - w, (height() - h) / 2, w, h);
        QPainterPath path;
        path.addRoundedRect(capsule, h / 2, h / 2);
        p.fillPath(path, accent_);
        p.setFont(f);
        p.setPen(QColor(0, 0, 0, 217));
        p.drawText(capsule, Qt::AlignCenter, copiedText);
        right = capsule.left() - 4;
    } else if (isHovered()) {
        // Keeps the texts clear of the button, which stands at the same margin of 8, with a gap of
        // 4.
        right -= trash_->width() + 4;
    }

    // Texts.
    const double left = badge.right() + 10;
    // A very narrow row would give a negative width, so at least 10 is kept for the cut.
    const double textW = std::max(10.0, right - left);
    const QFont titleFont = Fonts::system(12.5, Fonts::Weight::medium);
    const QFont detailFont = Fonts::system(10.5);
    const QFontMetricsF tm(titleFont), dm(detailFont);
    // The line count is read from the height setEntry() fixed, not measured again, so the text and
    // the row's height cannot disagree.
    const int lines = height() > kHeight ? 2 : 1;
    // Title and detail are centred as one block. With title lines of 16 and a detail line of 13,
    // two lines make 47, and in a height of 64 they start at 8.5.
    const double blockH = tm.height() * lines + 2 + dm.height();
    double y = (height() - blockH) / 2;
    p.setFont(titleFont);
    p.setPen(Palette::text());
    // Drawn from kept layouts, as drawText would draw them.
    const auto mode = entry_.kind == ClipKind::link ? Qt::ElideMiddle : Qt::ElideRight;
    const auto [first, second] = TitleMeasures::shared().lines(titleFont, title_, textW, lines, mode);
    LaidOutText::draw(p, QRectF(left, y, textW, tm.height()), Qt::AlignLeft | Qt::AlignVCenter, first);
    if (lines == 2)
        LaidOutText::draw(p, QRectF(left, y + tm.height(), textW, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          second);
    y += tm.height() * lines + 2;
    p.setFont(detailFont);
    p.setPen(Palette::tertiary());
    LaidOutText::draw(p, QRectF(left, y, textW, dm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      LaidOutText::elided(p, detail_, Qt::ElideRight, textW));
}

// ClipboardTool

ClipboardTool::ClipboardTool(ClipboardStore& store, QWidget* parent)
    : QWidget(parent), store_(store), accent_(Theme::accent(ToolID::clipboard)), arm_(new ArmedAction(this)) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);

    header_ = new QWidget(this);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Needs the header's layout to exist. The picker goes in at position 0, and what is added
    // below lines up after it.
    rebuildChips();
    row->addSpacing(6);
    row->addStretch(1);
    search_ = new SearchField(
        QStringLiteral("Search clipboard"), QString(), accent_, "magnifyingglass",
        [this](const QString& text) { setQuery(text); }, {}, header_);
    search_->setMinimumWidth(120);
    search_->setMaximumWidth(200);
    search_->setAccessibleName(QStringLiteral("Search clipboard"));
    row->addWidget(search_, 1);
    // Clearing takes two steps: this button only arms the action, and armedChanged() then swaps it
    // for the "Clear all?" chip, whose click confirms and empties the store.
    trash_ = new IconButton(
        "trash", 10, Palette::secondary(), QStringLiteral("Clear history"), [this] { arm_->toggle(); },
        header_);
    trash_->setAccessibleName(QStringLiteral("Clear history"));
    row->addWidget(trash_);
    clearAll_ = new ChipButton(
        QStringLiteral("Clear all?"), Symbol("trash"), true, Palette::down(),
        [this] { arm_->confirm([this] { store_.clear(); }); }, header_);
    clearAll_->setAccessibleName(QStringLiteral("Clear all?"));
    row->addWidget(clearAll_);
    column_->addWidget(header_);
    connect(arm_, &ArmedAction::armedChanged, this, [this] { updateClearControl(); });

    scroll_ = makeQuietScroll(this);
    list_ = addScrollColumn(scroll_, 5, &listHost_);
    // The stretch stays last and holds the rows at the top; refresh() inserts them ahead of it.
    list_->addStretch(1);
    column_->addWidget(scroll_, 1);

    connect(&store_, &ClipboardStore::itemsChanged, this, [this] { refresh(); });
    // Fills the tool from what the store already has and sets which of the two clear controls is
    // visible.
    refresh();
}

ClipboardTool::~ClipboardTool() {
    if (copiedWork_) copiedWork_->cancel();
    if (retimeWork_) retimeWork_->cancel();
}

// start() does nothing if the launch step has run it already. The ages are renewed because their
// timer is stopped while the tool is hidden.
void ClipboardTool::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    store_.start();
    retime();
}

void ClipboardTool::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    if (retimeWork_) retimeWork_->cancel();
    retimeWork_.reset();
}

void ClipboardTool::retime() {
    for (ClipRow* row : order_)
        row->retime();
    scheduleRetime();
}

// One timer serves all rows and is set for the first age to change: with rows due in 40 and 900
// seconds it fires after 40, and retime() then sets the next. A day is the longest wait. Nothing
// is set while hidden or without rows; showEvent() starts it again.
void ClipboardTool::scheduleRetime() {
    if (retimeWork_) retimeWork_->cancel();
    retimeWork_.reset();
    if (!isVisible() || order_.empty()) return;
    const Date now = Clock::shared().now();
    double soonest = 86400;
    for (const ClipRow* row : order_)
        soonest = std::min(soonest, ClipRelativeTime::untilChange(row->entry().date, now));
    QPointer<ClipboardTool> self(this);
    retimeWork_ = Clock::shared().after(soonest, [self] {
        if (self) self->retime();
    });
}

QStringList ClipboardTool::chipTitles() const {
    return chipTitles_;
}

// The counts are part of the titles and cover the whole history, whatever the query. Equal titles
// therefore mean there is nothing to change, and the picker in place is kept.
void ClipboardTool::rebuildChips() {
    const auto& items = store_.items();
    QStringList titles{QStringLiteral("All ") + QString::number(items.size())};
    for (ClipKind k : kClipKinds) {
        const auto n =
            std::count_if(items.begin(), items.end(), [k](const ClipEntry& e) { return e.kind == k; });
        titles << qs(title(k)) + QLatin1Char(' ') + QString::number(n);
    }
    if (titles == chipTitles_ && chips_) return;
    chipTitles_ = titles;
    std::vector<ChipPicker::Option> options{{QString(), titles[0]}};
    // titles[0] is the "All" chip, so kind i has its title at i + 1. "All" has an empty value,
    // which the callback turns back into no kind.
    for (std::size_t i = 0; i < kClipKinds.size(); ++i)
        options.push_back({qs(raw(kClipKinds[i])), titles[int(i) + 1]});
    const QString selection = kind_ ? qs(raw(*kind_)) : QString();
    auto* picker = new ChipPicker(
        std::move(options), selection, accent_,
        [this](const QString& value) {
            setKind(value.isEmpty() ? std::nullopt : fromRaw<ClipKind>(value.toStdString()));
        },
        header_);
    picker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    picker->setAccessibleName(QStringLiteral("Show"));
    auto* row = static_cast<QHBoxLayout*>(header_->layout());
    if (chips_) {
        row->replaceWidget(chips_, picker);
        chips_->deleteLater();
    } else {
        row->insertWidget(0, picker);
    }
    chips_ = picker;
}

void ClipboardTool::setQuery(const QString& query) {
    if (query == query_) return;
    // Stored before the field is changed: if setText() reports back through the field's callback,
    // the query is already equal and the call ends there.
    query_ = query;
    if (search_->text() != query) search_->setText(query);
    refresh();
}

void ClipboardTool::setKind(std::optional<ClipKind> kind) {
    kind_ = kind;
    chips_->setSelection(kind ? qs(raw(*kind)) : QString());
    refresh();
}

// Follows both the armed state and the history, so it runs on armedChanged() and on every
// refresh().
void ClipboardTool::updateClearControl() {
    const bool armed = arm_->armed();
    trash_->setVisible(!armed);
    clearAll_->setVisible(armed);
    const bool any = !store_.items().empty();
    trash_->setEnabled(any);
    if (any) {
        // Setting no effect also deletes the one in place, which the button owns. The branch below
        // adds a fade only if there is none, as refresh() may come many times with an empty
        // history.
        trash_->setGraphicsEffect(nullptr);
    } else if (!trash_->graphicsEffect()) {
        auto* fade = new QGraphicsOpacityEffect(trash_);
        fade->setOpacity(0.35);
        trash_->setGraphicsEffect(fade);
    }
}

QString ClipboardTool::noMatchMessage(const QString& query) {
    // A query is named first, even if a kind is chosen too.
    if (!query.isEmpty()) return QStringLiteral("Nothing matches \u201C") + query + QStringLiteral("\u201D.");
    return QStringLiteral("Nothing of this kind yet.");
}

std::vector<ClipRow*> ClipboardTool::rows() const {
    return order_;
}

// May run in the middle of a row's own click or key handler, since the store signals directly from
// copy() and remove(). Rows and empty states are therefore given up with deleteLater() and not
// deleted on the spot.
void ClipboardTool::refresh() {
    rebuildChips();
    updateClearControl();
    // Positions in the store's list, used below within this same call while the list stands still.
    const std::vector<std::size_t> visible = store_.matching(query_, kind_);
    Body body = store_.items().empty() ? Body::nothingCopied : visible.empty() ? Body::noMatches : Body::list;
    // An empty state is made anew on each pass, because its message can change with the query
    // while the body stays the same. Going from list to list there is none to remove.
    if (body != Body::list || body != body_) {
        if (empty_) {
            empty_->deleteLater();
            empty_ = nullptr;
        }
    }
    if (body == Body::nothingCopied) {
        empty_ =
            new EmptyState("doc.on.clipboard", QStringLiteral("Nothing copied yet"),
                           // A history whose file could not be read says where its bytes went.
                           store_.keptNotice().isEmpty()
                               ? QStringLiteral("Copy text, links, images or files and they appear here. "
                                                "Passwords marked as concealed are never kept.")
                               : store_.keptNotice(),
                           accent_, std::nullopt, {}, this);
    } else if (body == Body::noMatches) {
        empty_ = new EmptyState("magnifyingglass", QStringLiteral("No matches"), noMatchMessage(query_),
                                accent_, std::nullopt, {}, this);
    }
    if (empty_) {
        empty_->setAccessibleName(body == Body::nothingCopied ? QStringLiteral("Nothing copied yet")
                                                              : QStringLiteral("No matches"));
        column_->addWidget(empty_, 1);
        empty_->show();
    }
    scroll_->setVisible(body == Body::list);
    body_ = body;

    // Rows: reuse by id, in the visible order.
    QHash<QString, ClipRow*> next;
    std::vector<ClipRow*> order;
    for (std::size_t i = 0; i < visible.size(); ++i) {
        const ClipEntry& e = store_.items()[visible[i]];
        const QString id = QString::fromStdString(e.id);
        ClipRow* row = rows_.take(id);
        if (!row) {
            row = new ClipRow(
                accent_,
                [this, id](Qt::KeyboardModifiers mods) {
                    // The entry is looked up by id at the click, because the row outlives many
                    // refreshes in which entries move or go; an id no longer found does nothing.
                    // Copying or removing replaces the list being walked, so the loop must be left
                    // right after.
                    for (const auto& entry : store_.items())
                        if (QString::fromStdString(entry.id) == id) {
                            if (mods & Qt::AltModifier)
                                remove(entry);
                            else
                                copy(entry);
                            return;
                        }
                },
                [this, id] {
                    for (const auto& entry : store_.items())
                        if (QString::fromStdString(entry.id) == id) {
                            remove(entry);
                            return;
                        }
                },
                listHost_);
            // Set for new rows among the first 12; a reused row keeps what it has.
            if (i < 12) row->setStaggerIndex(int(i));
        }
        // The thumbnail is asked for pictures alone, and the first request decodes it. While no
        // entry is marked as copied, the comparison with copiedId_ is false for every row.
        row->setEntry(e, e.kind == ClipKind::image ? store_.thumbnail(e) : QImage(), copiedId_ == e.id);
        next.insert(id, row);
        order.push_back(row);
    }
    for (ClipRow* gone : std::as_const(rows_))
        gone->deleteLater();
    rows_ = next;
    // Each row is taken out and put back at its place in the visible order, which leaves the
    // stretch at the end. For a new row the removal has nothing to do.
    for (int i = 0; i < int(order.size()); ++i) {
        list_->removeWidget(order[size_t(i)]);
        list_->insertWidget(i, order[size_t(i)]);
        order[size_t(i)]->show();
    }
    order_ = std::move(order);
    // The rows may have changed, and with them the age that is next to change.
    scheduleRetime();
}

void ClipboardTool::copy(const ClipEntry& entry) {
    // Without this, a second copy made 0.8 seconds after the first would lose its mark at 1.1,
    // when the first timer fires, and not at 1.9.
    if (copiedWork_) copiedWork_->cancel();
    // Set before the store is called, because its signal refreshes the rows from within that call
    // and the row should already show as copied. If the copy fails the mark is taken back.
    copiedId_ = entry.id;
    if (!store_.copy(entry)) {
        copiedId_.reset();
        refresh();
        return;
    }
    refresh();
    QPointer<ClipboardTool> self(this);
    copiedWork_ = Clock::shared().after(1.1, [self] {
        if (!self) return;
        self->copiedId_.reset();
        self->refresh();
    });
}

void ClipboardTool::remove(const ClipEntry& entry) {
    // Removed with the keyboard on its row (Delete): the keyboard moves to
    // the row that takes its place, or the one before it at the end of the
    // list, so the next Delete goes on down the list.
    ClipRow* row = rows_.value(QString::fromStdString(entry.id));
    const bool hadKeyboard = row && row->hasFocus();
    // The place and the focus are read before the removal, as the store's signal rebuilds order_
    // from within the call.
    const auto at = std::size_t(std::find(order_.begin(), order_.end(), row) - order_.begin());
    store_.remove(entry);
    if (!hadKeyboard) return;
    if (!order_.empty()) {
        // order_ is the new list here. Of five rows, removing index 1 focuses the new index 1, the
        // row that followed; removing index 4 leaves four rows and focuses index 3. With no rows
        // left, the search field takes the keyboard.
        order_[std::min(at, order_.size() - 1)]->setFocus(Qt::OtherFocusReason);
    } else if (search_) {
        search_->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace Quorvel
