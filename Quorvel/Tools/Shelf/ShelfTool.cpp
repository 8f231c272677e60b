/*
 * Shows the shelf as a grid of tiles or, when it is empty, as a drop zone, and turns clicks, keys,
 * drags and menu choices into calls on ShelfStore. The panel changes no item itself: a drop,
 * paste, removal or clear goes to the store, whose itemsChanged signal brings refresh(), which
 * picks the view, lays it out and has materialize() match the tiles to the list. Tiles exist only
 * for rows near the view, so scrolling and resizing run materialize() too. The drag state lives in
 * the tool, which hands it to the drop-more tile and the overlay, while the empty zone reads it as
 * it paints.
 */
#include "Quorvel/Tools/Shelf/ShelfTool.h"
#include "Quorvel/Design/Widgets/FocusVisible.h"
#include "Quorvel/Design/Widgets/HotSpot.h"
#include "Quorvel/Design/Widgets/PanelMenu.h"
#include "Quorvel/Foundation/QtText.h"
#include "Quorvel/Design/Tokens/KeptPicture.h"
#include "Quorvel/Design/Widgets/Retire.h"
#include "Quorvel/Design/Tokens/FileIcon.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/LaidOutText.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/QuietScroll.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/CardBackground.h"
#include "Quorvel/Foundation/ArmedAction.h"

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDrag>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>

#include <cmath>

namespace Quorvel {

using namespace QuorvelKit;

namespace {

// The empty zone breathes in once each time it comes on screen.
constexpr double kBreatheDuration = 0.9;

// Asked on entering and on each move of a drag, so null must be answered too. The raw PNG format
// is tested by name beside hasImage(), so a drag that offers just those bytes is taken as well.
bool acceptable(const QMimeData* data) {
    return data && (data->hasUrls() || data->hasImage() || data->hasText() ||
                    data->hasFormat(QStringLiteral("image/png")));
}

// The caller owns the result; mouseMoveEvent passes it to QDrag, which takes it over.
QMimeData* dragData(const QString& path) {
    auto* data = new QMimeData;
    const QUrl url = QUrl::fromLocalFile(path);
    data->setUrls({url});
    // The file managers' own format, so a drop there copies the file.
    data->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
    return data;
}

void showInFileManager(const QString& path) {
    // ShowItems takes a list of file URLs and a startup id, which is left empty here. The call is
    // sent without waiting for a reply, so the panel does not block on the file manager. The
    // parent folder is opened instead when there is no session bus or the message could not be
    // queued.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    if (!QDBusConnection::sessionBus().isConnected() || !QDBusConnection::sessionBus().send(call))
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

void dashedRoundRect(QPainter& p, const QRectF& r, double radius, const QColor& color, double width,
                     double dash, double gap) {
    QPen pen(color, width);
    // Qt counts dash lengths in pen widths, so lengths given in pixels are divided by the width: a
    // dash of 7 with a pen of 1.4 becomes 5 units, which is again 7 pixels on screen.
    pen.setDashPattern({dash / width, gap / width});
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A stroke is centred on its path. Moving the path in by half the width puts the outer edge of
    // the line on `r` itself, so nothing is cut at the widget's border.
    const double inset = width / 2;
    p.drawRoundedRect(r.adjusted(inset, inset, -inset, -inset), radius, radius);
}

// The clock before the retention choice, sized and placed as a label of
// its glyph would be; the glyph's layout is kept, where a label would shape
// it again on every paint.
class ClockMark : public QWidget {
public:
    explicit ClockMark(QWidget* parent) : QWidget(parent) {}
    // The large rectangle only gives the measurement room, so the glyph is never wrapped or
    // squeezed; the size of its bounding box is what counts.
    QSize sizeHint() const override {
        return QFontMetrics(Icons::font(10))
            .boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft | Qt::AlignVCenter, Symbol("clock").glyph())
            .size();
    }
    // The same as the hint, so a tight row does not squeeze the glyph.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Left-aligned and centred down, as a label draws its text.
        const double w = LaidOutText::advance(Icons::font(10), Symbol("clock").glyph());
        Icons::draw(p, Symbol("clock"), QRectF(0, 0, w, height()), 10, Palette::tertiary());
    }
};

} // namespace

