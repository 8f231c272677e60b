/*
 * Finds and draws the picture of a coding agent. paint() asks icon(), which searches the installed
 * desktop entries on the first call for an agent and remembers the answer; without an icon it
 * falls back to paintBrandTile(), which draws from a cache of rendered tiles. Both caches are
 * plain statics without a lock and hold GUI objects, so these calls belong on the GUI thread.
 */
#include "Quorvel/Features/Alerts/AgentLogo.h"

#include "Quorvel/Design/Widgets/BrandMarks.h"
#include "QuorvelKit/IO/FileRead.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>

#include <QPixmap>

#include <cmath>
#include <map>
#include <tuple>

namespace Quorvel {

using QuorvelKit::AgentKind;

// Ids are tried in this order. An agent with an empty list goes straight to its brand tile.
std::vector<QString> AgentLogo::desktopIds(AgentKind agent) {
    if (agent == AgentKind::claude)
        return {QStringLiteral("claude-desktop"), QStringLiteral("com.anthropic.claudefordesktop")};
    return {};
}

namespace {

// The first id that yields a usable icon wins. A missing entry, one without an Icon value or a
// null icon moves on to the next id.
std::optional<QIcon> lookUp(AgentKind agent) {
    for (const QString& id : AgentLogo::desktopIds(agent)) {
        const QString path =
            QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id + QStringLiteral(".desktop"));
        if (path.isEmpty()) continue;
        const auto name = AgentLogo::desktopEntryIcon(path);
        if (!name) continue;
        // An Icon value may be an absolute file path or a name to look up in the icon theme.
        QIcon icon = name->startsWith(QLatin1Char('/')) ? QIcon(*name) : QIcon::fromTheme(*name);
        if (!icon.isNull()) return icon;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> AgentLogo::desktopEntryIcon(const QString& path) {
    // Another program's file: a regular file within a cap, opened without
    // waiting on a FIFO.
    const QuorvelKit::FileRead read = QuorvelKit::readFile(QFile::encodeName(path).toStdString(), 256 * 1024);
    if (!read.ok()) return std::nullopt;
    // The first Icon= line with a value wins. Translated keys such as Icon[de]= do not match the
    // prefix, and trimming also removes the carriage return of a file with CRLF line ends.
    for (const QByteArray& line : QByteArray::fromStdString(read.bytes).split('\n')) {
        if (!line.startsWith("Icon=")) continue;
        const QString name = QString::fromUtf8(line.mid(5)).trimmed();
        if (!name.isEmpty()) return name;
    }
    return std::nullopt;
}

std::optional<QIcon> AgentLogo::icon(AgentKind agent) {
    static std::map<AgentKind, std::optional<QIcon>> cache;
    auto it = cache.find(agent);
    // A failed search is stored as well, so an app installed later is picked up only after a
    // restart.
    if (it == cache.end()) it = cache.emplace(agent, lookUp(agent)).first;
    return it->second;
}

void AgentLogo::paint(QPainter& p, AgentKind agent, const QRectF& square) {
    if (const auto found = icon(agent)) {
        found->paint(&p, square.toAlignedRect());
        return;
    }
    // A desktop icon fills the whole square, but the tile is drawn smaller about the same centre:
    // 44 becomes 36.96.
    const double size = square.width() * 0.84;
    const Brand brand = agent == AgentKind::codex ? Brand::codex : Brand::claude;
    paintBrandTile(p, brand, QRectF(square.center() - QPointF(size / 2, size / 2), QSizeF(size, size)));
}

void AgentLogo::paintBrandTile(QPainter& p, Brand brand, const QRectF& square) {
    // The design system's tile, drawn once per brand, size and pixel ratio.
    static std::map<std::tuple<int, int, int>, QPixmap> cache;
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // Sizes and ratios are rounded to quarters for the key: 36.96 gives 148 and a ratio of 1.25
    // gives 5. Nearly equal sizes thus share one pixmap.
    const auto key =
        std::make_tuple(int(brand), int(std::lround(square.width() * 4)), int(std::lround(ratio * 4)));
    auto it = cache.find(key);
    if (it == cache.end()) {
        BrandLogo logo(brand, square.width(), BrandLogo::Style::tile, false);
        // The widget is in no layout, so it has to be given its size before it is rendered.
        logo.resize(logo.sizeHint());
        QPixmap pixmap(logo.size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        // Only the children are rendered, without a window background, so the pixmap must start
        // out transparent.
        pixmap.fill(Qt::transparent);
        logo.render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
        it = cache.emplace(key, pixmap).first;
    }
    // The target size comes from the pixmap, not from the square, so a cached tile is centred
    // without being stretched.
    const QSizeF drawn = QSizeF(it->second.size()) / ratio;
    p.drawPixmap(QRectF(square.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), it->second,
                 QRectF(QPointF(0, 0), QSizeF(it->second.size())));
}

QColor AgentLogo::tint(AgentKind agent) {
    return agent == AgentKind::codex ? QColor(0xF2, 0xF2, 0xF2) : QColor(0xD9, 0x77, 0x57);
}

} // namespace Quorvel
