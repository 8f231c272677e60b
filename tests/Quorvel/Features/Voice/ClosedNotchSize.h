#pragma once
// The closed notch the voice views grow from in their tests.
#include <QSizeF>

namespace VoiceViewTest {

inline const QSizeF kClosed{200, 32};

} // namespace VoiceViewTest