// The empty drop zone.
class ShelfEmptyZone : public QWidget {
public:
    // The zone keeps no drag or breath state of its own: it reads the tool's private members at
    // each paint, so the tool has only to change them and call update().
    ShelfEmptyZone(ShelfTool& tool, QWidget* parent) : QWidget(parent), tool_(tool) {
        setAccessibleName(QStringLiteral("Drop files here to add them to the shelf"));
    }
    static constexpr double kRadius = 18;
    // Counts how often the outline was stroked into the kept picture, not how often the zone was
    // painted; a breath at one size, colour and pixel ratio adds at most one.
    int outlineDrawings() const { return outlineDrawings_; }
    // Turning this off makes each paint stroke the dashes directly. The kept picture is not thrown
    // away, so turning it on again can use it at once.
    void setKeepsOutline(bool keep) {
        keepsOutline_ = keep;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool t = tool_.targeted_;
        // Clamped so that the blends below stay between their two ends even if the animated value
        // runs past them.
        const double b = std::clamp(tool_.breathe_.value(), 0.0, 1.0);
        const QColor accent = tool_.accent_;
        // Blends from the start to the end of the breath: with b at 0.5, mixv(0.24, 0.5) gives
        // 0.37.
        auto mixv = [b](double from, double to) { return from + (to - from) * b; };
        const double scale = t ? 0.985 : 1.0;
        // Moving the origin to the middle and back makes the scaling shrink the zone towards its
        // centre rather than its top left corner.
        p.translate(width() / 2.0, height() / 2.0);
        p.scale(scale, scale);
        p.translate(-width() / 2.0, -height() / 2.0);
        const QRectF zone = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath shape;
        shape.addRoundedRect(zone, kRadius, kRadius);
        p.fillPath(shape, Theme::withOpacity(accent, t ? 0.13 : mixv(0.02, 0.05)));
        // While the zone breathes in, its dashed outline only changes its
        // tint: it is stroked once in full colour for the size and shown at
        // the breath's opacity.
        const bool keeps = !t && keepsOutline_ && keepOutline(p);
        if (keeps) {
            p.save();
            // The kept picture is in the full accent colour, so this opacity has to be the same
            // blend that the direct stroke below puts into its colour; otherwise the two ways
            // would differ in tint.
            p.setOpacity(mixv(0.24, 0.5));
            placeOutline(p);
            p.restore();
        } else {
            dashedRoundRect(p, zone, kRadius, Theme::withOpacity(accent, t ? 0.95 : mixv(0.24, 0.5)),
                            t ? 2 : 1.4, 7, 5);
        }

        const Layout l = layout();
        // Circle, ring, symbol.
        const double circleScale = t ? 1.14 : mixv(0.95, 1.07);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::withOpacity(accent, t ? 0.3 : 0.12));
        p.drawEllipse(l.centre, 35 * circleScale, 35 * circleScale);
        // Over a breath the ring grows from a radius of 34.5 to 34.5 * 1.28 = 44.16 while its
        // opacity falls from 0.4 to 0.05, so it seems to spread out and fade.
        const double ringScale = t ? 1.3 : mixv(1.0, 1.28);
        p.setPen(QPen(Theme::withOpacity(accent, t ? 0.6 : mixv(0.4, 0.05)), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(l.centre, 34.5 * ringScale, 34.5 * ringScale);
        paintWords(p, l, t);
        // The controls are real child widgets placed by the same layout as the painted words, so
        // they follow when the text wraps to another height. They are made after the zone, hence
        // the null test.
        if (tool_.emptyControls_) {
            const QSize s = tool_.emptyControls_->sizeHint();
            tool_.emptyControls_->setGeometry(int((width() - s.width()) / 2), int(l.controlsTop), s.width(),
                                              s.height());
        }
    }

private:
    // Content block: icon (84), title, text, controls; centred as a whole.
    struct Layout {
        // The middle of the 84 pixel icon area, shared by the circle, the ring and the symbol.
        QPointF centre;
        double titleTop = 0;
        double titleHeight = 0;
        double textWidth = 0;
        double textHeight = 0;
        double controlsTop = 0;
    };
    static QFont titleFont() { return Fonts::system(15, Fonts::Weight::semibold); }
    static QFont textFont() { return Fonts::system(12); }
    // Both measuring and drawing take the text from here, so the height kept in the layout fits
    // what is painted.
    static QString message() {
        return QStringLiteral("A copy is kept, the original stays put. Images, links and text work "
                              "too. Drag items back out to use them elsewhere.");
    }
    // The block's layout, measured again only for a new size, look or
    // controls.
    Layout layout() {
        const double controlsH = tool_.emptyControls_ ? tool_.emptyControls_->sizeHint().height() : 24;
        const int look = int(Theme::current());
        // The answer depends on the size, the height of the controls and the theme's look, which
        // may change the fonts. A new input that affects the block must join this test, or an old
        // layout would be used.
        if (layoutSize_ == size() && layoutControls_ == controlsH && layoutLook_ == look) return layout_;
        Layout l;
        // At most 360 wide, with 20 pixels free on each side in a narrow zone: a width of 500
        // gives 360, a width of 300 gives 260.
        l.textWidth = std::min(360.0, width() - 40.0);
        l.textHeight =
            LaidOutText::boxHeight(textFont(), l.textWidth, Qt::AlignHCenter | Qt::TextWordWrap, message());
        l.titleHeight = QFontMetricsF(titleFont()).height();
        // With a title of 18, a text of 45 and controls of 24 the block is 84 + 9 + 18 + 9 + 45 +
        // 9 + 4 + 24 = 202 high. In a zone of 300 it starts at 49, the title at 142 and the
        // controls at 227, which end at 251 = 49 + 202. The sums below repeat these gaps and must
        // change with them.
        const double total = 84 + 9 + l.titleHeight + 9 + l.textHeight + 9 + 4 + controlsH;
        const double y = (height() - total) / 2;
        l.centre = QPointF(width() / 2.0, y + 42);
        l.titleTop = y + 84 + 9;
        l.controlsTop = l.titleTop + l.titleHeight + 9 + l.textHeight + 9 + 4;
        layout_ = l;
        layoutSize_ = size();
        layoutControls_ = controlsH;
        layoutLook_ = look;
        return l;
    }
    // The symbol, title and message (text is drawn in place: on a clear
    // picture its antialiasing would blend differently; its layouts are
    // kept, as every frame of the breath draws the same words).
    void paintWords(QPainter& p, const Layout& l, bool t) const {
        const QPointF c = l.centre;
        // During a drag the symbol sits 2 pixels lower, as if pressed down by what hangs over it.
        const QRectF glyph(c.x() - 30, c.y() - 30 + (t ? 2 : 0), 60, 60);
        Icons::draw(p, t ? Symbol("arrow.down.doc.fill") : Symbol("tray.and.arrow.down.fill"), glyph, 28,
                    tool_.accent_);
        p.setFont(titleFont());
        p.setPen(Palette::text());
        LaidOutText::draw(p, QRectF(0, l.titleTop, width(), l.titleHeight),
                          Qt::AlignHCenter | Qt::AlignVCenter,
                          t ? QStringLiteral("Release to add") : QStringLiteral("Drop files here"));
        p.setFont(textFont());
        p.setPen(Palette::secondary());
        LaidOutText::draw(
            p, QRectF((width() - l.textWidth) / 2, l.titleTop + l.titleHeight + 9, l.textWidth, l.textHeight),
            Qt::AlignHCenter | Qt::TextWordWrap, message());
    }
    // Makes sure the kept outline suits the painter (its pixel ratio), the
    // size and the colour; false when the painter scales by other than its
    // pixel ratio or lands between pixels, which strokes the outline itself.
    bool keepOutline(QPainter& p) {
        const std::optional<double> ratio = KeptPicture::wholePixelRatio(p);
        if (!ratio) return false;
        // Strokes again only when one of the three inputs changed; the breath itself changes none
        // of them, so its frames reuse the picture.
        if (!outline_.isNull() && outlineSize_ == size() && outlineRatio_ == *ratio &&
            outlineColor_ == tool_.accent_)
            return true;
        outline_ = KeptPicture::draw(size(), *ratio, [&](QPainter& op) {
            // The same rectangle, radius, width and dashes as the direct stroke in paintEvent, so
            // switching between the two does not move a dash.
            dashedRoundRect(op, QRectF(rect()).adjusted(1, 1, -1, -1), kRadius, tool_.accent_, 1.4, 7, 5);
        });
        outlineSize_ = size();
        outlineRatio_ = *ratio;
        outlineColor_ = tool_.accent_;
        ++outlineDrawings_;
        return true;
    }

    // Lays the kept outline down: it is as large as the zone, but its dashes
    // run in thin strips along the edges and its rounded ends fill the
    // corners, so only those are copied and the clear middle is left out.
    void placeOutline(QPainter& p) const {
        const double ratio = outline_.devicePixelRatio();
        const int w = outline_.width(), h = outline_.height();
        // Measured in the picture's device pixels: the zone's inset of 1, the radius of 18 and 2
        // to spare make 21 at a ratio of 1 and 42 at a ratio of 2. Half the width and height are
        // the limit, so that opposite corners of a small zone never overlap.
        const int corner = std::min({int(std::ceil((1 + kRadius + 2) * ratio)), w / 2, h / 2});
        // The inset of 1, the line of 1.4 and 1 to spare make 3.4, rounded up to 4 at a ratio of 1
        // and to 7 at a ratio of 2.
        const int edge = std::min(int(std::ceil((1 + 1.4 + 1) * ratio)), corner);
        // The pieces must not overlap: they are drawn partly transparent, and a dash laid down
        // twice would look stronger. At a height of 300 and a ratio of 1 the left side is covered
        // by rows 0 to 4, 4 to 21, 21 to 279, 279 to 296 and 296 to 300, each range ending where
        // the next begins.
        const QRect pieces[] = {
            QRect(0, 0, w, edge),                                 // top, corners included
            QRect(0, h - edge, w, edge),                          // bottom
            QRect(0, edge, corner, corner - edge),                // top left below the strip
            QRect(w - corner, edge, corner, corner - edge),       // top right
            QRect(0, h - corner, corner, corner - edge),          // bottom left above the strip
            QRect(w - corner, h - corner, corner, corner - edge), // bottom right
            QRect(0, corner, edge, h - 2 * corner),               // left
            QRect(w - edge, corner, edge, h - 2 * corner),        // right
        };
        for (const QRect& source : pieces) {
            // In a zone no higher than its two corners the side pieces have no height left.
            if (source.isEmpty()) continue;
            // The source is in device pixels and the target in the painter's logical ones, hence
            // the division; the picture lands one to one on the screen's pixels.
            p.drawImage(QRectF(source.x() / ratio, source.y() / ratio, source.width() / ratio,
                               source.height() / ratio),
                        outline_, QRectF(source));
        }
    }

    ShelfTool& tool_;
    Layout layout_;
    // This and the two fields below are the inputs layout_ was measured for. They start with
    // values no real layout has, so the first call measures.
    QSize layoutSize_;
    double layoutControls_ = -1;
    int layoutLook_ = -1;
    QImage outline_;
    QSize outlineSize_;
    double outlineRatio_ = 0;
    QColor outlineColor_;
    int outlineDrawings_ = 0;
    bool keepsOutline_ = true;
};

// The overlay over the grid during a drag.
class ShelfDropOverlay : public QWidget {
public:
    // Mouse events pass through to the grid below, so the overlay never takes a click from a tile.
    ShelfDropOverlay(QColor accent, QWidget* parent) : QWidget(parent), accent_(accent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath shape;
        shape.addRoundedRect(r, 14, 14);
        // Black at 140 of 255, about 55 per cent, dims the tiles first, so that the tint and the
        // words on top stay readable over bright previews.
        p.fillPath(shape, QColor(0, 0, 0, 140));
        p.fillPath(shape, Theme::withOpacity(accent_, 0.14));
        dashedRoundRect(p, r, 14, accent_, 2, 7, 5);
        const QFont f = Fonts::system(13, Fonts::Weight::semibold);
        // The icon of 30, a gap of 6 and one line of text, centred as a block; the text below
        // therefore starts at y + 36.
        const double h = 30 + 6 + QFontMetricsF(f).height();
        const double y = (height() - h) / 2;
        Icons::draw(p, "arrow.down.doc.fill", QRectF(0, y, width(), 30), 24, accent_);
        p.setFont(f);
        p.setPen(Palette::text());
        LaidOutText::draw(p, QRectF(0, y + 36, width(), QFontMetricsF(f).height()), Qt::AlignHCenter,
                          QStringLiteral("Release to add"));
    }

private:
    QColor accent_;
};

// ShelfTile

ShelfTile::ShelfTile(const ShelfItem& item, QColor accent, ShelfStore& store, ShelfThumbnails& thumbnails,
                     QWidget* parent)
    : Component(parent), item_(item), accent_(accent), store_(store), thumbnails_(thumbnails) {
    // The tile keeps its own copy of the item and writes its name into tooltips and accessible
    // texts here, once. A changed item therefore needs a new tile, which is what materialize()
    // makes.
    setPressStyle(PressStyle::none());
    setToolTip(plainTooltip(item_.shownName()));
    setAccessibleName(item_.shownName() + QStringLiteral(", ") + item_.detail());
    setAccessibleDescription(QStringLiteral("Double-click to open, drag to move it out"));
    // A preview already in memory is shown from the first paint, and showEvent then has nothing to
    // ask for.
    if (auto cached = thumbnails_.cached(item_.path)) thumb_ = *cached;
    setFixedHeight(int(kHeight));
    setKeyboardReachable(12);
    const QString name = item_.shownName();
    // The spots take clicks and keyboard focus, while paint() draws the round buttons at the same
    // rectangles. The local pointers hide the methods of the same name, so the lambdas need
    // `this->` to call them.
    auto* reveal = new HotSpot(QStringLiteral("Show in file manager"), QStringLiteral("Show in file manager"),
                               [this] { this->reveal(); }, this);
    reveal->setAccessibleDescription(name);
    reveal->setRingRadius(0);
    revealSpot_ = reveal;
    auto* remove = new HotSpot(QStringLiteral("Remove"), QStringLiteral("Remove"), [this] { this->remove(); }, this);
    remove->setAccessibleDescription(name);
    remove->setRingRadius(0);
    removeSpot_ = remove;
    for (Component* spot : {revealSpot_, removeSpot_}) {
        spot->setCursor(Qt::ArrowCursor);
        // The filter lets the tile see the spots gain or lose focus, which decides whether the
        // corner buttons are drawn.
        spot->installEventFilter(this);
    }
}

void ShelfTile::resizeEvent(QResizeEvent*) {
    revealSpot_->setGeometry(revealRect().toAlignedRect());
    removeSpot_->setGeometry(removeRect().toAlignedRect());
}

// The buttons are painted by the tile, so a focus change on a spot has to repaint the tile. The
// event is only watched, never swallowed here.
bool ShelfTile::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == revealSpot_ || watched == removeSpot_) &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return Component::eventFilter(watched, event);
}

