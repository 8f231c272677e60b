#pragma once
// A coding agent's picture: the icon of its desktop app when one is
// installed (looked up once per agent among the desktop entries, icon from
// the icon theme), else its brand mark on a tile at 0.84 of the size.
#include "Quorvel/Design/Widgets/BrandMarks.h"
#include "QuorvelKit/Agents/AgentEvent.h"

#include <QColor>
#include <QIcon>
#include <QRectF>

#include <optional>

class QPainter;

namespace Quorvel {

struct AgentLogo {
    // Desktop-file ids of each agent's desktop app.
    static std::vector<QString> desktopIds(QuorvelKit::AgentKind agent);
    // The Icon value of the desktop entry at `path`; none when the file
    // cannot be read or has none.
    static std::optional<QString> desktopEntryIcon(const QString& path);
    // The app's icon; looked up once per agent and process, found or not.
    static std::optional<QIcon> icon(QuorvelKit::AgentKind agent);
    // Draws the logo in a size × size square.
    static void paint(QPainter& painter, QuorvelKit::AgentKind agent, const QRectF& square);
    // A brand's tile mark in a square (the cards' provider and agent logos).
    static void paintBrandTile(QPainter& painter, Brand brand, const QRectF& square);
    // Claude Code #D97757, Codex #F2F2F2.
    static QColor tint(QuorvelKit::AgentKind agent);
};

} // namespace Quorvel
