#include "Quorvel/Tools/Ask/AskTool.h"
#include "Quorvel/Design/Widgets/FocusVisible.h"
#include "Quorvel/Foundation/QtText.h"

#include "Quorvel/Design/Motion/Appear.h"
#include "Quorvel/Design/Motion/GrabbedTransition.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"
#include "Quorvel/Design/Tokens/Shapes.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Design/Widgets/StateHero.h"
#include "Quorvel/Foundation/KeyboardFocus.h"
#include "Quorvel/Platform/LanguageModel.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Shell/SettingsRoute.h"
#include "QuorvelKit/Ask/AskServerAddress.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QConicalGradient>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadialGradient>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace Quorvel {

using QuorvelKit::AskAction;
using QuorvelKit::AskAvailability;
using QuorvelKit::AskTexts;

namespace {

const QColor& pink() {
    static const QColor c = Theme::fromHex(0xFF4FA3);
    return c;
}
const QColor& amber() {
    static const QColor c = Theme::fromHex(0xFFB000);
    return c;
}
const QColor& blue() {
    static const QColor c = Theme::fromHex(0x2D8CFF);
    return c;
}

// The ring's colours around the circle: the accent through pink, amber and
// blue, or white and translucent white under the minimal look.
QConicalGradient ringGradient(const QPointF& centre, const QColor& accent, bool alternating) {
    // Qt's conical gradient runs anticlockwise from 3 o'clock; the stops are
    // laid out so the colours run clockwise from the top.
    QConicalGradient g(centre, 90);
    if (Theme::isMinimal()) {
        const QColor dim = Theme::white(0.4);
        g.setColorAt(0, Qt::white);
        if (alternating) {
            g.setColorAt(0.25, dim);
            g.setColorAt(0.5, Qt::white);
            g.setColorAt(0.75, dim);
        } else {
            g.setColorAt(0.5, dim);
        }
        g.setColorAt(1, Qt::white);
    } else {
        g.setColorAt(0, accent);
        g.setColorAt(0.25, blue());
        g.setColorAt(0.5, amber());
        g.setColorAt(0.75, pink());
        g.setColorAt(1, accent);
    }
    return g;
}

QLabel* plainLabel(const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    label->setPalette(pal);
    return label;
}

// The answer: plain text, wrapped, selectable. A streamed answer only
// grows at its end, so each snapshot appends what is new and the document
// lays out again only its last paragraph; a label would shape and wrap the
// whole answer again for every frame, and twice more to paint it.
//
// One long paragraph would still be laid out whole on every frame. So once
// the last paragraph is long, its finished lines are cut off into a block
// of their own at the start of its last line: lines before the last one
// never change as text is added, and blocks here have no spacing, so the
// cut shows nothing, and each frame lays out only the short tail. The cuts
// are remembered so a copied selection holds the answer's own text, and
// they are undone when the width changes, since they are right only for
// the width they were made at.
class AnswerText : public QTextEdit {
public:
    // The tail is cut once it is this long (characters).
    static constexpr int kCutAfter = 1200;

    explicit AnswerText(QWidget* parent) : QTextEdit(parent) {
        setReadOnly(true);
        setAcceptRichText(false);
        setUndoRedoEnabled(false);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Selecting with the mouse leaves the keyboard with the question field.
        setFocusPolicy(Qt::NoFocus);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QTextEdit::WidgetWidth);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setFont(Fonts::system(13));
        document()->setDocumentMargin(0);
        QPalette pal = palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Text, Palette::text());
        setPalette(pal);
        viewport()->setAutoFillBackground(false);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this] { updateGeometry(); });
    }

    QString text() const { return text_; }
    void setText(const QString& text) {
        if (text == text_) return;
        if (!text_.isEmpty() && text.startsWith(text_)) {
            QTextCursor end(document());
            end.movePosition(QTextCursor::End);
            end.insertText(text.mid(text_.size()));
            text_ = text;
            cutLongTail();
        } else {
            text_ = text;
            rebuild();
        }
        updateGeometry();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        QTextDocument* doc = document();
        if (doc->textWidth() != width) {
            if (!cuts_.empty()) const_cast<AnswerText*>(this)->rebuild();
            doc->setTextWidth(width);
        }
        return int(std::ceil(doc->size().height()));
    }
    // Before its first layout it has no width: a narrow guess, never 0,
    // which would lay the whole text out a character a line.
    QSize sizeHint() const override {
        const int w = width() > 0 ? width() : 200;
        return QSize(w, heightForWidth(w));
    }
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        if (!cuts_.empty() && event->size().width() != event->oldSize().width()) rebuild();
        QTextEdit::resizeEvent(event);
    }
    // The selection as the answer spells it, without the cuts.
    QMimeData* createMimeDataFromSelection() const override {
        const QTextCursor cursor = textCursor();
        const int from = sourceIndex(cursor.selectionStart());
        const int to = sourceIndex(cursor.selectionEnd());
        auto* data = new QMimeData;
        data->setText(text_.mid(from, std::max(0, to - from)));
        return data;
    }

private:
    void rebuild() {
        cuts_.clear();
        setPlainText(text_);
        // Two points between lines; new paragraphs take the format of
        // the one before them.
        QTextCursor all(document());
        all.select(QTextCursor::Document);
        QTextBlockFormat spaced;
        spaced.setLineHeight(2, QTextBlockFormat::LineDistanceHeight);
        all.mergeBlockFormat(spaced);
    }

    void cutLongTail() {
        QTextDocument* doc = document();
        const QTextBlock last = doc->lastBlock();
        if (last.length() < kCutAfter || doc->textWidth() <= 0) return;
        // Laid out now: the document lays out lazily.
        doc->documentLayout()->blockBoundingRect(last);
        const QTextLayout* layout = last.layout();
        if (!layout || layout->lineCount() < 2) return;
        const int at = last.position() + layout->lineAt(layout->lineCount() - 1).textStart();
        QTextCursor cut(doc);
        cut.setPosition(at);
        cut.insertBlock(last.blockFormat(), last.charFormat());
        cuts_.push_back(at);
    }

    // The index in the answer of a position in the document.
    int sourceIndex(int position) const {
        int before = 0;
        for (const int cut : cuts_)
            if (cut < position) ++before;
        return position - before;
    }

    QString text_;
    // Document positions of the block breaks that the cuts added.
    std::vector<int> cuts_;
};

