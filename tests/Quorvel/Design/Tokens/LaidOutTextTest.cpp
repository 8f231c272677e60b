/*
 * Checks text drawn and measured through kept layouts against Qt's own results, pixel for pixel
 * and without tolerance. The drawing tests paint a reference and a result through the same helper,
 * compare the two images, and repeat the result so that the second pass can come from what the
 * first one kept. The measuring test does the same with numbers from QFontMetricsF. Another test
 * counts shaping calls while widgets repaint on virtual time, and the last one watches how many
 * layouts are held. Kept layouts outlive a single call, so text drawn by one test may still be
 * held when the next one runs.
 */
#include "Quorvel/Design/Tokens/LaidOutText.h"

#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/EmptyState.h"
#include "Quorvel/Design/Widgets/SpacedText.h"
#include "Quorvel/Design/Widgets/StateHero.h"
#include "Quorvel/Design/Widgets/WidgetCard.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/ShapingCount.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <functional>

using namespace Quorvel;

namespace LaidOutTextTest {

// The pen both sides of a comparison start with. It is set before the callback runs, so a callback
// that picks its own colours still can.
const QColor kInk(0xF2, 0xF2, 0xF7);

// The same drawing into two fresh images at `ratio` device pixels a point.
QImage paintedAt(double ratio, QSize size, const std::function<void(QPainter&)>& draw) {
    // The size is given in points and the image in device pixels: {320, 100} at ratio 2 becomes
    // 640 × 200. With the device pixel ratio set below, the painter still works in points, so the
    // same rectangles serve both ratios.
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels. Without the fill two equal drawings could compare as
    // different, and the ink count would mean nothing.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(kInk);
    draw(p);
    // The return value is made before the locals are destroyed, so the painter has to let go of
    // the image here and not in its destructor.
    p.end();
    return image;
}

// Counts device pixels with any alpha at all, so the same drawing gives roughly four times as many
// at ratio 2. It guards the comparisons, since two blank images would also be equal.
int inked(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}

// Fonts::drawTabular as it drew before its digits came from kept layouts.
void drawTabularDirectly(QPainter& painter, const QPointF& origin, const QString& text) {
    const QFontMetricsF fm(painter.font());
    double cell = 0;
    // The widest of the ten digits sets the cell, so a figure keeps its width when one digit
    // replaces another.
    for (char c = '0'; c <= '9'; ++c)
        cell = std::max(cell, fm.horizontalAdvance(QChar(c)));
    double x = origin.x();
    int i = 0;
    auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    while (i < text.size()) {
        if (digit(text[i])) {
            const double w = fm.horizontalAdvance(text[i]);
            // A narrow digit is centred in its cell: with a cell of 8 and a digit 6 wide it starts
            // 1 further right. The pen position then moves by the whole cell, not by the digit's
            // own width.
            painter.drawText(QPointF(x + (cell - w) / 2, origin.y()), QString(text[i]));
            x += cell;
            ++i;
            continue;
        }
        // Characters up to the next digit are drawn as one string, so they are shaped together and
        // advance by their natural width. "12:45" gives 1, 2, the run ":", 4, 5. The character at
        // i is known not to be a digit here, so j ends past i and the outer loop always moves on.
        int j = i;
        while (j < text.size() && !digit(text[j]))
            ++j;
        const QString run = text.mid(i, j - i);
        painter.drawText(QPointF(x, origin.y()), run);
        x += fm.horizontalAdvance(run);
        i = j;
    }
}

using QuorvelTest::shapingPerPaint;

} // namespace LaidOutTextTest

using namespace LaidOutTextTest;

