#include "Quorvel/Design/Tokens/Icons.h"

#include "QuorvelKit/Catalogue/ToolCatalogue.h"

#include <QDirIterator>
#include <QFile>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Quorvel;

TEST(Icons, TableIsSortedAndUnique) {
    for (size_t i = 1; i < kSymbolTable.size(); ++i)
        EXPECT_LT(kSymbolTable[i - 1].name, kSymbolTable[i].name) << kSymbolTable[i].name;
}

TEST(Icons, FontHoldsEveryGlyphOfTheTable) {
    ASSERT_TRUE(Icons::fontAvailable())
        << "Material Icons font (fonts-material-design-icons-iconfont) missing";
    // The code point we draw is the glyph the font's ligature of the
    // Material name gives: shaping the name yields that one glyph.
    const QFont font = Icons::font(14);
    const QRawFont raw = QRawFont::fromFont(font);
    for (const SymbolGlyph& g : kSymbolTable) {
        QTextLayout layout(QString::fromUtf8(g.material.data(), qsizetype(g.material.size())), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const auto runs = layout.glyphRuns();
        ASSERT_EQ(runs.size(), 1) << g.name;
        const auto shaped = runs[0].glyphIndexes();
        const auto direct = raw.glyphIndexesForString(QString(QChar(g.codepoint)));
        ASSERT_EQ(direct.size(), 1);
        EXPECT_EQ(shaped.size(), 1) << g.name << " → " << g.material << " is not a ligature of the font";
        if (shaped.size() == 1) {
            EXPECT_EQ(shaped[0], direct[0]) << g.name << " → " << g.material;
        }
    }
}

TEST(Icons, EverySymbolDrawsInk) {
    // No blank boxes: each glyph puts pixels down, and not a full square.
    for (const SymbolGlyph& g : kSymbolTable) {
        const Symbol s = *Symbol::named(g.name);
        QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        Icons::draw(p, s, QRectF(0, 0, 40, 40), 20, Qt::white);
        p.end();
        int ink = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                ink += qAlpha(img.pixel(x, y)) > 128;
        EXPECT_GT(ink, 10) << g.name;
        EXPECT_LT(ink, 40 * 40 * 9 / 10) << g.name;
    }
}

// Icons are laid out once and drawn from that layout on every later frame;
// each comes out exactly as QPainter::drawText centres the glyph, at whole
// and fractional places, in a box larger or smaller than the glyph.
TEST(Icons, ALaidOutIconDrawsAsDrawTextDoes) {
    ASSERT_TRUE(Icons::fontAvailable());
    const struct {
        const char* symbol;
        QRectF rect;
        double size;
    } cases[] = {
        {"plus", QRectF(4, 4, 26, 26), 11},
        {"gearshape", QRectF(3.3, 5.7, 22, 22), 12},
        {"doc.on.clipboard", QRectF(10.5, 2.25, 54, 54), 24},
        {"clock", QRectF(6, 6, 8, 8), 20}, // smaller than the glyph: kept inside its box
    };
    for (const auto& c : cases) {
        for (int repeat = 0; repeat < 2; ++repeat) {
            QImage drawn(80, 64, QImage::Format_ARGB32_Premultiplied), expected = drawn;
            drawn.fill(Qt::transparent);
            expected.fill(Qt::transparent);
            {
                QPainter p(&drawn);
                p.setRenderHint(QPainter::Antialiasing);
                Icons::draw(p, Symbol::namedOrFallback(c.symbol), c.rect, c.size, QColor(0x30, 0xD1, 0x58));
            }
            {
                QPainter p(&expected);
                p.setRenderHint(QPainter::Antialiasing);
                p.setFont(Icons::font(c.size));
                p.setPen(QColor(0x30, 0xD1, 0x58));
                p.drawText(c.rect, Qt::AlignCenter, Symbol::namedOrFallback(c.symbol).glyph());
            }
            EXPECT_EQ(drawn, expected) << c.symbol << (repeat ? " (again, from the kept layout)" : "");
        }
    }
}

TEST(Icons, RunTimeNamesAndTheToolsSymbols) {
    for (QuorvelKit::ToolID tool : QuorvelKit::kAllTools) {
        EXPECT_TRUE(Symbol::named(QuorvelKit::symbol(tool)).has_value()) << QuorvelKit::symbol(tool);
    }
    EXPECT_FALSE(Symbol::named("no.such.symbol").has_value());
    EXPECT_EQ(Symbol::namedOrFallback("no.such.symbol").name(), "questionmark.circle");
    constexpr Symbol kNote = "music.note";
    EXPECT_EQ(kNote.materialName(), "music_note");
    EXPECT_EQ(Symbol::named("music.note"), kNote);
}

// Names written as Symbol("…") are checked by the compiler; names handed to
// the run-time lookups as literals are checked here, over every source.
TEST(Icons, EveryLiteralNameInTheSourcesMaps) {
    QDirIterator it(QStringLiteral(QUORVEL_SOURCE_DIR "/Quorvel"), {"*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    QRegularExpression call(QStringLiteral(R"re(Symbol::named(?:OrFallback)?\(\s*"([^"]+)")re"));
    int files = 0;
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        ++files;
        for (auto m = call.globalMatch(text); m.hasNext();) {
            const QString name = m.next().captured(1);
            EXPECT_TRUE(Symbol::named(name.toStdString()).has_value())
                << name.toStdString() << " in " << it.fileName().toStdString();
        }
    }
    EXPECT_GT(files, 10);
}