// The orb's circles, ring and their glows, drawn once for a size, pixel
// ratio, look, accent and dimming and shared by every orb: the view is
// made again on each visit, and a switch to it repaints it on every frame
// of the panel's glide and of its entrance. Its symbols are drawn on the
// screen each time: text drawn into a clear picture blends without the
// screen's gamma and looks thinner.
struct OrbPicture {
    QSize size;
    double ratio = 0;
    ThemeStyle look{};
    QRgb accent = 0;
    bool dimmed = false;
    QImage under; // the circles, ring and glows under the sparkles
    QImage badge; // the badge's discs, under its symbol
    int renders = 0;
};

OrbPicture& orbPicture() {
    static OrbPicture picture;
    return picture;
}

QImage clearImage(QSizeF size, double ratio) {
    QImage image(QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

// The art of the availability panel.
class AskOrb : public QWidget {
public:
    AskOrb(QColor accent, bool dimmed, QWidget* parent = nullptr)
        : QWidget(parent), accent_(accent), dimmed_(dimmed) {
        setFixedSize(150, 150);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    QPointF centre() const { return QRectF(rect()).center(); }
    QRectF circle(double side) const {
        const QPointF c = centre();
        return QRectF(c.x() - side / 2, c.y() - side / 2, side, side);
    }
    QRectF badgeRect() const {
        const QPointF c = centre();
        return QRectF(c.x() + 34 - 14, c.y() + 34 - 14, 28, 28);
    }
    // The badge's picture reaches a point past its discs for their edges.
    QRectF badgeBounds() const { return badgeRect().adjusted(-1, -1, 1, 1); }

    void paintUnder(QPainter& p) const {
        const QPointF c = centre();
        p.setPen(QPen(Theme::withOpacity(accent_, 0.1), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle(148).adjusted(0.5, 0.5, -0.5, -0.5));

        const QRectF ring = circle(96).adjusted(2.5, 2.5, -2.5, -2.5);
        p.save();
        p.setOpacity(dimmed_ ? 0.55 : 1);
        NeonGlow ringGlow;
        ringGlow.paint(p, QRectF(rect()), accent_, 12, {ring.x()}, [&](QPainter& g) {
            g.setPen(QPen(Qt::white, 5));
            g.drawEllipse(ring);
        });
        p.setPen(QPen(QBrush(ringGradient(c, accent_, true)), 5));
        p.drawEllipse(ring);
        p.restore();

        QRadialGradient fill(c, 44);
        fill.setColorAt(1.0 / 44, Theme::withOpacity(accent_, 0.35));
        fill.setColorAt(1, Qt::transparent);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(circle(86));

        const QRectF glyph = circle(48);
        NeonGlow symbolGlow;
        symbolGlow.paint(p, QRectF(rect()), accent_, 8, {glyph.x()},
                         [&](QPainter& g) { Icons::draw(g, Symbol("sparkles"), glyph, 32, Qt::white); });
    }

    void paintBadge(QPainter& p) const {
        const QRectF badge = badgeRect();
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(badge);
        p.setBrush(Theme::white(0.12));
        p.drawEllipse(badge);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double ratio = devicePixelRatioF();
        OrbPicture& kept = orbPicture();
        if (kept.renders == 0 || kept.size != size() || kept.ratio != ratio ||
            kept.look != Theme::current() || kept.accent != accent_.rgba() || kept.dimmed != dimmed_) {
            kept.under = clearImage(size(), ratio);
            {
                QPainter q(&kept.under);
                q.setRenderHint(QPainter::Antialiasing);
                paintUnder(q);
            }
            kept.badge = QImage();
            if (dimmed_) {
                kept.badge = clearImage(badgeBounds().size(), ratio);
                QPainter q(&kept.badge);
                q.setRenderHint(QPainter::Antialiasing);
                q.translate(-badgeBounds().topLeft());
                paintBadge(q);
            }
            kept.size = size();
            kept.ratio = ratio;
            kept.look = Theme::current();
            kept.accent = accent_.rgba();
            kept.dimmed = dimmed_;
            ++kept.renders;
        }
        p.drawImage(QPointF(0, 0), kept.under);
        Icons::draw(p, Symbol("sparkles"), circle(48), 32, accent_);
        if (dimmed_) {
            p.drawImage(badgeBounds().topLeft(), kept.badge);
            Icons::draw(p, Symbol("power"), badgeRect(), 11, Qt::white);
        }
    }

private:
    QColor accent_;
    bool dimmed_;
};

// The empty state's round badge.
class AskBadge : public QWidget {
public:
    AskBadge(QColor accent, QWidget* parent) : QWidget(parent), accent_(accent) {
        setFixedSize(46 + 24, 46 + 24); // room for the glow around it
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(rect()).center();
        const QRectF r(c.x() - 23, c.y() - 23, 46, 46);
        QRadialGradient fill(c, 24);
        fill.setColorAt(1.0 / 24, Theme::withOpacity(accent_, 0.35));
        fill.setColorAt(1, Qt::transparent);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(r);
        const QRectF ring = r.adjusted(1.5, 1.5, -1.5, -1.5);
        glow_.paint(p, QRectF(rect()), accent_, 8, {ring.x()}, [&](QPainter& g) {
            g.setPen(QPen(Qt::white, 3));
            g.drawEllipse(ring);
        });
        p.setPen(QPen(QBrush(ringGradient(c, accent_, false)), 3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(ring);
        Icons::draw(p, Symbol("sparkles"), r, 18, accent_);
    }

private:
    QColor accent_;
    NeonGlow glow_;
};

// "Thinking…" and two bars, with a light sweeping through them.
class ThinkingShimmer : public QWidget {
public:
    ThinkingShimmer(QColor accent, QWidget* parent) : QWidget(parent), accent_(accent) {
        setFixedSize(220, textHeight() + 6 + 7 + 6 + 7);
        setAccessibleName(QStringLiteral("Thinking"));
        setObjectName(QStringLiteral("thinking"));
        sweep_.setOnChange([this] { update(); });
        sweep_.setOnSettled([this] {
            if (isVisible()) run();
        });
    }
    double sweep() const { return sweep_.value(); }

protected:
    static QFont font() { return Fonts::system(12.5, Fonts::Weight::semibold); }
    static int textHeight() { return QFontMetrics(font()).height(); }
    void showEvent(QShowEvent*) override { run(); }
    void hideEvent(QHideEvent*) override { sweep_.setValue(0); }
    void run() {
        // The light runs left to right again and again while it is shown.
        sweep_.setValue(0);
        sweep_.animateTo(1, 1.2, QuorvelKit::TimingCurve::linear());
    }
    void shapes(QPainter& p, const QColor& color) {
        p.setPen(color);
        p.setFont(font());
        p.drawText(QRectF(0, 0, width(), textHeight()), Qt::AlignLeft | Qt::AlignVCenter,
                   qs(AskTexts::kThinking));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        const double y = textHeight() + 6;
        p.drawPath(Shapes::capsule(QRectF(0, y, 220, 7)));
        p.drawPath(Shapes::capsule(QRectF(0, y + 13, 170, 7)));
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        shapes(p, Theme::white(0.13));
        const qreal ratio = devicePixelRatioF();
        QImage light(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        light.setDevicePixelRatio(ratio);
        light.fill(Qt::transparent);
        {
            QPainter lp(&light);
            lp.setRenderHint(QPainter::Antialiasing);
            shapes(lp, Qt::white);
            lp.setCompositionMode(QPainter::CompositionMode_SourceIn);
            const double w = width();
            const double band = 0.45 * w;
            const double x = -band + sweep_.value() * (w + band);
            QLinearGradient g(x, 0, x + band, 0);
            g.setColorAt(0, Qt::transparent);
            g.setColorAt(0.25, Theme::withOpacity(accent_, 0.9));
            g.setColorAt(0.5, Theme::white(0.9));
            g.setColorAt(0.75, Theme::withOpacity(accent_, 0.9));
            g.setColorAt(1, Qt::transparent);
            lp.fillRect(QRectF(rect()), g);
        }
        p.drawImage(QPointF(0, 0), light);
    }

private:
    QColor accent_;
    TimedValue sweep_;
};

// A rounded surface with its own corner radii and colours.
class Bubble : public QWidget {
public:
    struct Radii {
        double topLeft, topRight, bottomRight, bottomLeft;
    };
    Bubble(Radii radii, QWidget* parent) : QWidget(parent), radii_(radii) {}
    void setColors(QColor fill, QColor border) {
        fill_ = fill;
        border_ = border;
        update();
    }
    // Painted on the surface, under the content (a picture that leaves).
    std::function<void(QPainter&)> underlay;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPainterPath path = shape(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        p.fillPath(path, fill_);
        if (border_.alpha() > 0) {
            p.setPen(QPen(border_, 1));
            p.drawPath(path);
        }
        if (underlay) {
            p.setClipPath(path);
            underlay(p);
        }
    }
    QPainterPath shape(const QRectF& r) const {
        QPainterPath path;
        path.moveTo(r.left() + radii_.topLeft, r.top());
        path.lineTo(r.right() - radii_.topRight, r.top());
        path.arcTo(QRectF(r.right() - 2 * radii_.topRight, r.top(), 2 * radii_.topRight, 2 * radii_.topRight),
                   90, -90);
        path.lineTo(r.right(), r.bottom() - radii_.bottomRight);
        path.arcTo(QRectF(r.right() - 2 * radii_.bottomRight, r.bottom() - 2 * radii_.bottomRight,
                          2 * radii_.bottomRight, 2 * radii_.bottomRight),
                   0, -90);
        path.lineTo(r.left() + radii_.bottomLeft, r.bottom());
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * radii_.bottomLeft, 2 * radii_.bottomLeft,
                          2 * radii_.bottomLeft),
                   270, -90);
        path.lineTo(r.left(), r.top() + radii_.topLeft);
        path.arcTo(QRectF(r.left(), r.top(), 2 * radii_.topLeft, 2 * radii_.topLeft), 180, -90);
        path.closeSubpath();
        return path;
    }

private:
    Radii radii_;
    QColor fill_, border_;
};

// A symbol before a text, one line.
class SymbolLabel : public QWidget {
public:
    SymbolLabel(Symbol symbol, QString text, QFont font, QColor color, double symbolSize, QWidget* parent)
        : QWidget(parent), symbol_(symbol), text_(std::move(text)), font_(std::move(font)), color_(color),
          symbolSize_(symbolSize) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void set(Symbol symbol, const QString& text) {
        symbol_ = symbol;
        text_ = text;
        setAccessibleName(text);
        updateGeometry();
        update();
    }
    QString text() const { return text_; }
    Symbol symbol() const { return symbol_; }
    QSize sizeHint() const override {
        const QFontMetricsF m(font_);
        return QSize(int(std::ceil(symbolSize_ + 5 + m.horizontalAdvance(text_))) + 1,
                     int(std::ceil(m.height())));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Icons::draw(p, symbol_, QRectF(0, 0, symbolSize_ + 2, height()), symbolSize_, color_);
        p.setFont(font_);
        p.setPen(color_);
        const QString shown =
            QFontMetricsF(font_).elidedText(text_, Qt::ElideRight, width() - symbolSize_ - 5);
        p.drawText(QRectF(symbolSize_ + 5, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }

private:
    Symbol symbol_;
    QString text_;
    QFont font_;
    QColor color_;
    double symbolSize_;
};

// The round send (or stop) button. Its fill, glow and symbol tint follow
// whether it is live (running, or a prompt to send) on the press spring.
class SendButton : public Component {
public:
    SendButton(AskTool& tool, const SpringValue& bounce, QWidget* parent)
        : Component(parent), tool_(tool), bounce_(bounce), liveness_(0, 0.002) {
        setPressStyle(PressStyle::springy(0.85));
        setFixedSize(28 + 16, 28 + 16);
        setCursor(Qt::PointingHandCursor);
        liveness_.setOnChange([this] { update(); });
    }
    bool live() const { return tool_.running() || !empty(); }
    bool empty() const { return tool_.prompt().trimmed().isEmpty(); }
    double liveness() const { return std::clamp(liveness_.value(), 0.0, 1.0); }
    // Follows a change of running or of emptiness; the first reading jumps.
    void sync() {
        const double target = live() ? 1 : 0;
        if (!synced_) {
            synced_ = true;
            liveness_.setValue(target);
        } else if (liveness_.target() != target) {
            liveness_.setTarget(target, Motion::kPress);
        }
        update();
    }

protected:
    void paint(QPainter& p) override {
        const QRectF circle(8, 8, 28, 28);
        const double t = liveness();
        if (t > 0)
            glow_.paint(p, QRectF(rect()), Theme::withOpacity(tool_.accent(), t), 6, {}, [&](QPainter& g) {
                g.setPen(Qt::NoPen);
                g.setBrush(Qt::white);
                g.drawEllipse(circle);
            });
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::mix(Theme::white(0.08), tool_.accent(), t));
        p.drawEllipse(circle);
        const bool running = tool_.running();
        const QColor tint = Theme::mix(Palette::tertiary(), QColor::fromRgbF(0, 0, 0, 0.88f), t);
        Icons::draw(p, running ? Symbol("stop.fill") : Symbol("arrow.up"),
                    circle.translated(0, bounce_.value()), 12, tint);
    }

private:
    AskTool& tool_;
    const SpringValue& bounce_;
    SpringValue liveness_;
    bool synced_ = false;
    NeonGlow glow_;
};

// The hint at the end of the action row. A new text cross-fades with the
// old one on the press spring.
class Hint : public QWidget {
public:
    explicit Hint(QWidget* parent)
        : QWidget(parent), now_(new SymbolLabel(Symbol("doc.on.clipboard"), qs(AskTexts::kHintClipboard),
                                                hintFont(), Palette::tertiary(), 10, this)),
          before_(new SymbolLabel(Symbol("doc.on.clipboard"), QString(), hintFont(), Palette::tertiary(), 10,
                                  this)),
          change_(1, 0.002) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        before_->hide();
        change_.setOnChange([this] { faded(); });
        change_.setOnSettled([this] { before_->hide(); });
    }
    static QFont hintFont() { return Fonts::system(10.5, Fonts::Weight::medium); }
    QString text() const { return now_->text(); }
    double change() const { return std::clamp(change_.value(), 0.0, 1.0); }
    void set(Symbol symbol, const QString& text) {
        if (text == now_->text()) return;
        before_->set(now_->symbol(), now_->text());
        now_->set(symbol, text);
        setAccessibleName(text);
        updateGeometry();
        placeLabels();
        before_->show();
        change_.setValue(0);
        change_.setTarget(1, Motion::kPress);
        faded();
    }
    QSize sizeHint() const override { return now_->sizeHint(); }

protected:
    void resizeEvent(QResizeEvent*) override { placeLabels(); }

private:
    // Both texts end at the row's end, where the hint is anchored.
    void placeLabels() {
        for (SymbolLabel* label : {now_, before_}) {
            const int w = std::min(width(), label->sizeHint().width());
            label->setGeometry(width() - w, 0, w, height());
        }
    }
    void faded() {
        const double t = change();
        for (auto [label, opacity] : {std::pair{now_, t}, std::pair{before_, 1 - t}}) {
            GrabbedTransition::Frame frame{opacity, {}, 1};
            GrabbedTransition* g =
                frame.atRest() ? GrabbedTransition::find(label) : GrabbedTransition::of(label);
            if (g) g->setFrame(this, frame);
        }
        if (!change_.isAnimating()) before_->hide();
    }
    SymbolLabel* now_;
    SymbolLabel* before_;
    SpringValue change_;
};

// The input row's surface: a rounded field whose rim lights up in focus.
class InputRow : public QWidget {
public:
    InputRow(QColor accent, const SpringValue& focus, QWidget* parent)
        : QWidget(parent), accent_(accent), focus_(focus) {
        connect(&FocusVisible::shared(), &FocusVisible::changed, this, qOverload<>(&QWidget::update));
    }
    // The input inside: while the keyboard is in it and in use, the row
    // wears the panel's ring.
    void setInput(const QWidget* input) { input_ = input; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath path = Shapes::roundedRect(r, 18);
        p.fillPath(path, Theme::white(0.07));
        const QColor rest = Theme::white(Theme::isMinimal() ? 0.07 : 0.06);
        p.setPen(QPen(Theme::mix(rest, Theme::withOpacity(accent_, 0.55), focus_.value()), 1));
        p.drawPath(path);
        if (FocusVisible::ringShows(input_)) {
            const double half = Component::kFocusRingWidth / 2;
            Component::paintFocusRing(p, QRectF(rect()).adjusted(half, half, -half, -half), 18);
        }
    }

private:
    QColor accent_;
    const SpringValue& focus_;
    const QWidget* input_ = nullptr;
};

// The input: plain text, 13 points, growing from one to three lines;
// Return sends, Shift+Return breaks the line.
class AskInput : public QPlainTextEdit {
public:
    explicit AskInput(QWidget* parent) : QPlainTextEdit(parent) {
        setFrameShape(QFrame::NoFrame);
        setFont(Fonts::system(13));
        setPlaceholderText(qs(AskTexts::kPlaceholder));
        setAccessibleName(QStringLiteral("Question"));
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setTabChangesFocus(true);
        document()->setDocumentMargin(0);
        viewport()->setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; }"));
        QPalette pal = palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Text, Palette::text());
        pal.setColor(QPalette::PlaceholderText, Palette::tertiary());
        setPalette(pal);
    }
    std::function<void()> onSubmit;
    // The height of `lines` lines of text.
    int heightFor(int lines) const { return lines * fontMetrics().lineSpacing() + 2; }
    int wantedHeight() const {
        int lines = 0;
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
            lines += b.layout() && b.layout()->lineCount() > 0 ? b.layout()->lineCount() : 1;
        return heightFor(std::clamp(lines, 1, 3));
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
            !(e->modifiers() & Qt::ShiftModifier)) {
            if (onSubmit) onSubmit();
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }
};

// A plain container that paints what its owner asks under its children.
class Surface : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void(QPainter&)> underlay;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!underlay) return;
        QPainter p(this);
        underlay(p);
    }
};

} // namespace

