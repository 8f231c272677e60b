#include "Quorvel/Design/Tokens/LaidOutText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHashFunctions>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace Quorvel {

double layOutSpaced(QTextLayout& layout, double width, double spacing, QTextOption::WrapMode wrap,
                    std::vector<double>* tops) {
    QTextOption option;
    option.setWrapMode(wrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(0.0, width));
        line.setPosition(QPointF(0, y));
        if (tops) tops->push_back(y);
        y += line.height() + spacing;
        ++lines;
    }
    layout.endLayout();
    return lines ? y - spacing : 0;
}

namespace LaidOutText {

namespace {

// A few hundred: every text on screen in every look, with room for figures
// that change; past it the table starts again rather than grow.
constexpr size_t kMaxKept = 384;

enum class Kind { box, baseline, spaced, advance, elided };

struct Key {
    Kind kind;
    QString text;
    QFont font;
    int dpi;      // the device's, which the painter's font is sized for (0: none)
    int flags;    // box: the flags that change the layout; spaced: the wrap mode
    double width; // where lines wrap (0 when they do not)
    double spacing;
    bool operator==(const Key& o) const {
        return kind == o.kind && dpi == o.dpi && flags == o.flags && width == o.width &&
               spacing == o.spacing && text == o.text && font == o.font;
    }
};

struct KeyHash {
    size_t operator()(const Key& k) const {
        return qHashMulti(0, int(k.kind), k.text, k.font, k.dpi, k.flags, k.width, k.spacing);
    }
};

struct Line {
    double bottom; // the laid-out height once this line is placed
    double widest; // the widest line up to this one
};

struct Entry {
    std::unique_ptr<QTextLayout> layout;
    std::vector<Line> lines; // box
    double extent = 0;       // advance: the advance; spaced: the height
    QString text;            // elided: the text as cut
    bool direct = false;     // text the kept layout would not draw as QPainter does
};

std::unordered_map<Key, Entry, KeyHash>& table() {
    static thread_local std::unordered_map<Key, Entry, KeyHash> kept;
    return kept;
}

template <typename Build> const Entry& kept(Key&& key, Build&& build) {
    auto& t = table();
    auto it = t.find(key);
    if (it != t.end()) return it->second;
    if (t.size() >= kMaxKept) t.clear();
    Entry entry;
    build(key, entry);
    return t.emplace(std::move(key), std::move(entry)).first->second;
}

int deviceDpi(const QPainter& painter) {
    const QPaintDevice* device = painter.device();
    return device ? device->logicalDpiY() : 0;
}

bool decorated(const QFont& font) {
    return font.underline() || font.overline() || font.strikeOut();
}

// Whether `font`'s letters would come out less than a device pixel high
// through the painter (a label popping in from nothing, scaled by a few
// hundredths): nothing of them could be seen, and Qt's glyph cache draws a
// colour glyph that small into an empty picture, which QPainter refuses
// with a warning. Only a scaling transform can make them that small.
bool underAPixel(const QPainter& painter, const QFont& font) {
    const QTransform& device = painter.deviceTransform();
    if (device.type() < QTransform::TxScale) return false;
    double size = font.pixelSize();
    if (size <= 0) size = font.pointSizeF() * std::max(deviceDpi(painter), 1) / 72.0;
    const double scale = std::sqrt(std::abs(device.determinant()));
    return size * scale < 1;
}

constexpr int kLayoutFlags = Qt::TextWordWrap | Qt::TextWrapAnywhere | Qt::TextSingleLine;
// Flags whose effect the kept layout does not reproduce.
constexpr int kDirectFlags = Qt::TextShowMnemonic | Qt::TextHideMnemonic | Qt::TextExpandTabs |
                             Qt::TextJustificationForced | Qt::AlignJustify | Qt::TextForceLeftToRight |
                             Qt::TextForceRightToLeft | Qt::TextLongestVariant | Qt::AlignAbsolute;

// The layout QPainter::drawText(rect, flags, text) makes: line breaks and
// tabs turned into what it draws, lines on whole pixels one font leading
// apart, aligned afterwards.
void buildBox(const Key& key, Entry& entry) {
    const bool singleLine = key.flags & Qt::TextSingleLine;
    QString text = key.text;
    for (QChar& c : text) {
        if (c == u'\r' || (singleLine && c == u'\n'))
            c = u' ';
        else if (c == u'\n')
            c = QChar::LineSeparator;
        else if (c == u'\t')
            c = u' ';
        else if (c == u'\x9c')
            entry.direct = true; // several variants of the text, the first that fits drawn
    }
    if (entry.direct) return;
    entry.layout = std::make_unique<QTextLayout>(text, key.font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    if (key.flags & Qt::TextWrapAnywhere) option.setWrapMode(QTextOption::WrapAnywhere);
    entry.layout->setTextOption(option);
    // Kept whole: by default a layout lets go of its shaped glyphs once laid
    // out and shapes them again on every draw.
    entry.layout->setCacheEnabled(true);
    const bool wraps = key.flags & (Qt::TextWordWrap | Qt::TextWrapAnywhere);
    const double lineWidth = wraps ? std::max(0.0, key.width) : double(0x01000000);
    const double leading = QFontMetricsF(key.font).leading();
    double height = -leading, widest = 0;
    entry.layout->beginLayout();
    for (QTextLine line = entry.layout->createLine(); line.isValid(); line = entry.layout->createLine()) {
        line.setLineWidth(lineWidth);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        widest = std::max(widest, line.naturalTextWidth());
        entry.lines.push_back({height, widest});
    }
    entry.layout->endLayout();
}

} // namespace

void draw(QPainter& painter, const QRectF& r, int flags, const QString& text) {
    if (text.isEmpty() || (flags & Qt::TextDontPrint)) return;
    const QFont& font = painter.font();
    if (underAPixel(painter, font)) return;
    if ((flags & kDirectFlags) || painter.layoutDirection() == Qt::RightToLeft || decorated(font)) {
        painter.drawText(r, flags, text);
        return;
    }
    const bool wraps = flags & (Qt::TextWordWrap | Qt::TextWrapAnywhere);
    const Entry& e = kept(Key{Kind::box, text, font, deviceDpi(painter), flags & kLayoutFlags,
                              wraps ? std::max(0.0, r.width()) : 0.0, 0},
                          buildBox);
    if (e.direct || e.lines.empty()) {
        if (e.direct) painter.drawText(r, flags, text);
        return;
    }
    // drawText lays lines out only until they fill the box unless told not
    // to clip; those are the lines it aligns and draws.
    const bool dontClip = flags & Qt::TextDontClip;
    size_t count = e.lines.size();
    if (!dontClip) {
        for (size_t i = 0; i < e.lines.size(); ++i) {
            if (e.lines[i].bottom >= r.height()) {
                count = i + 1;
                break;
            }
        }
    }
    const double height = e.lines[count - 1].bottom, width = e.lines[count - 1].widest;
    double yoff = 0, xoff = 0;
    if (flags & Qt::AlignBottom)
        yoff = r.height() - height;
    else if (flags & Qt::AlignVCenter)
        yoff = (r.height() - height) / 2;
    if (flags & Qt::AlignRight)
        xoff = r.width() - width;
    else if (flags & Qt::AlignHCenter)
        xoff = (r.width() - width) / 2;
    const QRectF bounds(r.x() + xoff, r.y() + yoff, width, height);
    const bool clip = !dontClip && !r.contains(bounds);
    if (clip) {
        painter.save();
        painter.setClipRect(r, Qt::IntersectClip);
    }
    for (size_t i = 0; i < count; ++i) {
        const QTextLine line = e.layout->lineAt(int(i));
        const double advance = line.horizontalAdvance();
        double x = 0;
        if (flags & Qt::AlignRight)
            x = r.width() - advance;
        else if (flags & Qt::AlignHCenter)
            x = (r.width() - advance) / 2;
        line.draw(&painter, QPointF(r.x() + x, r.y() + yoff));
    }
    if (clip) painter.restore();
}

double boxHeight(const QFont& font, double width, int flags, const QString& text) {
    if (text.isEmpty() || (flags & kDirectFlags)) {
        return QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1e6), flags, text).height();
    }
    const bool wraps = flags & (Qt::TextWordWrap | Qt::TextWrapAnywhere);
    const Entry& e = kept(
        Key{Kind::box, text, font, 0, flags & kLayoutFlags, wraps ? std::max(0.0, width) : 0.0, 0}, buildBox);
    if (e.direct) return QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1e6), flags, text).height();
    return e.lines.empty() ? 0 : e.lines.back().bottom;
}

