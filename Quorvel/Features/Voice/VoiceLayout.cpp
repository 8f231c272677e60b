/*
 * Turns an answer, a phase, a style or a time into what the voice card shows: its size, text
 * lines, chips, colours and orb motion. size has to reserve room for exactly the parts the other
 * functions hand out, so they share their rules: mainLines decides both the wrapped text and
 * whether a second line is counted, and kMaxRows limits both the row height and shownRows. No
 * function keeps state between calls, so the animated values follow from their arguments alone.
 */
#include "Quorvel/Features/Voice/VoiceLayout.h"

#include "QuorvelKit/Base/UnicodeText.h"
#include "QuorvelKit/Catalogue/ToolCatalogue.h"
#include "QuorvelKit/Voice/ProactiveMoment.h"

#include "Quorvel/Design/Tokens/Fonts.h"

#include <QByteArray>
#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

namespace Quorvel::VoiceLayout {

namespace {

// Counts through UnicodeText because QString::size gives UTF-16 units, where a single emoji can
// count as 2.
std::size_t characters(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return QuorvelKit::UnicodeText::characterCount(std::string_view(utf8.constData(), utf8.size()));
}

constexpr double kRowHeight = 26;
constexpr int kMaxRows = 5;

} // namespace

// With a closed size of 200 by 32 and a panel of 640 by 400, listening gives 396 by 66. A one-line
// answer is 500 wide and 76 high; a detail makes it 94, three rows 182 and chips 218.
QSizeF size(VoicePhase phase, const VoiceAnswer* answer, QSizeF closed, QSizeF panel) {
    const double w = closed.width();
    const double h = closed.height();
    if (phase == VoicePhase::listening || phase == VoicePhase::thinking) return {w + 196, h + 34};
    if (phase != VoicePhase::answer || answer == nullptr) return closed;

    // Under the camera: top padding, the main line and the bottom padding.
    double height = h + 10 + 22 + 12;
    if (answer->detail) height += 18;
    // A second line for a sentence that wraps where the card draws it; the
    // undone text takes the same place once an undo runs, so either may
    // need it.
    const double width = std::min(panel.width(), std::max(w + 216, 500.0));
    const double lineWidth = mainLineWidth(width);
    if (mainLines(answer->text, lineWidth).size() > 1 || mainLines(answer->undoneText, lineWidth).size() > 1)
        height += kMainLineStep;
    if (const auto* rows = answer->card.rowList()) {
        // Rows past the fifth add no height: seven rows take 26 * 5 + 10 = 140, like five.
        const auto n = std::min<std::size_t>(rows->size(), kMaxRows);
        height += kRowHeight * double(n) + 10;
    } else if (answer->card.statValue()) {
        height += 64;
    } else if (answer->card.widgetKind()) {
        height += 128;
    }
    // The same condition under which shownChips returns something, since that adds chips for undo
    // and confirm itself. Change both together.
    if (!answer->chips.empty() || answer->undo || answer->confirm) height += 36;
    return {width, std::min(panel.height(), height)};
}

// mainLines measures with this font; text drawn in another could wrap differently from what size
// counted.
QFont mainLineFont() {
    return Fonts::system(14, Fonts::Weight::semibold);
}

double mainLineWidth(double cardWidth) {
    // 20 points of side padding, the 22-point orb and its 10-point gap, 6
    // before the marks and three 20-point marks (source, offline, dismiss).
    return std::max(0.0, cardWidth - 2 * 20 - 32 - 6 - 3 * 20);
}

// Gives no line for empty text and at most two otherwise. Line breaks become spaces first, so the
// width alone decides the wrapping.
QStringList mainLines(const QString& text, double width) {
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (flat.isEmpty()) return {};
    const QFont font = mainLineFont();
    QTextLayout layout(flat, font);
    // A word longer than the line (a link, a code) breaks anywhere.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the next createLine, which starts where this line ended.
        line.setLineWidth(width);
        if (lines.size() == 1) {
            // The rest goes on the second line, cut where it runs out.
            lines << QFontMetricsF(font).elidedText(flat.mid(line.textStart()).trimmed(), Qt::ElideRight,
                                                    width);
            break;
        }
        lines << flat.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// A proactive moment takes precedence over the tool and is coloured by the answer's tone; with a
// tool alone the tone is ignored. The symbol is a string_view, so its length is passed along and
// no terminator is assumed.
std::optional<SourceMark> sourceMark(const VoiceAnswer& answer, ThemeStyle style) {
    if (answer.source.moment) {
        const std::string_view name = QuorvelKit::symbol(*answer.source.moment);
        return SourceMark{QString::fromUtf8(name.data(), qsizetype(name.size())),
                          toneColor(answer.tone, answer.tool, style)};
    }
    if (answer.tool) {
        const std::string_view name = QuorvelKit::symbol(*answer.tool);
        return SourceMark{QString::fromUtf8(name.data(), qsizetype(name.size())),
                          Theme::accent(*answer.tool, style)};
    }
    return std::nullopt;
}

bool showsOfflineMark(bool hasSpeaker, bool speakerOffline, bool speakOn) {
    return hasSpeaker && speakerOffline && speakOn;
}

QColor accent(ThemeStyle style) {
    return style == ThemeStyle::minimal ? QColor(Qt::white) : Theme::fromHex(0x5EE7FF);
}

QColor orbSecond(ThemeStyle style) {
    return style == ThemeStyle::minimal ? QColor::fromRgbF(0.7f, 0.7f, 0.7f) : Theme::fromHex(0x8B7CFF);
}

// The tool matters only for the neutral tone. Good has its own shade in the neon style, while
// warning and bad look the same in each style.
QColor toneColor(VoiceTone tone, std::optional<ToolID> tool, ThemeStyle style) {
    switch (tone) {
    case VoiceTone::neutral:
        return tool ? Theme::accent(*tool, style) : accent(style);
    case VoiceTone::good:
        return style == ThemeStyle::neon ? Theme::fromHex(0x39FF88) : Theme::fromHex(0x32D74B);
    case VoiceTone::warning:
        return Theme::fromHex(0xFFB020);
    case VoiceTone::bad:
        return Theme::fromHex(0xFF453A);
    }
    return accent(style);
}

std::vector<VoiceChip> shownChips(const VoiceAnswer& answer) {
    std::vector<VoiceChip> chips = answer.chips;
    // Undo is matched as a whole chip, confirm by its kind alone, because a confirm chip carries
    // its own text: an answer that brings one keeps its label and gets no second. Added chips
    // follow the answer's own, undo before confirm.
    if (answer.undo && std::ranges::find(chips, VoiceChip::undo()) == chips.end())
        chips.push_back(VoiceChip::undo());
    if (answer.confirm &&
        std::ranges::none_of(chips, [](const VoiceChip& c) { return c.kind == VoiceChip::Kind::confirm; }))
        chips.push_back(VoiceChip::confirm(QStringLiteral("Confirm")));
    return chips;
}

QString chipSymbol(const VoiceChip& chip) {
    switch (chip.kind) {
    case VoiceChip::Kind::open:
        return QStringLiteral("arrow.up.right");
    case VoiceChip::Kind::confirm:
        return QStringLiteral("checkmark");
    case VoiceChip::Kind::copy:
        return QStringLiteral("doc.on.doc");
    case VoiceChip::Kind::link:
        return QStringLiteral("video.fill");
    case VoiceChip::Kind::undo:
        return QStringLiteral("arrow.uturn.backward");
    case VoiceChip::Kind::cancel:
        return QStringLiteral("xmark");
    }
    return {};
}

QString chipLabel(const VoiceChip& chip, bool busy, bool done) {
    switch (chip.kind) {
    case VoiceChip::Kind::open:
        return QStringLiteral("Open ") + QString::fromUtf8(QuorvelKit::title(chip.opens()));
    case VoiceChip::Kind::confirm:
        return busy ? QStringLiteral("Running\u2026") : chip.text;
    case VoiceChip::Kind::copy: {
        // Up to 14 characters are shown whole. From 15 on, the first 13 and an ellipsis make 14
        // again, so a cut text never runs longer than an uncut one.
        if (characters(chip.text) < 15) return QStringLiteral("Copy ") + chip.text;
        const QByteArray utf8 = chip.text.toUtf8();
        const auto head =
            QuorvelKit::UnicodeText::prefixCharacters(std::string_view(utf8.constData(), utf8.size()), 13);
        return QStringLiteral("Copy ") + QString::fromUtf8(head.data(), qsizetype(head.size())) +
               QStringLiteral("\u2026");
    }
    case VoiceChip::Kind::link:
        return chip.text;
    case VoiceChip::Kind::undo:
        return done ? QStringLiteral("Undone") : QStringLiteral("Undo");
    case VoiceChip::Kind::cancel:
        return QStringLiteral("Cancel");
    }
    return {};
}

bool chipFilled(const VoiceChip& chip) {
    return chip.kind == VoiceChip::Kind::confirm || chip.kind == VoiceChip::Kind::link;
}

bool chipEnabled(const VoiceChip& chip, bool busy, bool done) {
    // A running confirm disables each chip, Cancel included; a finished undo disables only its
    // own.
    if (busy) return false;
    return !(chip.kind == VoiceChip::Kind::undo && done);
}

QString mainLine(const VoiceAnswer& answer, bool undone) {
    return undone ? answer.undoneText : answer.text;
}

std::optional<QString> detailLine(const VoiceAnswer& answer, bool undone) {
    // size is not told about the undo, so it still counts the detail's 18 points and the card
    // keeps its height.
    if (undone) return std::nullopt;
    return answer.detail;
}

// The span points into the answer's own rows and is valid only while they live unchanged.
std::span<const VoiceRow> shownRows(const VoiceAnswer& answer) {
    const auto* rows = answer.card.rowList();
    if (!rows) return {};
    return std::span<const VoiceRow>(rows->data(), std::min<std::size_t>(rows->size(), kMaxRows));
}

double levelBarHeight(float level, double factor) {
    // NaN is caught first because std::clamp would pass it through. With factor 1, silence gives
    // 4.7, level 0.5 gives 11 and full level 18.
    double l = std::isnan(level) ? 0.05 : std::clamp(double(level), 0.05, 1.0);
    return 4 + 14 * factor * l;
}

double orbRingWidth(double size) {
    // The lower bound takes over below a size of about 13.6; at 22 the ring is 2.42 wide.
    return std::max(0.11 * size, 1.5);
}

double referenceSeconds(double unixSeconds) {
    // 2001-01-01T00:00:00Z in Unix seconds.
    return unixSeconds - 978307200.0;
}

// Thinking turns once in 1.2 s and speaking once in 9 s: at t = 1.5 thinking stands at 450 - 360 =
// 90 degrees.
double orbAngle(OrbState state, double t) {
    switch (state) {
    case OrbState::thinking:
        return std::fmod(t * 300.0, 360.0);
    case OrbState::speaking:
        return std::fmod(t * 40.0, 360.0);
    default:
        return 0;
    }
}

double orbScale(OrbState state, float level, double t) {
    switch (state) {
    case OrbState::listening:
        return 1 + 0.22 * std::min(std::isnan(level) ? 0.0 : std::max(double(level), 0.0), 1.0);
    case OrbState::speaking:
        return 1 + 0.06 * std::sin(6 * t);
    default:
        return 1;
    }
}

// Each dot trails the one before by 0.7 / 5 = 0.14 s. The negative half of the sine is cut off, so
// a dot rests at 0.35 for half of each cycle and peaks at 1.
double dotOpacity(int i, double t) {
    return 0.35 + 0.65 * std::max(0.0, std::sin(5 * t - 0.7 * i));
}

QString stripWord(VoicePhase phase) {
    return phase == VoicePhase::thinking ? QStringLiteral("Thinking") : QStringLiteral("Listening");
}

} // namespace Quorvel::VoiceLayout