int AskTool::orbPictures() {
    return orbPicture().renders;
}

AskTool::AskTool(LanguageModel& model, LiveStatus& status, QColor accent, QWidget* parent)
    : QWidget(parent), model_(model), status_(status), accent_(accent) {
    setAccessibleName(QStringLiteral("Ask"));
    auto* surface = new Surface(this);
    // The empty state and the exchange hand over to each other in place.
    surface->underlay = [this](QPainter& p) { contentChange_.paint(p); };
    requestView_ = surface;

    // Empty state.
    emptyState_ = new QWidget(requestView_);
    {
        auto* row = new QHBoxLayout(emptyState_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(14 - 12);
        row->addStretch(1);
        row->addWidget(new AskBadge(accent, emptyState_), 0, Qt::AlignVCenter);
        auto* column = new QVBoxLayout;
        column->setSpacing(3);
        auto* title = plainLabel(Fonts::system(17, Fonts::Weight::bold, Fonts::Design::rounded),
                                 Palette::text(), emptyState_);
        title->setText(qs(AskTexts::kEmptyTitle));
        auto* message = plainLabel(Fonts::system(12), Palette::secondary(), emptyState_);
        message->setText(qs(AskTexts::kEmptyMessage));
        message->setWordWrap(true);
        message->setMaximumWidth(360);
        column->addStretch(1);
        column->addWidget(title);
        column->addWidget(message);
        column->addStretch(1);
        row->addLayout(column);
        row->addStretch(1);
    }

    // The exchange.
    exchange_ = new QScrollArea(requestView_);
    exchange_->setFrameShape(QFrame::NoFrame);
    exchange_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    exchange_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    exchange_->setWidgetResizable(true);
    exchange_->viewport()->setAutoFillBackground(false);
    exchange_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(10);

    questionRow_ = new QWidget(content);
    {
        auto* row = new QHBoxLayout(questionRow_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addSpacing(80);
        row->addStretch(1);
        auto* bubble = new Bubble({14, 14, 4, 14}, questionRow_);
        bubble->setColors(Theme::isMinimal() ? Theme::white(0.12) : Theme::withOpacity(accent, 0.2),
                          Qt::transparent);
        auto* inner = new QVBoxLayout(bubble);
        inner->setContentsMargins(11, 7, 11, 7);
        inner->setSpacing(3);
        questionAction_ = plainLabel(Fonts::system(10, Fonts::Weight::bold), accent, bubble);
        questionAction_->setAlignment(Qt::AlignRight);
        questionText_ = plainLabel(Fonts::system(12.5), Palette::text(), bubble);
        questionText_->setWordWrap(true);
        questionText_->setMaximumHeight(3 * questionText_->fontMetrics().lineSpacing() + 1);
        inner->addWidget(questionAction_, 0, Qt::AlignRight);
        inner->addWidget(questionText_);
        row->addWidget(bubble);
    }
    column->addWidget(questionRow_);

    answerRow_ = new QWidget(content);
    {
        auto* row = new QHBoxLayout(answerRow_);
        row->setContentsMargins(0, 0, 40, 0);
        row->setSpacing(8);
        auto* avatar = new QWidget(answerRow_);
        avatar->setFixedSize(24, 24);
        avatar->installEventFilter(this);
        avatar->setObjectName(QStringLiteral("avatar"));
        row->addWidget(avatar, 0, Qt::AlignTop);
        auto* bubble = new Bubble({4, 14, 14, 14}, answerRow_);
        bubble->setColors(Theme::white(Theme::isNeon() ? 0.045 : 0.065),
                          Theme::white(Theme::isMinimal() ? 0.07 : 0.06));
        // What the bubble showed before `running` changed fades out here.
        bubble->underlay = [this](QPainter& p) { bubbleChange_.paint(p); };
        answerBubble_ = bubble;
        auto* inner = new QVBoxLayout(bubble);
        inner->setContentsMargins(11, 9, 11, 9);
        inner->setSpacing(7);
        errorRow_ = new QWidget(bubble);
        {
            auto* h = new QHBoxLayout(errorRow_);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(5);
            auto* icon = new SymbolLabel(Symbol("exclamationmark.triangle.fill"), QString(),
                                         Fonts::system(12.5), QColor(255, 159, 10), 12, errorRow_);
            icon->setFixedWidth(14);
            h->addWidget(icon, 0, Qt::AlignTop);
            errorLabel_ = plainLabel(Fonts::system(12.5), QColor(255, 159, 10), errorRow_);
            errorLabel_->setWordWrap(true);
            h->addWidget(errorLabel_, 1);
        }
        inner->addWidget(errorRow_);
        answerText_ = new AnswerText(bubble);
        inner->addWidget(answerText_);
        shimmer_ = new ThinkingShimmer(accent, bubble);
        inner->addWidget(shimmer_);
        buttonRow_ = new QWidget(bubble);
        {
            auto* h = new QHBoxLayout(buttonRow_);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(6);
            copy_ = new ChipButton(
                QStringLiteral("Copy"), Symbol("doc.on.doc"), false, Qt::white, [this] { copyAnswer(); },
                buttonRow_);
            again_ = new ChipButton(
                QStringLiteral("Again"), Symbol("arrow.clockwise"), false, Qt::white, [this] { again(); },
                buttonRow_);
            h->addWidget(copy_);
            h->addWidget(again_);
            h->addStretch(1);
        }
        inner->addWidget(buttonRow_);
        row->addWidget(bubble, 1);
        // Their pictures are taken on their own, over the bubble's surface:
        // no window colour behind them.
        for (QWidget* w : {errorRow_, static_cast<QWidget*>(answerText_), shimmer_})
            w->setAttribute(Qt::WA_NoSystemBackground);
    }
    column->addWidget(answerRow_);
    column->addStretch(1);
    // The rows rise into place each time the exchange or the question comes.
    Entrance::appear(questionRow_, 0)->setReplays(true);
    Entrance::appear(answerRow_, 1)->setReplays(true);
    Entrance::appear(emptyState_, 0)->setReplays(true);
    // Copy and Again come and go fading, 4 points below their place.
    buttonRow_->hide();
    buttonsIn_.setOnChange([this] { buttonsMoved(); });
    buttonsIn_.setOnSettled([this] {
        if (!buttonsWanted_) buttonRow_->hide();
        buttonsMoved();
    });
    exchange_->setWidget(content);
    // The scroll area paints its page by default; the panel shows through.
    content->setAutoFillBackground(false);

    // Actions.
    const AskAction textActions[3] = {AskAction::rewrite, AskAction::summarize, AskAction::actionItems};
    for (int i = 0; i < 3; ++i) {
        const AskAction a = textActions[i];
        chips_[i] = new ChipButton(
            qs(AskTexts::title(a)), Symbol::namedOrFallback(AskTexts::symbol(a)), false, accent,
            [this, a] { send(a); }, requestView_);
    }
    hint_ = new Hint(requestView_);

    // Input.
    inputRow_ = new InputRow(accent, focusRim_, requestView_);
    auto* input = new AskInput(inputRow_);
    input->onSubmit = [this] { send(AskAction::ask); };
    input_ = input;
    static_cast<InputRow*>(inputRow_)->setInput(input);
    input_->installEventFilter(this);
    input_->viewport()->installEventFilter(this);
    connect(input_, &QPlainTextEdit::textChanged, this, [this] {
        prompt_ = input_->toPlainText();
        sync();
        layoutChildren();
    });
    send_ = new SendButton(*this, bounce_, inputRow_);
    send_->setAction([this] { sendOrStop(); });
    bounce_.setOnChange([this] { send_->update(); });
    focusRim_.setOnChange([this] { inputRow_->update(); });

    sync();
    syncFace(false);
}

AskTool::~AskTool() {
    // The view is going: no answer may reach it any more.
    ++generation_;
    if (task_) task_->abort();
}

ChipButton* AskTool::actionChip(AskAction action) const {
    switch (action) {
    case AskAction::rewrite:
        return chips_[0];
    case AskAction::summarize:
        return chips_[1];
    case AskAction::actionItems:
        return chips_[2];
    case AskAction::ask:
        break;
    }
    return nullptr;
}

void AskTool::setPrompt(const QString& text) {
    if (input_->toPlainText() != text) input_->setPlainText(text);
    prompt_ = text;
    sync();
}

void AskTool::refreshAvailability() {
    const int probe = ++probeGeneration_;
    QPointer<AskTool> self = this;
    model_.probe(this, [self, probe](ModelProbe result) {
        if (!self || probe != self->probeGeneration_) return;
        self->availability_ = result.availability;
        if (result.availability == AskAvailability::available) self->modelName_ = result.model;
        self->missingModel_ = result.missingModel;
        self->listedModels_ = result.listed;
        self->syncFace(probe == self->animatedProbe_);
    });
}

void AskTool::availabilityAction() {
    if (availability_ == AskAvailability::notEnabled || !missingModel_.isEmpty()) {
        openSettings();
        return;
    }
    checkAgain();
}

void AskTool::openSettings() {
    // The server's address and the model are one section of a long page.
    SettingsRoute::open(SettingsTab::tools, QString::fromLatin1(QuorvelKit::AskKeys::settingsSection));
}

void AskTool::checkAgain() {
    refreshAvailability();
    animatedProbe_ = probeGeneration_;
}

QString AskTool::notListedMessage() const {
    if (availability_ != AskAvailability::notReady || missingModel_.isEmpty()) return {};
    std::vector<std::string> listed;
    for (const QString& id : listedModels_)
        listed.push_back(id.toStdString());
    return qs(AskTexts::notListedMessage(missingModel_.toStdString(), listed));
}

void AskTool::send(AskAction action) {
    QString text = prompt_.trimmed();
    if (action != AskAction::ask && text.isEmpty()) text = QApplication::clipboard()->text().trimmed();
    if (text.isEmpty()) {
        lastAction_.reset();
        errorText_ = qs(AskTexts::emptyInput(action));
        answer_.clear();
        sync();
        return;
    }
    // The newer request owns the state from here on; the old one ends
    // without touching it.
    const int generation = ++generation_;
    if (task_) task_->abort();
    ++sends_;
    lastAction_ = action;
    asked_ = text;
    answer_.clear();
    errorText_.reset();
    running_ = true;
    if (action == AskAction::ask) setPrompt(QString());
    bounce_.setValue(-4);
    bounce_.setTarget(0, QuorvelKit::Spring{0.3, 0.45, 0});
    ModelAnswer* task = model_.answer(modelName_, qs(AskTexts::instructions(action)), text, this);
    task_ = task;
    connect(task, &ModelAnswer::snapshot, this, [this, generation](const QString& whole) {
        if (generation != generation_) return;
        // A model streams far more often than the screen shows frames: the
        // state takes every snapshot, the view the newest once a frame.
        answer_ = whole;
        answerFrame_.request();
    });
    connect(task, &ModelAnswer::finished, this, [this, generation, task](const ModelOutcome& outcome) {
        task->deleteLater();
        finished(generation, outcome);
    });
    sync();
}

void AskTool::finished(int generation, const ModelOutcome& outcome) {
    if (generation != generation_) return;
    if (outcome.kind == ModelOutcome::Kind::failed)
        errorText_ =
            QString::fromStdString(AskTexts::failure(outcome.failure, outcome.description.toStdString()));
    running_ = false;
    task_ = nullptr;
    sync();
    // The last words and Copy / Again under them come into view.
    scrollToEnd();
}

void AskTool::sendOrStop() {
    if (running_)
        stop();
    else
        send(AskAction::ask);
}

void AskTool::stop() {
    if (task_) task_->abort();
}

void AskTool::again() {
    if (lastAction_) send(*lastAction_);
}

void AskTool::copyAnswer() {
    QApplication::clipboard()->setText(answer_);
    status_.showFlash(qs(AskTexts::kCopied));
}

QString AskTool::hintText() const {
    return static_cast<Hint*>(hint_)->text();
}

double AskTool::hintChange() const {
    return static_cast<Hint*>(hint_)->change();
}

double AskTool::sendLiveness() const {
    return static_cast<SendButton*>(send_)->liveness();
}

bool AskTool::showsEmptyState() const {
    return !emptyState_->isHidden();
}
bool AskTool::showsQuestion() const {
    return !exchange_->isHidden() && !questionRow_->isHidden();
}
bool AskTool::showsShimmer() const {
    return !exchange_->isHidden() && !shimmer_->isHidden();
}
bool AskTool::showsButtonRow() const {
    return !exchange_->isHidden() && buttonsWanted_;
}
QString AskTool::shownAnswer() const {
    return answerText_->isHidden() ? QString() : static_cast<AnswerText*>(answerText_)->text();
}
QString AskTool::shownError() const {
    return errorRow_->isHidden() ? QString() : errorLabel_->text();
}

void AskTool::answerArrived() {
    // More words of an answer already on screen: only the text changes.
    if (answerText_->isHidden() || errorText_) {
        sync();
    } else {
        answerFrame_.cancel();
        static_cast<AnswerText*>(answerText_)->setText(answer_);
    }
    scrollToEnd();
}

void AskTool::sync() {
    // Whatever was waiting for the next frame is shown now.
    answerFrame_.cancel();
    const bool exchangeShown = !exchange_->isHidden();
    const bool empty = !lastAction_ && !errorText_;
    if (empty != showingEmpty_) {
        showingEmpty_ = empty;
        QWidget* to = empty ? emptyState_ : static_cast<QWidget*>(exchange_);
        contentChange_.run(empty ? static_cast<QWidget*>(exchange_) : emptyState_, to, Motion::kAppear);
    }
    emptyState_->setVisible(empty);
    exchange_->setVisible(!empty);
    questionRow_->setVisible(lastAction_.has_value());
    if (lastAction_) {
        questionAction_->setVisible(*lastAction_ != AskAction::ask);
        questionAction_->setText(qs(AskTexts::title(*lastAction_)));
        questionText_->setText(asked_);
    }
    const bool showAnswer = !errorText_ && (!answer_.isEmpty() || !running_);
    // The bubble's content changes on the entrance spring when `running`
    // does (thinking gives way to the answer, or to what went wrong, and an
    // old answer to thinking); a change while it runs (the first words)
    // simply shows. The exchange coming in as a whole brings its own fade.
    QWidget* content = errorText_ ? errorRow_ : showAnswer ? static_cast<QWidget*>(answerText_) : shimmer_;
    if (running_ != bubbleRunning_ && exchangeShown && !empty && content != bubbleContent_ &&
        bubbleContent_ && !bubbleContent_->isHidden())
        bubbleChange_.run(bubbleContent_, content, Motion::kAppear);
    bubbleRunning_ = running_;
    bubbleContent_ = content;
    errorRow_->setVisible(errorText_.has_value());
    if (errorText_) errorLabel_->setText(*errorText_);
    answerText_->setVisible(showAnswer);
    static_cast<AnswerText*>(answerText_)->setText(answer_);
    shimmer_->setVisible(!errorText_ && !showAnswer);
    const bool buttons = !answer_.isEmpty() && !running_;
    if (buttons != buttonsWanted_) {
        buttonsWanted_ = buttons;
        // A row on its way out takes no clicks.
        buttonRow_->setAttribute(Qt::WA_TransparentForMouseEvents, !buttons);
        if (buttons && buttonRow_->isHidden()) {
            buttonsIn_.setValue(0);
            buttonRow_->show();
        }
        buttonsIn_.setTarget(buttons ? 1 : 0, Motion::kAppear);
        if (!buttons && !buttonsIn_.isAnimating()) buttonRow_->hide();
        buttonsMoved();
    }
    again_->setVisible(lastAction_ && *lastAction_ != AskAction::ask);

    const AskAction textActions[3] = {AskAction::rewrite, AskAction::summarize, AskAction::actionItems};
    for (int i = 0; i < 3; ++i) {
        chips_[i]->setActive(running_ && lastAction_ == textActions[i]);
        chips_[i]->setEnabled(!running_);
    }
    auto* hint = static_cast<Hint*>(hint_);
    if (prompt_.isEmpty())
        hint->set(Symbol("doc.on.clipboard"), qs(AskTexts::kHintClipboard));
    else
        hint->set(Symbol("text.cursor"), qs(AskTexts::kHintText));

    const bool emptyPrompt = prompt_.trimmed().isEmpty();
    send_->setEnabled(running_ || !emptyPrompt);
    const QString sendName = running_ ? QStringLiteral("Stop") : QStringLiteral("Send");
    send_->setToolTip(sendName);
    send_->setAccessibleName(sendName);
    static_cast<SendButton*>(send_)->sync();
    layoutChildren();
}

void AskTool::syncFace(bool animated) {
    // Until the first check answers there is no model to name in a
    // request: the probing face stands in for the request view.
    const bool request = availability_ == AskAvailability::available;
    const bool panel = !request;
    QWidget* before =
        hero_ ? static_cast<QWidget*>(hero_) : (requestView_->isHidden() ? nullptr : requestView_);
    StateHero* oldHero = nullptr;
    const QString notListed = notListedMessage();
    if (panel && (!hero_ || faceShown_ != availability_ || faceNotListed_ != notListed)) {
        oldHero = hero_;
        StateHeroContent content;
        content.eyebrow = qs(AskTexts::kEyebrow);
        content.accent = accent_;
        content.footnote = qs(AskTexts::kFootnote);
        content.footnoteSymbol = Symbol("lock.fill");
        QWidget* art = nullptr;
        if (!availability_) {
            content.title = qs(AskTexts::kProbingTitle);
            content.message = qs(AskTexts::kProbingMessage);
            art = new HeroGlyph(Symbol("sparkles"), std::nullopt, accent_, true);
        } else if (!notListed.isEmpty()) {
            // The server answers; only the settings (or the server's own
            // models) can change what it says. Both ways are offered.
            const auto off = AskTexts::panel(AskAvailability::notEnabled);
            content.title = qs(AskTexts::kNotListedTitle);
            content.message = notListed;
            content.actionTitle = qs(*off.buttonTitle);
            content.actionSymbol = Symbol::namedOrFallback(*off.buttonSymbol);
            content.action = [this] { availabilityAction(); };
            content.secondaryTitle = qs(AskTexts::kCheckAgain);
            content.secondarySymbol = Symbol::namedOrFallback(AskTexts::kCheckAgainSymbol);
            content.secondary = [this] { checkAgain(); };
            art = new AskOrb(accent_, false);
        } else {
            const auto texts = AskTexts::panel(*availability_);
            content.title = qs(texts.title);
            content.message = qs(texts.message);
            if (texts.buttonTitle) {
                content.actionTitle = qs(*texts.buttonTitle);
                content.actionSymbol = Symbol::namedOrFallback(*texts.buttonSymbol);
                content.action = [this] { availabilityAction(); };
            }
            art = new AskOrb(accent_, *availability_ != AskAvailability::notReady);
        }
        hero_ = new StateHero(content, art, this);
    } else if (!panel && hero_) {
        oldHero = hero_;
        hero_ = nullptr;
    }
    faceShown_ = availability_;
    faceNotListed_ = notListed;
    QWidget* after = hero_ ? static_cast<QWidget*>(hero_) : (request ? requestView_ : nullptr);
    layoutChildren();
    // "Check again" changes the face with the entrance spring: the old one
    // fades out as the new one fades in. The first check shows its face
    // at once.
    if (after != before && animated) faceChange_.run(before, after, Motion::kAppear);
    if (oldHero) {
        // Its own button may be what asked; it goes once that is done.
        oldHero->hide();
        oldHero->deleteLater();
    }
    requestView_->setVisible(request);
    if (hero_) hero_->show();
}

void AskTool::scrollToEnd() {
    // The page as wide as the view and as tall as its content is there.
    QWidget* page = exchange_->widget();
    const QSize view = exchange_->viewport()->size();
    const int height =
        page->hasHeightForWidth() ? page->heightForWidth(view.width()) : page->sizeHint().height();
    page->resize(view.width(), std::max(view.height(), height));
    QScrollBar* bar = exchange_->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void AskTool::layoutChildren() {
    const QRect r = rect();
    if (hero_) hero_->setGeometry(r);
    requestView_->setGeometry(r);
    auto* input = static_cast<AskInput*>(input_);
    const int fieldHeight = input->wantedHeight();
    const int rowHeight = std::max(36, fieldHeight + 12 + 8);
    const int inputTop = r.height() - rowHeight;
    inputRow_->setGeometry(0, inputTop, r.width(), rowHeight);
    // The send button sits at the bottom of the row, 5 points from its end
    // (its frame carries 8 points of room for the press and the glow).
    send_->move(r.width() - 5 - 28 - 8, rowHeight - 4 - 28 - 8);
    input_->setGeometry(12, 4 + 6, std::max(0, r.width() - 12 - 8 - 28 - 5), rowHeight - 8 - 12);

    const int chipHeight = chips_[0]->sizeHint().height();
    const int actionsTop = inputTop - 8 - chipHeight;
    int x = 0;
    for (auto* chip : chips_) {
        const QSize s = chip->sizeHint();
        chip->setGeometry(x, actionsTop, s.width(), chipHeight);
        x += s.width() + 6;
    }
    const int hintWidth = hint_->sizeHint().width();
    const int hintX = std::max(x - 6 + 4, r.width() - hintWidth);
    hint_->setGeometry(hintX, actionsTop, r.width() - hintX, chipHeight);

    const QRect area(0, 0, r.width(), std::max(0, actionsTop - 8));
    emptyState_->setGeometry(area);
    exchange_->setGeometry(area);

    // The question bubble is as wide as its text, up to the row's width
    // less the 80 points kept free before it.
    const QFontMetricsF m(questionText_->font());
    double natural = 0;
    for (const QString& line : asked_.split(QLatin1Char('\n')))
        natural = std::max(natural, m.horizontalAdvance(line));
    if (!questionAction_->isHidden())
        natural = std::max(natural,
                           QFontMetricsF(questionAction_->font()).horizontalAdvance(questionAction_->text()));
    const int room = std::max(40, area.width() - 80 - 22);
    questionText_->setFixedWidth(std::min(room, int(std::ceil(natural)) + 2));
    questionRow_->layout()->invalidate();
    questionRow_->layout()->activate();
    exchange_->widget()->layout()->activate();
}

void AskTool::resizeEvent(QResizeEvent*) {
    layoutChildren();
}

void AskTool::paintEvent(QPaintEvent*) {
    if (!faceChange_.leaving().isShowing()) return;
    QPainter p(this);
    faceChange_.paint(p);
}

void AskTool::buttonsMoved() {
    const double shown = buttonsIn_.value();
    GrabbedTransition::Frame frame;
    if (buttonsIn_.isAnimating() || !buttonsWanted_)
        frame = {std::clamp(shown, 0.0, 1.0), QPointF(0, 4 * (1 - shown)), 1};
    GrabbedTransition* t =
        frame.atRest() ? GrabbedTransition::find(buttonRow_) : GrabbedTransition::of(buttonRow_);
    if (t) t->setFrame(this, frame);
}

void AskTool::showEvent(QShowEvent*) {
    if (!appeared_) {
        appeared_ = true;
        refreshAvailability();
    }
}

void AskTool::hideEvent(QHideEvent*) {
    appeared_ = false;
    stop();
}

bool AskTool::eventFilter(QObject* watched, QEvent* event) {
    if (watched->objectName() == QLatin1String("avatar") && event->type() == QEvent::Paint) {
        auto* w = static_cast<QWidget*>(watched);
        QPainter p(w);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::withOpacity(accent_, 0.18));
        p.drawEllipse(QRectF(w->rect()));
        Icons::draw(p, Symbol("sparkles"), QRectF(w->rect()), 11, accent_);
        return true;
    }
    if (input_ && (watched == input_ || watched == input_->viewport())) {
        if (event->type() == QEvent::MouseButtonPress) {
            KeyboardFocus::request(input_);
            focused_ = true;
            focusRim_.setTarget(1, Motion::kPress);
        } else if (event->type() == QEvent::FocusIn) {
            focused_ = true;
            focusRim_.setTarget(1, Motion::kPress);
            inputRow_->update();
        } else if (event->type() == QEvent::FocusOut) {
            focused_ = false;
            focusRim_.setTarget(0, Motion::kPress);
            inputRow_->update();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Quorvel
