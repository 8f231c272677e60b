/*
 * Builds the design's fonts, and measures and draws text whose digits all take equal room. Each
 * digit gets a cell as wide as the font's widest digit, while other characters keep their natural
 * advance. The measuring functions take a font and the drawing ones use the painter's, so a caller
 * that measures first must draw with that same font set on the painter.
 */
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/LaidOutText.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>

namespace Quorvel::Fonts {

namespace {
int qtWeight(Weight w, Design d) {
    // Quicksand stops at bold.
    switch (w) {
    case Weight::regular:
        return QFont::Normal;
    case Weight::medium:
        return QFont::Medium;
    case Weight::semibold:
        // For the rounded design semibold already becomes bold, so semibold, bold and heavy look
        // alike there.
        return d == Design::rounded ? QFont::Bold : QFont::DemiBold;
    case Weight::bold:
        return QFont::Bold;
    case Weight::heavy:
        return d == Design::rounded ? QFont::Bold : QFont::ExtraBold;
    }
    return QFont::Normal;
}

// Only ASCII digits count; digits of other scripts are measured and drawn like any other
// character.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

double digitCell(const QFontMetricsF& fm) {
    double widest = 0;
    for (char c = '0'; c <= '9'; ++c)
        widest = std::max(widest, fm.horizontalAdvance(QChar(c)));
    return widest;
}
} // namespace

// A size of 16 becomes 16 × 72 / 96 = 12 points. Sizes below 1 are raised to 1, because QFont
// needs a point size above zero.
QFont system(double size, Weight weight, Design design, double tracking) {
    QFont font;
    font.setFamilies(
        {design == Design::rounded ? QString(kRounded) : QString(kSans), QString(kSans), QString(kEmoji)});
    // Sizes are device-independent pixels: QFont::setPixelSize only takes
    // whole pixels, so convert to points at the reference 96 dpi that Qt
    // uses for images and for screens without a scale.
    font.setPointSizeF(std::max(1.0, size) * 72.0 / 96.0);
    font.setWeight(QFont::Weight(qtWeight(weight, design)));
    font.setHintingPreference(QFont::PreferNoHinting);
    if (tracking != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

void applyApplicationFont() {
    QApplication::setFont(system(13));
}

double tabularWidth(const QFont& font, const QString& text) {
    const QFontMetricsF fm(font);
    const double cell = digitCell(fm);
    double width = 0;
    for (QChar c : text)
        width += isDigit(c) ? cell : fm.horizontalAdvance(c);
    return width;
}

// Each entry is the left edge of its character's cell, counted from the start of the text: with a
// cell of 8 and a colon of 3, "1:2" gives 0, 8 and 11.
std::vector<double> tabularOffsets(const QFont& font, const QString& text) {
    const QFontMetricsF fm(font);
    const double cell = digitCell(fm);
    std::vector<double> out;
    out.reserve(size_t(text.size()));
    double x = 0;
    for (QChar c : text) {
        out.push_back(x);
        x += isDigit(c) ? cell : fm.horizontalAdvance(c);
    }
    return out;
}

void drawTabular(QPainter& painter, const QPointF& origin, const QString& text) {
    const QFontMetricsF fm(painter.font());
    const double cell = digitCell(fm);
    double x = origin.x();
    // Runs of non-digits are drawn whole so that their kerning and any
    // emoji or combining marks survive. Digits and runs come from kept
    // layouts: figures are redrawn on every frame while they count.
    int i = 0;
    while (i < text.size()) {
        if (isDigit(text[i])) {
            const double w = fm.horizontalAdvance(text[i]);
            // A narrow digit is centred in its cell: one 5 wide in a cell of 8 starts 1.5 in, and
            // x still moves on by 8.
            LaidOutText::draw(painter, QPointF(x + (cell - w) / 2, origin.y()), QString(text[i]));
            x += cell;
            ++i;
            continue;
        }
        int j = i;
        while (j < text.size() && !isDigit(text[j]))
            ++j;
        const QString run = text.mid(i, j - i);
        LaidOutText::draw(painter, QPointF(x, origin.y()), run);
        x += LaidOutText::advance(painter, run);
        i = j;
    }
}

void drawTabular(QPainter& painter, const QRectF& rect, Qt::Alignment align, const QString& text) {
    const QFontMetricsF fm(painter.font());
    const double width = tabularWidth(painter.font(), text);
    // Left is the fallback when neither flag is set; vertical flags are ignored, since the
    // capitals are always centred in the rectangle.
    double x = rect.left();
    if (align & Qt::AlignHCenter)
        x = rect.center().x() - width / 2;
    else if (align & Qt::AlignRight)
        x = rect.right() - width;
    const double baseline = rect.center().y() + fm.capHeight() / 2;
    drawTabular(painter, QPointF(x, baseline), text);
}

} // namespace Quorvel::Fonts