namespace {
const Entry& baselineEntry(QPainter& painter, const QString& text) {
    return kept(Key{Kind::baseline, text, painter.font(), deviceDpi(painter), 0, 0, 0},
                [](const Key& key, Entry& entry) {
                    for (QChar c : key.text) {
                        // Breaks, tabs and length variants are drawn by
                        // QPainter's own rules, not a layout's.
                        if (c == u'\n' || c == u'\r' || c == u'\t' || c == u'\x9c' ||
                            c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
                            entry.direct = true;
                            return;
                        }
                    }
                    entry.layout = std::make_unique<QTextLayout>(key.text, key.font);
                    QTextOption option;
                    option.setTextDirection(Qt::LeftToRight);
                    option.setWrapMode(QTextOption::NoWrap);
                    entry.layout->setTextOption(option);
                    entry.layout->setCacheEnabled(true);
                    entry.layout->beginLayout();
                    QTextLine line = entry.layout->createLine();
                    if (line.isValid()) {
                        line.setLineWidth(double(0x01000000));
                        line.setPosition(QPointF(0, 0));
                    }
                    entry.layout->endLayout();
                });
}
} // namespace

void draw(QPainter& painter, const QPointF& baseline, const QString& text) {
    if (text.isEmpty() || underAPixel(painter, painter.font())) return;
    if (painter.layoutDirection() == Qt::RightToLeft || decorated(painter.font())) {
        painter.drawText(baseline, text);
        return;
    }
    const Entry& e = baselineEntry(painter, text);
    if (e.direct || !e.layout || e.layout->lineCount() == 0) {
        painter.drawText(baseline, text);
        return;
    }
    const QTextLine line = e.layout->lineAt(0);
    line.draw(&painter, QPointF(baseline.x(), baseline.y() - line.ascent()));
}