// Focus on either spot shows both buttons in full, so someone using the keyboard sees them without
// the pointer being over the tile.
double ShelfTile::cornerShown() const {
    if (revealSpot_->hasFocus() || removeSpot_->hasFocus()) return 1;
    return hoverAmount();
}

void ShelfTile::keyPressEvent(QKeyEvent* e) {
    if (FocusVisible::isPressKey(e)) {
        e->accept();
        // A held key repeats its press; repeats are accepted but do nothing, so the file is not
        // opened again and again. When revealInstead() returns true, the press does not open the
        // file either.
        if (!e->isAutoRepeat() && !FocusVisible::revealInstead(this)) open();
        return;
    }
    Component::keyPressEvent(e);
}

QSize ShelfTile::sizeHint() const {
    return QSize(int(ShelfTool::kTileMin), int(kHeight));
}

QRectF ShelfTile::revealRect() const {
    // Counted from the right edge: a margin of 5, the remove button of 20, a gap of 3 and this
    // button of 20. In a tile 120 wide this one covers 72 to 92 and the remove button 95 to 115.
    return QRectF(width() - 5 - 20 - 3 - 20, 5, 20, 20);
}
QRectF ShelfTile::removeRect() const {
    return QRectF(width() - 5 - 20, 5, 20, 20);
}