// Every way the app draws text in a box, drawn from a kept layout, comes out
// exactly as QPainter::drawText draws it: the first time and again from the
// kept layout, at one and two device pixels a point, and after the text,
// the font or the width changed under the same call.
TEST(LaidOutText, DrawsInABoxAsDrawTextDoes) {
    const QString message =
        QStringLiteral("Copy something and it shows up here, newest first, kept for a week.");
    // Neighbouring cases differ in one respect where they can: the first two only in font size,
    // the two header titles only in text. A layout looked up without regard to that difference
    // would draw the previous case and fail here.
    const struct {
        const char* what;
        QFont font;
        QRectF rect;
        int flags;
        QString text;
    } cases[] = {
        {"empty state title", Fonts::system(14, Fonts::Weight::semibold), QRectF(0, 70.5, 300, 17),
         Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Nothing copied yet")},
        {"same title, other font", Fonts::system(13, Fonts::Weight::semibold), QRectF(0, 70.5, 300, 17),
         Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Nothing copied yet")},
        {"empty state message", Fonts::system(12), QRectF(30, 12.25, 240, 60),
         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, message},
        {"same message, narrower", Fonts::system(12), QRectF(60, 12.25, 180, 80),
         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, message},
        {"message in a box too short (clipped, fewer lines)", Fonts::system(12), QRectF(30, 10, 160, 20),
         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, message},
        {"header title", Fonts::system(13, Fonts::Weight::semibold), QRectF(22.5, 0, 200, 20),
         Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Clipboard")},
        {"header title changed", Fonts::system(13, Fonts::Weight::semibold), QRectF(22.5, 0, 200, 20),
         Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("To-Dos")},
        {"flash pill", Fonts::system(11, Fonts::Weight::semibold), QRectF(101.3, 3.7, 64.6, 17.2),
         Qt::AlignCenter, QStringLiteral("Copied")},
        {"eyebrow with tracking", Fonts::system(10, Fonts::Weight::bold, Fonts::Design::standard, 0.8),
         QRectF(178, 40.5, 340, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("CALENDAR ACCESS")},
        {"cut with an ellipsis, wider than its box", Fonts::system(12), QRectF(10, 10, 60, 16),
         Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("A very long name…")},
        {"right-aligned, trailing space", Fonts::system(12), QRectF(10, 10, 200, 16),
         Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("12 min ")},
        {"bottom, lines broken by hand", Fonts::system(12), QRectF(10, 0, 200, 70),
         Qt::AlignRight | Qt::AlignBottom, QStringLiteral("first\nsecond line\r\tthird")},
        {"emoji beside text", Fonts::system(13), QRectF(4, 4, 200, 24), Qt::AlignCenter,
         QStringLiteral("Done 🎉")},
        {"not clipped", Fonts::system(14), QRectF(20, 10, 30, 8), Qt::AlignCenter | Qt::TextDontClip,
         QStringLiteral("Overflowing")},
    };
    for (const double ratio : {1.0, 2.0}) {
        for (const auto& c : cases) {
            // The reference is whatever drawText does with the same font, box and flags, so
            // clipping, wrapping and trailing spaces need no expected values of their own.
            const auto expected = paintedAt(ratio, {320, 100}, [&](QPainter& p) {
                p.setFont(c.font);
                p.drawText(c.rect, c.flags, c.text);
            });
            // Stops the test when the reference is all but blank, for then an equal result would
            // prove nothing.
            ASSERT_GT(inked(expected), 10) << c.what;
            for (int repeat = 0; repeat < 2; ++repeat) {
                // Each pass has a new image and a new painter, so the second can only differ from
                // the first through what LaidOutText kept in between.
                const auto drawn = paintedAt(ratio, {320, 100}, [&](QPainter& p) {
                    p.setFont(c.font);
                    LaidOutText::draw(p, c.rect, c.flags, c.text);
                });
                EXPECT_EQ(drawn, expected) << c.what << " at ratio " << ratio << (repeat ? " (kept)" : "");
            }
        }
    }
}

// Tabular figures (digits one by one, the rest in runs) drawn from kept
// layouts land where drawText put them, at fractional places too.
TEST(LaidOutText, TabularFiguresDrawAsBefore) {
    // The second origin is off the whole pixel on both axes, where a position rounded on the way
    // would change the antialiased edges and break the equality.
    const struct {
        QFont font;
        QPointF origin;
        QString text;
    } cases[] = {
        {Fonts::system(13, Fonts::Weight::semibold), QPointF(10, 20), QStringLiteral("12:45")},
        {Fonts::system(13, Fonts::Weight::semibold), QPointF(10.37, 20.61), QStringLiteral("12:46")},
        {Fonts::system(28, Fonts::Weight::bold, Fonts::Design::rounded), QPointF(4.5, 60.25),
         QStringLiteral("−3.8 °C")},
        {Fonts::system(11), QPointF(0.2, 15.5), QStringLiteral("$1,204.50 / 30 d")},
    };
    for (const double ratio : {1.0, 2.0}) {
        for (const auto& c : cases) {
            const auto expected = paintedAt(ratio, {200, 80}, [&](QPainter& p) {
                p.setFont(c.font);
                drawTabularDirectly(p, c.origin, c.text);
            });
            ASSERT_GT(inked(expected), 10);
            for (int repeat = 0; repeat < 2; ++repeat) {
                const auto drawn = paintedAt(ratio, {200, 80}, [&](QPainter& p) {
                    p.setFont(c.font);
                    Fonts::drawTabular(p, c.origin, c.text);
                });
                EXPECT_EQ(drawn, expected)
                    << c.text.toStdString() << " at ratio " << ratio << (repeat ? " (kept)" : "");
            }
            // Nothing is drawn on this image. It only gives the painter a device, so that a font
            // can be set and measured through it.
            QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
            QPainter p(&probe);
            p.setFont(c.font);
            // The text is measured here as one natural string, not as the sum of tabular cells, so
            // this need not be the width drawTabular covers.
            EXPECT_EQ(LaidOutText::advance(p, c.text), QFontMetricsF(p.font()).horizontalAdvance(c.text));
        }
    }
}

// Wrapped text with space between its lines, as SpacedText and the state
// hero's title and message lay it out, drawn from a kept layout.
TEST(LaidOutText, SpacedTextDrawsAsAFreshLayoutDoes) {
    const QString text = QStringLiteral("Allow access to your calendars so today's events show here.");
    const struct {
        QFont font;
        double width, spacing;
        QTextOption::WrapMode wrap;
    } cases[] = {
        {Fonts::system(12.5), 220, 2, QTextOption::WordWrap},
        {Fonts::system(19, Fonts::Weight::bold, Fonts::Design::rounded), 220, 0, QTextOption::WordWrap},
        {Fonts::system(13.5), 90, 6, QTextOption::WrapAtWordBoundaryOrAnywhere},
    };
    for (const double ratio : {1.0, 2.0}) {
        for (const auto& c : cases) {
            // Filled in by the callback below, which paintedAt runs before it returns, so the
            // value is ready for the height check after the drawing passes.
            double freshHeight = 0;
            const auto expected = paintedAt(ratio, {240, 160}, [&](QPainter& p) {
                QTextLayout layout(text, c.font);
                // Lays the text out anew for each reference image, with the same width, spacing
                // and wrap mode that the kept version is given below.
                freshHeight = layOutSpaced(layout, c.width, c.spacing, c.wrap);
                layout.draw(&p, QPointF(8.5, 4.25));
            });
            for (int repeat = 0; repeat < 2; ++repeat) {
                const auto drawn = paintedAt(ratio, {240, 160}, [&](QPainter& p) {
                    // The font goes in as an argument here, whereas LaidOutText::draw takes the
                    // one set on the painter. No setFont is needed in this callback.
                    LaidOutText::drawSpaced(p, QPointF(8.5, 4.25), c.font, text, c.width, c.spacing, c.wrap);
                });
                EXPECT_EQ(drawn, expected) << c.width << (repeat ? " (kept)" : "");
            }
            // The height must equal that of the fresh layout exactly: a caller that places
            // something below the text would otherwise be out of step with what was drawn.
            EXPECT_EQ(LaidOutText::spacedHeight(c.font, text, c.width, c.spacing, c.wrap), freshHeight);
        }
    }
}

// Widths, cut texts and wrapped heights kept for the next paint are the
// ones QFontMetricsF gives, for every text and font asked in turn.
TEST(LaidOutText, MeasuresAsFontMetricsDo) {
    const QString long_ = QStringLiteral("Claude Code weekly limit · resets Thursday at 09:00");
    const QFont fonts[] = {Fonts::system(11, Fonts::Weight::semibold), Fonts::system(12),
                           Fonts::system(10, Fonts::Weight::bold, Fonts::Design::standard, 0.8)};
    // The second round asks the same questions after the other fonts and texts have been asked, so
    // an answer kept under the wrong font, text or width shows up as a mismatch.
    for (int repeat = 0; repeat < 2; ++repeat) {
        for (const QFont& font : fonts) {
            const QFontMetricsF fm(font);
            for (const QString& text : {QStringLiteral("Edit"), QStringLiteral("To-Dos"), long_, QString()}) {
                EXPECT_EQ(LaidOutText::advance(font, text), fm.horizontalAdvance(text)) << text.toStdString();
                for (const double width : {40.0, 120.5, 600.0}) {
                    // The reference box is 1e6 high, so only the width constrains the text and the
                    // result is the height of its wrapped lines.
                    EXPECT_EQ(
                        LaidOutText::boxHeight(font, width, Qt::TextWordWrap | Qt::AlignLeft, text),
                        fm.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap | Qt::AlignLeft, text)
                            .height())
                        << text.toStdString() << " at " << width;
                }
            }
            for (const double ratio : {1.0, 2.0}) {
                // The cast is exact for the ratios 1.0 and 2.0 used here. A fractional ratio would
                // be cut to a whole number and the image would no longer be 8 × 8 points.
                QImage image(QSize(8, 8) * int(ratio), QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(ratio);
                QPainter p(&image);
                p.setFont(font);
                for (const double width : {30.0, 90.0, 400.0}) {
                    // The reference measures with the painter's own font instead of `fm`, because
                    // a font set on a painter is tied to the device it paints on.
                    EXPECT_EQ(LaidOutText::elided(p, long_, Qt::ElideRight, width),
                              QFontMetricsF(p.font()).elidedText(long_, Qt::ElideRight, width));
                }
            }
        }
    }
}

namespace LaidOutTextTest {
// GoogleTest does not allow TEST and TEST_F in one suite, and LaidOutText is already used with
// TEST. This subclass gives the repaint test a suite of its own and keeps the virtual frames of
// MotionFixture.
class LaidOutTextRepaints : public MotionFixture {};
} // namespace LaidOutTextTest

// A view repainted without change (a switch repaints the panel some forty
// times) shapes its text on the first paint only.
TEST_F(LaidOutTextRepaints, UnchangedViewsShapeTheirTextOnce) {
    // The wording of these views belongs to this test alone. Text another test had already laid
    // out could still be kept, and the check that a view shapes something at first would then
    // fail.
    EmptyState empty("doc.on.clipboard", "Nothing in this test's clipboard",
                     QStringLiteral("Copy something in this test and it shows up here, newest first."),
                     Qt::yellow, std::nullopt, {});
    empty.resize(420, 260);

    StateHeroContent content;
    content.eyebrow = QStringLiteral("This test's access");
    content.title = QStringLiteral("Let this test read your calendars");
    content.message = QStringLiteral("Events of this test show here once access is granted.");
    content.footnote = QStringLiteral("Nothing leaves this test");
    content.accent = Qt::red;
    StateHero hero(content, nullptr);
    hero.resize(560, 220);

    SpacedText spaced(QStringLiteral("Paste this test's script here or start typing it."),
                      Fonts::system(13.5), Qt::white, 6);
    spaced.resize(200, 80);

    WidgetCard card(QuorvelKit::ToolID::todos, QStringLiteral("This test's card with a long title"),
                    QStringLiteral("3 left"), {}, nullptr);
    card.resize(150, 90);
    ChipPicker picker({{"a", "This test"}, {"b", "Week"}, {"c", "Month"}}, "b", Qt::green, {});
    picker.resize(picker.sizeHint());
    ChipButton chip(QStringLiteral("This test's chip, cut short"), Symbol("plus"), false, Qt::white, {});
    chip.resize(90, 24);

    const std::pair<const char*, QWidget*> views[] = {{"EmptyState", &empty},  {"StateHero", &hero},
                                                      {"SpacedText", &spaced}, {"WidgetCard", &card},
                                                      {"ChipPicker", &picker}, {"ChipButton", &chip}};
    for (const auto& [name, w] : views) {
        // Shown and settled (entrances done), as in the open panel.
        const std::uint64_t before = QuorvelTest::shapingCalls();
        // The count is read before this call because showing a view may already lay out its text.
        // The first shaping is therefore looked for over showing, settling and painting together,
        // not in the first paint alone.
        w->show();
        frames_->run(3);
        const auto calls = shapingPerPaint(*w, 4);
        EXPECT_GT(QuorvelTest::shapingCalls() - before, 0u) << name << ": its text is laid out once";
        // Starts at the second paint. With four paints, entries 1 to 3 must each be zero, while
        // entry 0 may be anything.
        for (size_t i = 1; i < calls.size(); ++i)
            EXPECT_EQ(calls[i], 0u) << name << " paint " << i + 1 << " shaped again";
        // A view that painted nothing would have nothing to shape on later paints either, so the
        // ink shows that the zeros above come from a view that does draw.
        EXPECT_GT(inked(paintedAt(1, w->size(), [&](QPainter& p) { w->render(&p); })), 200)
            << name << " paints its text";
    }
    // Sizes asked for on every paint of what holds the button.
    AccentButton accent(QStringLiteral("Grant this test access"), std::nullopt, Qt::cyan, [] {});
    // This first request may measure the title. The count starts after it, so the three requests
    // below must add nothing and still return the same size.
    const QSize size = accent.sizeHint();
    const std::uint64_t before = QuorvelTest::shapingCalls();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(accent.sizeHint(), size);
    EXPECT_EQ(QuorvelTest::shapingCalls() - before, 0u) << "the button's title measured again";

    // A new width is a new layout, then kept again.
    spaced.resize(140, 120);
    // The width went from 200 to 140, so the first paint has to shape again. The counts are
    // unsigned, so the sum of the other two is zero only if both are.
    const auto calls = shapingPerPaint(spaced, 3);
    EXPECT_GT(calls[0], 0u);
    EXPECT_EQ(calls[1] + calls[2], 0u);
}

// The table of kept layouts never grows past its bound.
TEST(LaidOutText, KeptLayoutsAreBounded) {
    QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setFont(Fonts::system(12));
    // Holds the peak, not the final count: a table that is emptied when full could look small at
    // the end and still have gone past the bound on the way.
    int most = 0;
    // The numbers 0 to 1999 are 2000 different texts, each needing its own layout, which is far
    // more than the 512 allowed below.
    for (int i = 0; i < 2000; ++i) {
        LaidOutText::draw(p, QRectF(0, 0, 200, 40), Qt::AlignCenter, QString::number(i));
        most = std::max(most, LaidOutText::keptCount());
    }
    // Keeping nothing would satisfy the upper bound too, so this makes sure that layouts really
    // pile up before the limit is tested.
    EXPECT_GT(most, 100);
    EXPECT_LE(most, 512);
}
