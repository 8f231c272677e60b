/*
 * Fills in the card for a sale on top of AlertCardView: the overrides supply its texts, accent
 * colour, label and icon, all worked out from the one SaleEvent taken at construction. A single
 * animated value, burst_, goes from 0 to 1, and paintIcon reads it at each paint to place and fade
 * the dots. Whatever depends on the provider goes through brandOf first, so name, colour and logo
 * agree.
 */
#include "Quorvel/Features/Alerts/SaleAlertCard.h"

#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Features/Alerts/AgentLogo.h"
#include "Quorvel/Features/Alerts/NotchAlert.h"
#include "QuorvelKit/Revenue/SalesTotals.h"

#include <QPainter>

#include <cmath>

namespace Quorvel {

SaleAlertCard::SaleAlertCard(QuorvelKit::SaleEvent sale, double closedHeight, AgentAlerts& alerts,
                             QWidget* parent)
    : AlertCardView(alerts, closedHeight, parent), sale_(std::move(sale)), burst_(0) {
    setObjectName(QStringLiteral("SaleAlertCard"));
    watch(burst_);
    begin();
    burst_.animateTo(1, 0.9, QuorvelKit::TimingCurve::easeOut(), 0.25);
}

Brand SaleAlertCard::brandOf(const std::string& provider) {
    // The match is exact and case-sensitive, so "Dodo" or an empty text also ends up as Stripe.
    return provider == "dodo" ? Brand::dodo : Brand::stripe;
}

QString SaleAlertCard::shortName(Brand brand) {
    return brand == Brand::dodo ? QStringLiteral("Dodo") : QStringLiteral("Stripe");
}

QString SaleAlertCard::longName(Brand brand) {
    return brand == Brand::dodo ? QStringLiteral("Dodo Payments") : QStringLiteral("Stripe");
}

QColor SaleAlertCard::brandColor(Brand brand) {
    return brand == Brand::dodo ? QColor(0xC6, 0xFE, 0x1E) : QColor(0x63, 0x5B, 0xFF);
}

QColor SaleAlertCard::tint() const {
    return Theme::isNeon() ? QColor(57, 255, 136) : QColor(50, 215, 75);
}

void SaleAlertCard::settleIcon() {
    // Jumps to the end of the burst, where paintIcon's factor 1 - b is 0 and no dots show.
    burst_.setValue(1);
}

QString SaleAlertCard::accessibleLabel() const {
    return QString::fromStdString(Quorvel::AlertText::saleTitle(sale_)) + QStringLiteral(" from ") +
           longName(brandOf(sale_.provider));
}

std::vector<AlertCardView::Run> SaleAlertCard::titleRuns() const {
    // A count below 2, zero included, reads as a single sale and shows sale_.amount. From 2 up the
    // headline carries the count and the figure is sale_.total, so a count of 3 gives "3 new
    // sales" with the sum.
    const bool one = sale_.count < 2;
    const QString headline =
        one ? QStringLiteral("New sale") : QString::number(sale_.count) + QStringLiteral(" new sales");
    const QString amount = QString::fromStdString(
        QuorvelKit::SalesTotals::format(one ? sale_.amount : sale_.total, sale_.currency));
    return {{headline, font(13.5, 2), Qt::white}, {amount, font(15, 3, true), tint(), true}};
}

std::vector<AlertCardView::Run> SaleAlertCard::detailRuns() const {
    const Brand brand = brandOf(sale_.provider);
    return {{shortName(brand), font(10, 3), brandColor(brand), false,
             Theme::withOpacity(brandColor(brand), 0.16)},
            {QStringLiteral("Today ") +
                 QString::fromStdString(QuorvelKit::SalesTotals::format(sale_.today, sale_.currency)),
             font(12, 0), Theme::white(0.6)}};
}

void SaleAlertCard::paintIcon(QPainter& p, const QRectF& icon) {
    const Brand brand = brandOf(sale_.provider);
    const QPointF centre = icon.center();
    // Eight dots fly out from behind the logo, 12 → 30 from its centre, fading.
    const double b = std::clamp(burst_.value(), 0.0, 1.0);
    p.save();
    // Scales the painter's current opacity instead of replacing it, so a fade already set by the
    // caller still applies. At b = 0.5 the factor is 0.45.
    p.setOpacity(p.opacity() * 0.9 * (1 - b));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 8; ++i) {
        // Sine for x and minus cosine for y make the angle run clockwise from straight up. Dot 0
        // sits at 22.5° and dot 1 at 67.5°; at b = 0.5 each is 21 from the centre.
        const double angle = (i * 45 + 22.5) * M_PI / 180;
        const double distance = 12 + 18 * b;
        const QPointF dot(centre.x() + std::sin(angle) * distance, centre.y() - std::cos(angle) * distance);
        p.setBrush(i % 2 ? brandColor(brand) : tint());
        p.drawEllipse(dot, 2, 2);
    }
    p.restore();
    // Painted after the dots, so the glow and the 40-wide tile cover them until they pass the
    // tile's edge. The gradient holds its colour to 0.55 of 28, about 15, which the tile hides;
    // what shows is the fading rim outside it.
    QRadialGradient shadow(centre, 28);
    shadow.setColorAt(0.55, Theme::withOpacity(brandColor(brand), Theme::isNeon() ? 0.5 : 0.25));
    shadow.setColorAt(1, Qt::transparent);
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(centre, 28, 28);
    AgentLogo::paintBrandTile(p, brand, QRectF(centre.x() - 20, centre.y() - 20, 40, 40));
    paintBadge(p, icon, true);
    Icons::draw(p, "plus", badgeRect(icon), 8, Qt::black);
}

} // namespace Quorvel
