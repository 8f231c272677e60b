/*
 * Works out the notch's content, size and corners from one input, keeping no state. An open panel
 * comes before voice, voice before an alert, and ears or the bare notch show only when none of
 * these does.
 */
#include "Quorvel/Shell/NotchAppearance.h"

namespace Quorvel {

using QuorvelKit::ClosedStyle;
using QuorvelKit::Size;

bool NotchAppearance::earsShown(ClosedStyle style, bool hasLive) {
    switch (style) {
    case ClosedStyle::agentRevenue:
    case ClosedStyle::agentLimit:
        return true;
    case ClosedStyle::liveActivity:
        return hasLive;
    case ClosedStyle::plain:
        return false;
    }
    return false;
}

NotchAppearance NotchAppearance::of(const Input& in) {
    NotchAppearance a;
    a.voiceShowing = !in.open && in.voice.has_value();
    // Relies on `voiceShowing` being set already, as the ears' test below relies on both.
    const bool alertShowing = !in.open && !a.voiceShowing && in.alert.has_value();
    a.showsEars = !in.open && !a.voiceShowing && !alertShowing && earsShown(in.closedStyle, in.hasLive);
    a.cardShaped = alertShowing || (a.voiceShowing && in.voice->shape == NotchCardSource::Shape::card);

    if (in.open) {
        a.content = Content::panel;
        a.size = in.panel;
    } else if (a.voiceShowing) {
        a.content = Content::voice;
        a.size = in.voice->size;
    } else if (alertShowing) {
        a.content = Content::alert;
        a.size = in.alert->size;
    } else {
        a.content = a.showsEars ? Content::ears : Content::bare;
        a.size = in.closed;
        // Ears widen the notch before the hover growth, so a hovered notch with ears gets both.
        if (a.showsEars) a.size.width += kEarsWidth;
        // In click mode the hovered notch grows a little to invite the click;
        // in hover mode the panel opens after the delay instead.
        if (in.hovering && in.openMode == QuorvelKit::OpenMode::click) {
            a.size.width += 10;
            a.size.height += 3;
        }
    }

    // A voice card gets 14 and 24, other voice shapes 14 and 18, and a bare notch on hardware 6
    // and 10.
    a.topRadius = (in.open || a.cardShaped || a.voiceShowing) ? 14 : 6;
    if (in.open)
        a.bottomRadius = 28;
    else if (a.cardShaped)
        a.bottomRadius = 24;
    else if (a.voiceShowing)
        a.bottomRadius = 18;
    else
        a.bottomRadius = in.hardware ? 10 : 12;
    return a;
}

} // namespace Quorvel