void ShelfTile::open() {
    QDesktopServices::openUrl(QUrl::fromLocalFile(item_.path));
}
void ShelfTile::reveal() {
    showInFileManager(item_.path);
}
void ShelfTile::remove() {
    // The tile does not take itself away: it goes when the store reports a list without this
    // folder and materialize() finds no item for it.
    store_.remove(item_.folder);
}

void ShelfTile::showEvent(QShowEvent* e) {
    Component::showEvent(e);
    // Asked for on the first showing rather than on construction, and only once: requested_ stays
    // set when no preview could be made, so a tile shown again keeps its file icon and does not
    // ask anew.
    if (!thumb_.isNull() || requested_) return;
    requested_ = true;
    // Twice 120 pixels for the screen's ratio, which counts as at least 1: 240 at a ratio of 1 and
    // 360 at 1.5. The preview is scaled down when painted.
    const int pixels = int(120 * std::max(1.0, devicePixelRatioF()) * 2);
    // Passing the tile as context is what allows the lambda to hold `this`: the answer comes
    // later, and is dropped if the tile is gone by then.
    thumbnails_.request(item_.path, pixels, this, [this](QImage image) {
        if (image.isNull()) return;
        thumb_ = image;
        update();
    });
}

void ShelfTile::mousePressEvent(QMouseEvent* e) {
    Component::mousePressEvent(e);
    // Where the press began; mouseMoveEvent measures from here to tell a drag from an unsteady
    // click.
    pressAt_ = e->position().toPoint();
}

void ShelfTile::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton)) return;
    if ((e->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
    // The copy may have been deleted behind the shelf's back; a drag would then hand out the path
    // of a file that is not there.
    if (!QFileInfo::exists(item_.path)) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(dragData(item_.path));
    // The tile's own picture follows the pointer, at most 100 pixels wide; a narrower tile keeps
    // its width.
    drag->setPixmap(grab().scaledToWidth(std::min(width(), 100)));
    // The drag's loop runs under this handler: whatever the panel retires
    // meanwhile (this tile with it) stays until the drag is over.
    const NestedLoop dragging;
    // Only copying is offered, so a target is not invited to move the kept file out of its folder.
    // The call returns when the drag has ended.
    drag->exec(Qt::CopyAction);
}

void ShelfTile::mouseReleaseEvent(QMouseEvent* e) {
    // The corner buttons take their own clicks.
    Component::mouseReleaseEvent(e);
}

void ShelfTile::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) open();
}

