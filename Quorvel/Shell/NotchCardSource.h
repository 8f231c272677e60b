#pragma once
// Something that hangs a card from the closed notch: the voice assistant's
// strip or answer card, and the alert centre's current card. Their owners
// register a source with the notch controller; the controller sizes the
// window's pointer area from it and the root view draws the card it builds,
// at the same size, so the pointer is taken exactly over the card shown.
#include "QuorvelKit/Base/Geometry.h"

#include <QObject>
#include <QString>
#include <optional>

class QWidget;

namespace Quorvel {

class NotchCardSource : public QObject {
    Q_OBJECT
public:
    // A strip (the assistant listening or thinking) or a card (an answer or
    // an alert): they differ in the outline's radii.
    enum class Shape { strip, card };
    struct Card {
        QuorvelKit::Size size;
        Shape shape = Shape::card;
        // Identifies the card; a new key builds a new view, cross-faded.
        QString key;
        bool operator==(const Card&) const = default;
    };

    using QObject::QObject;

    // The card hanging now for the given closed and open sizes, if any.
    virtual std::optional<Card> card(QuorvelKit::Size closed, QuorvelKit::Size panel) const = 0;
    // Builds the view for the current card, filling the area it is given.
    virtual QWidget* makeView(QWidget* parent) = 0;
    // The panel opened while this card showed: an alert gives way.
    virtual void panelOpened() {}
    // Escape while this card showed: true when the source used it (the
    // assistant cancels).
    virtual bool escape() { return false; }

    // The size of an alert card: the closed width plus 216 but at least 500,
    // the closed height plus 84.
    static QuorvelKit::Size alertCardSize(QuorvelKit::Size closed);

Q_SIGNALS:
    // The card came, went or changed size.
    void changed();
};

} // namespace Quorvel
