#pragma once
// The application's type: Inter for text, Quicksand for the rounded design
// of large figures, Noto Color Emoji for emoji, set explicitly because
// Qt's default on Debian is DejaVu Sans. Sizes are in points of the
// notch's coordinate system (one point per device-independent pixel).
#include <QFont>
#include <QString>
#include <vector>

class QPainter;
class QPointF;
class QRectF;

namespace Quorvel::Fonts {

enum class Weight { regular, medium, semibold, bold, heavy };
enum class Design { standard, rounded };

inline constexpr const char* kSans = "Inter";
inline constexpr const char* kRounded = "Quicksand";
inline constexpr const char* kEmoji = "Noto Color Emoji";

// The system font at `size` points, emoji falling back to Noto Color
// Emoji. `tracking` is the extra space between letters, in points.
QFont system(double size, Weight weight = Weight::regular, Design design = Design::standard,
             double tracking = 0);

// Makes Inter (with the emoji fallback) the application's font.
void applyApplicationFont();

// Tabular figures. Qt 6.4 cannot switch on a font's "tnum" feature, so
// figures are laid out character by character with every digit centred in
// a cell as wide as the font's widest digit: a changing number keeps its
// width and its digits stay put.
double tabularWidth(const QFont& font, const QString& text);
// The x offset of each character of `text` in the tabular layout.
std::vector<double> tabularOffsets(const QFont& font, const QString& text);
// Draws `text` with its baseline starting at `origin`.
void drawTabular(QPainter& painter, const QPointF& origin, const QString& text);
// Draws `text` aligned in `rect` (Qt::AlignLeft/HCenter/Right, vertically
// centred on the font's cap height).
void drawTabular(QPainter& painter, const QRectF& rect, Qt::Alignment align, const QString& text);

} // namespace Quorvel::Fonts