void ShelfTile::contextMenuEvent(QContextMenuEvent* e) {
    auto* menu = new QMenu(this);
    PanelMenu::style(*menu);
    menu->addAction(QStringLiteral("Open"), this, [this] { open(); });
    menu->addAction(QStringLiteral("Show in file manager"), this, [this] { reveal(); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Remove"), this, [this] { remove(); });
    popUpMenu(menu, this, e->globalPos());
}

void ShelfTile::paint(QPainter& p) {
    const double h = hoverAmount();
    p.translate(width() / 2.0, height() / 2.0);
    // At full hover the tile is drawn 3 per cent larger about its centre; at rest the factor is 1.
    p.scale(1 + 0.03 * h, 1 + 0.03 * h);
    p.translate(-width() / 2.0, -height() / 2.0);
    CardBackground::paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
                          isHovered() ? std::optional<QColor>(accent_) : std::nullopt, h);
    const QRectF preview(8, 9, width() - 16, 68);
    if (!thumb_.isNull()) {
        // Fits the whole picture without distorting it. In a tile 120 wide the preview area is 104
        // by 68, so a picture of 240 by 160 is scaled by 68 / 160 = 0.425 to 102 by 68 and starts
        // at x = 9.
        const QSizeF s = QSizeF(thumb_.size()).scaled(preview.size(), Qt::KeepAspectRatio);
        const QRectF target(preview.center().x() - s.width() / 2, preview.center().y() - s.height() / 2,
                            s.width(), s.height());
        QPainterPath clip;
        clip.addRoundedRect(target, 6, 6);
        // The shadow, the same shape 2 pixels lower, goes down before the clip is set, which would
        // cut it off.
        p.fillPath(clip.translated(0, 2), QColor(0, 0, 0, 90));
        // Saved because of the clip: without the restore below, the name and detail would be cut
        // to the picture's outline.
        p.save();
        p.setClipPath(clip);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, thumb_);
        p.restore();
    } else {
        const QIcon icon = fileIcon(item_.path);
        icon.paint(&p, QRect(int(preview.center().x() - 29), int(preview.center().y() - 29), 58, 58));
    }
    const QFont nameFont = Fonts::system(11, Fonts::Weight::medium);
    const QFont detailFont = Fonts::system(9.5, Fonts::Weight::medium);
    const QFontMetricsF nm(nameFont), dm(detailFont);
    // A QRectF ends at its top plus its height, here 9 + 68 = 77, so the name starts at 83.
    const double textY = preview.bottom() + 6;
    p.setFont(nameFont);
    p.setPen(Palette::text());
    // Elided in the middle, so the start of a long name and its extension both stay readable. The
    // name font is set on the painter before the text is cut to fit.
    LaidOutText::draw(p, QRectF(8, textY, width() - 16, nm.height()), Qt::AlignHCenter | Qt::AlignVCenter,
                      LaidOutText::elided(p, item_.shownName(), Qt::ElideMiddle, width() - 16));
    p.setFont(detailFont);
    p.setPen(Palette::tertiary());
    LaidOutText::draw(p, QRectF(8, textY + nm.height() + 1, width() - 16, dm.height()),
                      Qt::AlignHCenter | Qt::AlignVCenter, item_.detail());
    // Drawn last, so the buttons lie over the preview, and skipped while they are practically
    // invisible.
    if (const double corner = cornerShown(); corner > 0.01) {
        p.setOpacity(std::clamp(corner, 0.0, 1.0));
        for (const auto& [rect, symbol] :
             {std::pair{revealRect(), Symbol("magnifyingglass")}, std::pair{removeRect(), Symbol("xmark")}}) {
            p.setPen(QPen(Theme::white(0.18), 1));
            p.setBrush(QColor(0, 0, 0, 184));
            p.drawEllipse(rect.adjusted(0.5, 0.5, -0.5, -0.5));
            Icons::draw(p, symbol, rect, 8.5, Palette::text());
        }
    }
}

// DropMoreTile

DropMoreTile::DropMoreTile(QColor accent, std::function<void()> paste, QWidget* parent)
    : Component(parent), accent_(accent) {
    // The paste runs as the component's own action, so the whole tile is one button.
    setAction(std::move(paste));
    setToolTip(QStringLiteral("Add what's on the clipboard"));
    setAccessibleName(QStringLiteral("Paste from clipboard"));
    // As high as an item tile, since it takes a cell of the same grid.
    setFixedHeight(int(ShelfTile::kHeight));
}

QSize DropMoreTile::sizeHint() const {
    return QSize(int(ShelfTool::kTileMin), int(ShelfTile::kHeight));
}

// Called by the tool, which receives the drag events for the whole panel.
void DropMoreTile::setTargeted(bool targeted) {
    targeted_ = targeted;
    update();
}

QString DropMoreTile::text() const {
    // A drag comes before hovering, here and in the two opacities below: while something is held
    // over the panel, an offer to click would make no sense.
    return isHovered() && !targeted_ ? QStringLiteral("Click to paste") : QStringLiteral("Drop or paste");
}
double DropMoreTile::fillOpacity() const {
    return targeted_ ? 0.1 : isHovered() ? 0.05 : 0;
}
double DropMoreTile::borderOpacity() const {
    return targeted_ ? 0.8 : isHovered() ? 0.45 : 0.14;
}

void DropMoreTile::paint(QPainter& p) {
    const bool active = targeted_ || isHovered();
    const QRectF r = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
    QPainterPath shape;
    shape.addRoundedRect(r, 14, 14);
    p.fillPath(shape, Theme::withOpacity(accent_, fillOpacity()));
    // At rest the border is faint white; the accent colour appears only under the pointer or
    // during a drag.
    dashedRoundRect(p, r, 14,
                    active ? Theme::withOpacity(accent_, borderOpacity()) : Theme::white(borderOpacity()),
                    1.2, 5, 4);
    const QFont f = Fonts::system(10.5, Fonts::Weight::medium);
    // A circle of 34, a gap of 6 and one line of text, centred as a block; the caption below
    // starts at y + 40 for that reason.
    const double blockH = 34 + 6 + QFontMetricsF(f).height();
    const double y = (height() - blockH) / 2;
    const QRectF circle(width() / 2.0 - 17, y, 34, 34);
    p.setPen(Qt::NoPen);
    p.setBrush(active ? Theme::withOpacity(accent_, 0.08) : Theme::white(0.08));
    p.drawEllipse(circle);
    const bool pasteLook = isHovered() && !targeted_;
    Icons::draw(p, pasteLook ? Symbol("doc.on.clipboard") : Symbol("plus"), circle, 16,
                active ? accent_ : Palette::tertiary());
    p.setFont(f);
    p.setPen(Palette::tertiary());
    LaidOutText::draw(p, QRectF(0, y + 40, width(), QFontMetricsF(f).height()), Qt::AlignHCenter, text());
}

// ShelfTool