namespace {
double advanceFor(const QFont& font, int dpi, const QString& text) {
    return kept(Key{Kind::advance, text, font, dpi, 0, 0, 0},
                [](const Key& key, Entry& entry) {
                    entry.extent = QFontMetricsF(key.font).horizontalAdvance(key.text);
                })
        .extent;
}
} // namespace

double advance(QPainter& painter, const QString& text) {
    if (text.isEmpty()) return 0;
    return advanceFor(painter.font(), deviceDpi(painter), text);
}

double advance(const QFont& font, const QString& text) {
    if (text.isEmpty()) return 0;
    return advanceFor(font, 0, text);
}

QString elided(QPainter& painter, const QString& text, Qt::TextElideMode mode, double width) {
    if (text.isEmpty()) return text;
    return kept(Key{Kind::elided, text, painter.font(), deviceDpi(painter), int(mode), width, 0},
                [](const Key& key, Entry& entry) {
                    entry.text =
                        QFontMetricsF(key.font).elidedText(key.text, Qt::TextElideMode(key.flags), key.width);
                })
        .text;
}

namespace {
const Entry& spacedEntry(const QFont& font, const QString& text, double width, double spacing,
                         QTextOption::WrapMode wrap) {
    return kept(Key{Kind::spaced, text, font, 0, int(wrap), width, spacing}, [](const Key& key,
                                                                                Entry& entry) {
        entry.layout = std::make_unique<QTextLayout>(key.text, key.font);
        entry.layout->setCacheEnabled(true);
        entry.extent = layOutSpaced(*entry.layout, key.width, key.spacing, QTextOption::WrapMode(key.flags));
    });
}
} // namespace

double spacedHeight(const QFont& font, const QString& text, double width, double spacing,
                    QTextOption::WrapMode wrap) {
    return spacedEntry(font, text, width, spacing, wrap).extent;
}

void drawSpaced(QPainter& painter, const QPointF& topLeft, const QFont& font, const QString& text,
                double width, double spacing, QTextOption::WrapMode wrap) {
    if (underAPixel(painter, font)) return;
    spacedEntry(font, text, width, spacing, wrap).layout->draw(&painter, topLeft);
}

int keptCount() {
    return int(table().size());
}

} // namespace LaidOutText
} // namespace Quorvel
