#pragma once
// The measures and colours of the assistant's notch user interface: the
// size the notch shape takes for each phase, the accent and tone colours
// under each look, the buttons an answer shows and what they read, and the
// figures of the orb and the level bars. All pure, main thread.
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Features/Voice/VoiceAnswer.h"

#include <QColor>
#include <QSizeF>
#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <vector>

namespace Quorvel::VoiceLayout {

// The size of the notch shape for the voice user interface. `closed` is the
// closed notch, `panel` the open panel that caps an answer card. The
// strip's size is never capped.
QSizeF size(VoicePhase phase, const VoiceAnswer* answer, QSizeF closed, QSizeF panel);

// The assistant's accent: #5EE7FF under playful and neon, white under
// minimal.
QColor accent(ThemeStyle style);
// The orb's second gradient colour.
QColor orbSecond(ThemeStyle style);
// An answer's accent from its tone and tool.
QColor toneColor(VoiceTone tone, std::optional<ToolID> tool, ThemeStyle style);

// The buttons a card shows: the chips, then an undo and a "Confirm" button
// for actions no chip covers yet.
std::vector<VoiceChip> shownChips(const VoiceAnswer& answer);
// A button's symbol name and text.
QString chipSymbol(const VoiceChip& chip);
QString chipLabel(const VoiceChip& chip, bool busy, bool done);
// Filled buttons (confirm, link) take the tone colour; the others are plain.
bool chipFilled(const VoiceChip& chip);
// Whether the button reacts: never while a confirmation runs, and an undo
// not once it has run.
bool chipEnabled(const VoiceChip& chip, bool busy, bool done);

// The mark at the right of the card's header: the tool's symbol in its
// accent for the user's answer about a tool, the moment's own symbol in the
// tone colour for a proactive answer, nothing for the user's answer
// without a tool.
struct SourceMark {
    QString symbol;
    QColor color;
    friend bool operator==(const SourceMark&, const SourceMark&) = default;
};
std::optional<SourceMark> sourceMark(const VoiceAnswer& answer, ThemeStyle style);
// The silenced-voice mark shows only while speaking is switched on, a
// speaker exists, and that speaker is offline (no key, or inside its
// offline window).
bool showsOfflineMark(bool hasSpeaker, bool speakerOffline, bool speakOn);
inline const QString kOfflineHelp = QStringLiteral("Voice offline: ElevenLabs can't be reached");

// The main line as the card draws it, measured once for the card's size
// and its drawing: the width it has on a card `cardWidth` wide (the orb's
// column and the header marks kept, the dismiss button's place included, so
// the text never moves when the pointer brings that button), and the text
// broken into at most two lines there, the second cut with an ellipsis.
double mainLineWidth(double cardWidth);
QStringList mainLines(const QString& text, double width);
QFont mainLineFont();
inline constexpr double kMainLineStep = 19; // a second line's height

// The main line: the undone text once undone, else the text; the detail
// line hides after an undo.
QString mainLine(const VoiceAnswer& answer, bool undone);
std::optional<QString> detailLine(const VoiceAnswer& answer, bool undone);
// The list rows a card draws: the first five.
std::span<const VoiceRow> shownRows(const VoiceAnswer& answer);

// Level bar i's height for a level and a height factor: 4 + 14 × factor ×
// the level clamped to 0.05…1 (not a number counts as 0.05).
double levelBarHeight(float level, double factor);
inline constexpr double kLevelShape[5] = {0.45, 0.8, 1.0, 0.75, 0.5};

// The orb's ring width for a diameter, never under 1.5.
double orbRingWidth(double size);
// Seconds since 1 January 2001 00:00 UTC, the clock the orb and dots key
// their motion to so it does not restart when they appear.
double referenceSeconds(double unixSeconds);
enum class OrbState { still, listening, thinking, speaking };
// The orb's turn in degrees and its scale at time t (reference seconds).
double orbAngle(OrbState state, double t);
double orbScale(OrbState state, float level, double t);
// Thinking dot i's opacity at time t.
double dotOpacity(int i, double t);

// The strip's texts.
QString stripWord(VoicePhase phase);
inline const QString kPlaceholder = QStringLiteral("Ask about your revenue, limits or your day\u2026");

} // namespace Quorvel::VoiceLayout