ShelfTool::ShelfTool(ShelfStore& store, ShelfThumbnails& thumbnails, QWidget* parent)
    : QWidget(parent), store_(store), thumbnails_(thumbnails), accent_(Theme::accent(ToolID::shelf)),
      arm_(new ArmedAction(this)) {
    setAcceptDrops(true);
    // Each step of the breath repaints the empty zone alone. The test matters because the zone is
    // made only after this handler is set.
    breathe_.setOnChange([this] {
        if (emptyZone_) emptyZone_->update();
    });

    emptyZone_ = new ShelfEmptyZone(*this, this);
    // A child of the zone, so it is hidden and shown along with it.
    emptyControls_ = new QWidget(emptyZone_);
    auto* controls = new QHBoxLayout(emptyControls_);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(10);
    auto* paste = new ChipButton(
        QStringLiteral("Paste"), Symbol("doc.on.clipboard"), false, Palette::text(),
        [this] { store_.paste(QGuiApplication::clipboard()->mimeData()); }, emptyControls_);
    paste->setToolTip(QStringLiteral("Add what's on the clipboard"));
    paste->setAccessibleName(QStringLiteral("Paste"));
    controls->addWidget(paste);
    controls->addWidget(makeRetentionRow(emptyControls_, &emptyPicker_));

    scroll_ = makeQuietScroll(this, false);
    gridHost_ = new QWidget;
    setQuietContent(scroll_, gridHost_);
    // Tiles exist only near the view, so each scroll step has to make those that come near and
    // retire those left behind.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { materialize(false); });
    dropMore_ = new DropMoreTile(
        accent_, [this] { store_.paste(QGuiApplication::clipboard()->mimeData()); }, gridHost_);
    // A child of the tool rather than of the scrolled host, so it stays in place while the grid
    // beneath it scrolls.
    overlay_ = new ShelfDropOverlay(accent_, this);
    overlay_->hide();

    bar_ = new QWidget(this);
    auto* bar = new QHBoxLayout(bar_);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(8);
    summary_ = new ShelfSummary(accent_, bar_);
    bar->addWidget(summary_);
    bar->addSpacing(6);
    bar->addStretch(1);
    bar->addWidget(makeRetentionRow(bar_, &bottomPicker_));
    // Clearing takes two clicks: this one only arms the action, and the store is cleared through
    // the "Clear all?" button, which stands in for this one while armed.
    clear_ = new ChipButton(
        QStringLiteral("Clear"), Symbol("trash"), false, Palette::text(), [this] { arm_->toggle(); }, bar_);
    clear_->setAccessibleName(QStringLiteral("Clear"));
    clearAll_ = new ChipButton(
        QStringLiteral("Clear all?"), Symbol("trash"), true, Palette::down(),
        [this] { arm_->confirm([this] { store_.clear(); }); }, bar_);
    clearAll_->setAccessibleName(QStringLiteral("Clear all?"));
    clearAll_->hide();
    bar->addWidget(clear_);
    bar->addWidget(clearAll_);
    // The two buttons swap on every change of the armed state, whatever caused it, so just one of
    // them is on offer.
    connect(arm_, &ArmedAction::armedChanged, this, [this](bool armed) {
        clear_->setVisible(!armed);
        clearAll_->setVisible(armed);
    });

    connect(&store_, &ShelfStore::itemsChanged, this, [this] { refresh(); });
    // There are two pickers, in the empty zone and in the bar; both follow the store, so a choice
    // made in one shows in the other.
    connect(&store_, &ShelfStore::retentionChanged, this, [this] {
        const QString value = QString::fromUtf8(raw(store_.retention()).data());
        emptyPicker_->setSelection(value);
        bottomPicker_->setSelection(value);
    });
    // Last in the constructor, because it touches the zone, the grid, the overlay, the bar and the
    // summary, which must all exist by now.
    refresh();
}

ShelfTool::~ShelfTool() = default;

// Builds the row twice over, once for each place it appears; the picker is handed back through
// `picker`, so that the constructor's handler can keep both in step.
QWidget* ShelfTool::makeRetentionRow(QWidget* parent, ChipPicker** picker) {
    auto* host = new QWidget(parent);
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(new ClockMark(host));
    std::vector<ChipPicker::Option> options;
    // Each option pairs the value's raw text, which is what the picker reports and selects by,
    // with the title the user reads.
    for (ShelfRetention r : kShelfRetentions)
        options.push_back(
            {QString::fromUtf8(raw(r).data()), QString::fromUtf8(ShelfRetentionRules::title(r).data())});
    *picker = new ChipPicker(
        std::move(options), QString::fromUtf8(raw(store_.retention()).data()), Theme::white(0.88),
        [this](const QString& value) {
            // The raw text is turned back into a retention; one that matches none is ignored and
            // the choice stays as it was.
            if (auto r = fromRaw<ShelfRetention>(value.toStdString())) store_.setRetention(*r);
        },
        host);
    (*picker)->setAccessibleName(QStringLiteral("Keep files for"));
    row->addWidget(*picker);
    host->setToolTip(QStringLiteral("How long the shelf keeps files"));
    return host;
}

// ShelfSummary

namespace {
// The three fonts come from functions that sizeHint() and paintEvent() share, so the measured
// width and the drawn text agree.
QFont summaryCountFont() {
    return Fonts::system(12, Fonts::Weight::bold, Fonts::Design::rounded);
}
QFont summaryWordFont() {
    return Fonts::system(11, Fonts::Weight::medium);
}
QFont summarySizeFont() {
    return Fonts::system(11);
}
} // namespace

ShelfSummary::ShelfSummary(QColor accent, QWidget* parent) : QWidget(parent), accent_(accent) {
    setAttribute(Qt::WA_TranslucentBackground);
    // With a fixed policy the bar's layout gives the summary just its hint, so a change of text
    // must announce itself through updateGeometry().
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    count_.setOnChange([this] { update(); });
}

void ShelfSummary::setValues(std::size_t count, const QString& size) {
    const QString figure = QString::number(count);
    // The first figure is put in place at once; later ones roll from the old count to the new.
    if (first_)
        count_.jumpTo(figure);
    else
        count_.setText(figure, Motion::kAppear);
    first_ = false;
    // Only exactly one is singular: 0 and 2 both read "items".
    word_ = count == 1 ? QStringLiteral("item") : QStringLiteral("items");
    size_ = size.isEmpty() ? QString() : QStringLiteral("\u00B7 ") + size;
    // The new text may be wider or narrower, so the layout asks for the hint again; update()
    // repaints even when the size stays the same.
    updateGeometry();
    update();
}

// The gaps of 4 match those in paintEvent. A count of 14, a word of 30 and a size text of 50
// pixels give 14 + 4 + 30 + 4 + 50 = 102, plus 2 to spare, 104 wide.
QSize ShelfSummary::sizeHint() const {
    double w = Fonts::tabularWidth(summaryCountFont(), count_.text()) + 4 +
               LaidOutText::advance(summaryWordFont(), word_);
    if (!size_.isEmpty()) w += 4 + LaidOutText::advance(summarySizeFont(), size_);
    return QSize(int(std::ceil(w)) + 2, int(std::ceil(QFontMetricsF(summaryCountFont()).height())) + 2);
}

void ShelfSummary::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    // A count that grew by a digit rolls inside the width of the wider one.
    const double countW =
        std::max(Fonts::tabularWidth(summaryCountFont(), count_.text()),
                 count_.isRolling() ? Fonts::tabularWidth(summaryCountFont(), count_.previous()) : 0.0);
    p.setPen(accent_);
    count_.paint(p, QRectF(0, 0, countW, r.height()), Qt::AlignLeft, summaryCountFont());
    // The left edge of the next text. The lambda holds it by reference and moves it on by the
    // text's width and 4, so the order of the calls is the order on screen.
    double x = countW + 4;
    // The words share the count's capital line.
    const auto words = [&](const QString& s, const QFont& f, const QColor& c) {
        p.setFont(f);
        p.setPen(c);
        LaidOutText::draw(p, QPointF(x, r.center().y() + QFontMetricsF(summaryCountFont()).capHeight() / 2),
                          s);
        x += LaidOutText::advance(f, s) + 4;
    };
    words(word_, summaryWordFont(), Palette::secondary());
    if (!size_.isEmpty()) words(size_, summarySizeFont(), Palette::tertiary());
}

int ShelfTool::emptyZoneOutlines() const {
    // The unchecked cast relies on the constructor having put a ShelfEmptyZone here.
    return static_cast<ShelfEmptyZone*>(emptyZone_)->outlineDrawings();
}

void ShelfTool::setKeepsOutline(bool keep) {
    static_cast<ShelfEmptyZone*>(emptyZone_)->setKeepsOutline(keep);
}

bool ShelfTool::showsEmptyZone() const {
    return store_.items().empty();
}

QString ShelfTool::emptyTitle() const {
    return targeted_ ? QStringLiteral("Release to add") : QStringLiteral("Drop files here");
}

QString ShelfTool::summaryText() const {
    const auto n = store_.items().size();
    QString text = QString::number(n) + (n == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
    // A total of 0 adds nothing, so the text ends after the count instead of showing a size of
    // zero.
    if (store_.totalBytes() > 0)
        text += QStringLiteral(" \u00B7 ") + QString::fromStdString(ShelfBytes::format(store_.totalBytes()));
    return text;
}

void ShelfTool::refresh() {
    const auto& items = store_.items();
    const bool empty = items.empty();
    // The drop-more tile comes in after the tiles, as the next one in turn.
    if (!empty && !dropMoreEntered_) {
        // Set once and never cleared here, so the drop-more tile gets its turn only the first time
        // items appear. With 7 items it is index 7, right after tiles 0 to 6; from 12 items on it
        // gets none.
        dropMoreEntered_ = true;
        if (items.size() < 12) dropMore_->setStaggerIndex(int(items.size()));
    }
    // The zone and the grid fill the same space, so exactly one of them is shown; the bar goes
    // with the grid.
    emptyZone_->setVisible(empty);
    scroll_->setVisible(!empty);
    bar_->setVisible(!empty);
    overlay_->setVisible(!empty && targeted_);
    // The bar comes with the first item, its count already in place.
    if (empty)
        summary_->reset();
    else
        summary_->setValues(items.size(),
                            store_.totalBytes() > 0
                                ? QString::fromStdString(ShelfBytes::format(store_.totalBytes()))
                                : QString());
    summary_->setAccessibleName(summaryText());
    layoutParts();
    materialize(true);
    // For a shelf that becomes empty while on screen. A hidden tool is left to showEvent, and a
    // breath already heading for 1 is not started again.
    if (empty && !AnimationDriver::shared().reduceMotion() && isVisible() && breathe_.target() != 1)
        breathe_.animateTo(1, kBreatheDuration, QuorvelKit::TimingCurve::easeOut());
}

void ShelfTool::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Each showing reads the folder anew and expires what has outlived the retention, so changes
    // made while the panel was hidden appear. The list on screen is replaced when the store
    // reports the new one.
    store_.reload(store_.retention());
    // Back to the start, so the breath can play again. With reduced motion it stays at 0 and the
    // zone is drawn in its resting look.
    breathe_.setValue(0);
    if (!AnimationDriver::shared().reduceMotion())
        breathe_.animateTo(1, kBreatheDuration, QuorvelKit::TimingCurve::easeOut());
    layoutParts();
}

void ShelfTool::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutParts();
}

void ShelfTool::layoutParts() {
    emptyZone_->setGeometry(rect());
    const int barH = bar_->sizeHint().height();
    bar_->setGeometry(0, height() - barH, width(), barH);
    // The grid ends 8 pixels above the bar: with a height of 400 and a bar of 28, the bar starts
    // at 372 and the grid is 364 high. The lower limit of 0 covers a tool that is smaller than its
    // bar.
    const QRect gridRect(0, 0, width(), std::max(0, height() - barH - 8));
    scroll_->setGeometry(gridRect);
    overlay_->setGeometry(gridRect);
    // Raised each time, so the overlay stays above the grid whose area it shares.
    overlay_->raise();
    layoutGrid();
}

void ShelfTool::layoutGrid() {
    const double inset = 3;
    const double available = std::max(1.0, scroll_->viewport()->width() - 2 * inset);
    // A row of n tiles has n - 1 gaps, so one gap is added to both sides of the division. If the
    // smallest tile were 100 and the gap 10, a viewport of 346 would leave 340, and 350 / 110
    // gives 3 columns. The tiles then share the rest: (340 - 20) / 3 = 106.67 each.
    int cols = std::max(1, int((available + kSpacing) / (kTileMin + kSpacing)));
    double tileW = (available - (cols - 1) * kSpacing) / cols;
    if (tileW > kTileMax) tileW = kTileMax;
    // Stored before the host is resized: shrinking it can move the scroll bar, whose signal runs
    // materialize(), and that reads these values through cellRect().
    columns_ = cols;
    const double rowW = cols * tileW + (cols - 1) * kSpacing;
    // Tiles held at their largest width leave room over, which is split between the two sides so
    // the rows stay centred.
    const double left = inset + (available - rowW) / 2;
    tileW_ = tileW;
    left_ = left;
    const std::size_t cells = store_.items().size() + 1; // and the drop-more tile
    dropMore_->setGeometry(cellRect(cells - 1));
    // Rounded up: 7 cells in 3 columns make (7 + 2) / 3 = 3 rows. There is always at least one
    // row, as the drop-more tile is counted.
    const int rows = int((cells + size_t(cols) - 1) / size_t(cols));
    // The host has the full height of the grid even though few tiles exist, which gives the scroll
    // bar its true range.
    gridHost_->setFixedSize(scroll_->viewport()->width(),
                            int(2 * inset + rows * ShelfTile::kHeight + (rows - 1) * kSpacing));
    materialize(false);
}

// Needs columns_ to be at least 1, which layoutGrid() sees to. With 3 columns, index 7 lies in row
// 2, column 1, both counted from 0.
QRect ShelfTool::cellRect(std::size_t index) const {
    const double inset = 3;
    const int r = int(index / size_t(columns_)), c = int(index % size_t(columns_));
    return QRect(int(left_ + c * (tileW_ + kSpacing)), int(inset + r * (ShelfTile::kHeight + kSpacing)),
                 int(tileW_), int(ShelfTile::kHeight));
}

void ShelfTool::materialize(bool entering) {
    const auto& items = store_.items();
    // The rows in view and a screen's worth above and below, so a scroll
    // finds its tiles made; at least a screenful before the tool has a size.
    const double rowH = ShelfTile::kHeight + kSpacing;
    const double viewH = std::max(scroll_->viewport()->height(), 600);
    const double top = scroll_->verticalScrollBar()->value() - viewH;
    const double bottom = scroll_->verticalScrollBar()->value() + 2 * viewH;
    // Near the top the range starts above the first row, and a negative number must not reach the
    // unsigned type. With rows of 120, a view of 600 and a scroll position of 1000 the range is
    // 400 to 2200, which gives rows 3 to 19; at position 0 the first row is 0.
    const std::size_t firstRow = std::size_t(std::max(0.0, std::floor(top / rowH)));
    const std::size_t lastRow = std::size_t(std::max(0.0, std::ceil(bottom / rowH)));
    // Both ends are limited to the list, so first never exceeds last and the unsigned difference
    // below cannot wrap. In 3 columns, rows 3 to 19 are the items from 9 up to, but not including,
    // 60.
    const std::size_t first = std::min(items.size(), firstRow * size_t(columns_));
    const std::size_t last = std::min(items.size(), (lastRow + 1) * size_t(columns_));

    QHash<QString, ShelfTile*> kept;
    std::vector<ShelfTile*> next;
    next.reserve(last - first);
    for (std::size_t i = first; i < last; ++i) {
        // Taking the tile out of the old map leaves behind only those that nothing claims, which
        // the loop at the end retires.
        ShelfTile* tile = tileByFolder_.take(items[i].folder);
        // Same folder but other contents, such as a new size: the texts and preview were set when
        // the tile was made, so it is replaced rather than updated.
        if (tile && !(tile->item() == items[i])) {
            retire(tile);
            tile = nullptr;
        }
        if (!tile) {
            tile = new ShelfTile(items[i], accent_, store_, thumbnails_, gridHost_);
            // Tiles that come with a change enter in turn; those scrolled
            // to are simply there.
            if (entering && i < 12) tile->setStaggerIndex(int(i));
        }
        // Kept tiles are placed again too, since an item added or removed before them shifts their
        // index, and a resize changes the cells.
        tile->setGeometry(cellRect(i));
        tile->show();
        kept.insert(items[i].folder, tile);
        next.push_back(tile);
    }
    // What is left belongs to items that were removed or scrolled too far away. These are retired
    // rather than deleted on the spot, because a tile's own handler, such as its drag, may still
    // be running.
    for (ShelfTile* gone : std::as_const(tileByFolder_))
        retire(gone);
    tileByFolder_ = std::move(kept);
    tiles_ = std::move(next);
}

// The tool paints nothing itself; what shows comes from its children.
void ShelfTool::paintEvent(QPaintEvent*) {}

void ShelfTool::setTargeted(bool targeted) {
    // An unchanged state stops here, so nothing is repainted needlessly.
    if (targeted_ == targeted) return;
    targeted_ = targeted;
    dropMore_->setTargeted(targeted);
    // The overlay belongs to the grid; with no items the empty zone shows the drag itself, reading
    // targeted_ in the repaint asked for below.
    overlay_->setVisible(targeted && !store_.items().empty());
    emptyZone_->update();
}

void ShelfTool::dropData(const QMimeData* data) {
    // Qt sends no leave event after a drop, so the highlight has to be taken back here.
    setTargeted(false);
    store_.drop(data);
}

void ShelfTool::dragEnterEvent(QDragEnterEvent* e) {
    if (!acceptable(e->mimeData())) return;
    // Set to copy whatever the source proposed: the shelf keeps a copy, so a source must not
    // believe its file was moved and delete it.
    e->setDropAction(Qt::CopyAction);
    e->accept();
    setTargeted(true);
}

void ShelfTool::dragMoveEvent(QDragMoveEvent* e) {
    if (!acceptable(e->mimeData())) return;
    // The answer is given anew for each move; the highlight is already on from the enter event.
    e->setDropAction(Qt::CopyAction);
    e->accept();
}

void ShelfTool::dragLeaveEvent(QDragLeaveEvent* e) {
    QWidget::dragLeaveEvent(e);
    setTargeted(false);
}

void ShelfTool::dropEvent(QDropEvent* e) {
    e->setDropAction(Qt::CopyAction);
    e->accept();
    // The data belongs to the drag and is handed on within the event, while it still exists.
    dropData(e->mimeData());
}

} // namespace Quorvel
