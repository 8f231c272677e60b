/*
 * Lays out one page as a vertical column: a header, an animated drawing of the notch, chips with
 * sample requests, a microphone row and a card with a switch. The drawing runs on a single
 * animated value, on_, which starts moving when the drawing is first shown and drives both the
 * level bars and the request text that fades in. The switch and VoiceSettings follow each other: a
 * toggle writes to the settings, and a change signalled by the settings sets the switch.
 * refreshMic() fills the microphone row at the end of construction and again when the application
 * becomes active.
 */
#include "Quorvel/Features/FirstRun/HalvoStep.h"

#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Features/FirstRun/SetupSteps.h"
#include "Quorvel/Features/Voice/VoiceCardView.h"
#include "Quorvel/Features/Voice/VoiceSettings.h"
#include "Quorvel/Shell/NotchShape.h"
#include "QuorvelKit/FirstRun/OnboardingSteps.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Quorvel {

namespace {

// Used by both the step's header and the card's title, so the two cannot name different voices.
const QString kVoiceName = QStringLiteral("Redud");

// The spoken-answers card: tile, texts and a switch.
class SwitchCard : public QWidget {
public:
    SwitchCard(TintedSwitch* toggle, QWidget* parent) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        // The left margin leaves room for the tile that paintEvent draws by hand: 12 to the tile,
        // 36 of tile and 12 before the texts, so the texts start at 60. Changing the tile's place
        // or size means changing this sum too.
        row->setContentsMargins(12 + 36 + 12, 12, 12, 12);
        row->setSpacing(0);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        texts->addWidget(OB::label(kVoiceName + QStringLiteral("'s voice"),
                                   Fonts::system(13.5, Fonts::Weight::semibold), OB::primaryText(), this));
        auto* detail = OB::label(
            QStringLiteral("Answers are spoken with ElevenLabs. Only the sentence Halvo says is sent "
                           "there. Add your key in Settings \u2192 Halvo."),
            Fonts::system(11.5), OB::secondaryText(), this);
        detail->setWordWrap(true);
        texts->addWidget(detail);
        row->addLayout(texts, 1);
        row->addSpacing(8);
        // The switch arrives as a child of the step and becomes a child of this card, which then
        // deletes it. The step's own pointer stays usable because the card is itself a child of
        // the step.
        toggle->setParent(this);
        row->addWidget(toggle);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        OBCard::paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), false, Qt::white, 0);
        // The tile is centred on the current height, so it stays in the middle when the detail
        // text wraps onto more lines and the card grows.
        const QRectF tile(12, height() / 2.0 - 18, 36, 36);
        QPainterPath shape;
        shape.addRoundedRect(tile, 10, 10);
        const QColor purple(191, 90, 242);
        QColor fill = purple;
        fill.setAlphaF(0.15f);
        p.fillPath(shape, fill);
        drawSymbol(p, Symbol("person.wave.2.fill"), tile, 15, purple);
    }
};

} // namespace

// MARK: art

HalvoNotchArt::HalvoNotchArt(QWidget* parent) : QWidget(parent) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Each change of the animated value asks for a repaint; paintEvent then reads the value
    // afresh.
    on_.setOnChange([this] { update(); });
}

// The entrance runs once in the widget's life: started_ is set at the first show, so hiding the
// page and coming back does not replay it. With reduced motion the value goes straight to its end
// state.
void HalvoNotchArt::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (started_) return;
    started_ = true;
    if (AnimationDriver::shared().reduceMotion())
        on_.setValue(1);
    else
        on_.animateTo(1, 0.9, QuorvelKit::TimingCurve::easeOut(), 0.35);
}

// Each bar stands 4 high at rest and grows by its share of 14 as the value goes from 0 to 1. At
// the end the bars are 8.9, 15.2, 18, 13.8 and 10.3 high. The clamp keeps them within these limits
// if the value leaves that range.
std::array<double, 5> HalvoNotchArt::barHeights() const {
    std::array<double, 5> heights{};
    const double t = std::clamp(on_.value(), 0.0, 1.0);
    for (std::size_t i = 0; i < kBars.size(); ++i)
        heights[i] = 4 + kBars[i] * 14 * t;
    return heights;
}

void HalvoNotchArt::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r(rect());
    const QPainterPath shape = NotchShape{8, 18}.path(r);
    p.fillPath(shape, Qt::black);
    p.setPen(QPen(OB::white(0.10), 1));
    p.drawPath(shape);
    // Top line: orb and "Listening" | the camera's gap | the level bars.
    const QRectF left(14, 0, 96, 32);
    // The notch's own orb, held still so the illustration is the same every time.
    paintVoiceOrb(p, QRectF(left.left(), left.center().y() - 9, 18, 18), VoiceLayout::OrbState::still, 0, 0);
    p.setFont(Fonts::system(11, Fonts::Weight::semibold));
    p.setPen(OB::secondaryText());
    p.drawText(QRectF(left.left() + 24, left.top(), 72, left.height()), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Listening"));
    // Starts at 220 and ends at 316, which leaves the same margin of 14 in the 330-wide drawing as
    // on the left.
    const QRectF right(14 + 96 + 110, 0, 96, 32);
    const auto heights = barHeights();
    // Five bars of 3 with four gaps of 3 take 27, so the first bar starts at 289 and the last ends
    // exactly at 316. The step of 6 below is one bar and one gap.
    double x = right.right() - (5 * 3 + 4 * 3);
    p.setPen(Qt::NoPen);
    for (double h : heights) {
        QPainterPath bar;
        bar.addRoundedRect(QRectF(x, right.center().y() - h / 2, 3, h), 1.5, 1.5);
        p.fillPath(bar, QColor(94, 231, 255));
        x += 6;
    }
    // The request line keeps its height before the request comes in.
    p.save();
    p.setOpacity(std::clamp(on_.value(), 0.0, 1.0));
    p.setFont(Fonts::system(12.5, Fonts::Weight::medium));
    p.setPen(Qt::white);
    p.drawText(QRectF(14, 32, r.width() - 28, 30), Qt::AlignCenter, HalvoStep::sampleRequests()[0]);
    p.restore();
}

// MARK: step

const std::array<QString, 3>& HalvoStep::sampleRequests() {
    // Built on the first call and shared afterwards. The first entry is also the one the notch
    // drawing shows, so reordering the list changes the picture.
    static const std::array<QString, 3> requests{QStringLiteral("How much did I make today?"),
                                                 QStringLiteral("How's my Claude limit?"),
                                                 QStringLiteral("Start a 25 minute focus")};
    return requests;
}

HalvoStep::HalvoStep(VoiceSettings& voice, std::function<bool()> hasMicrophone, QWidget* parent)
    : OnboardingStepView(parent), voice_(&voice), hasMicrophone_(std::move(hasMicrophone)) {
    // The member is tested, not the parameter, which has already been moved from.
    if (!hasMicrophone_) hasMicrophone_ = [] { return !QMediaDevices::audioInputs().isEmpty(); };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new StepHeader(QStringLiteral("Meet Halvo"),
                             QStringLiteral("Hold ") + QString::fromUtf8(QuorvelKit::kHotkeyText.data()) +
                                 QStringLiteral(", or press and hold the notch, and ask. Let go to send. ") +
                                 kVoiceName + QStringLiteral(" answers out loud."),
                             this);
    header_->setMinimumHeight(header_->sizeHint().height() + 4);
    column->addWidget(header_);
    column->addSpacing(14);
    art_ = new HalvoNotchArt(this);
    auto* artFrame = new QWidget(this);
    artFrame->setFixedHeight(96);
    auto* artRow = new QHBoxLayout(artFrame);
    artRow->setContentsMargins(0, 0, 0, 0);
    artRow->addWidget(art_, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    column->addWidget(artFrame);

    auto* chips = new QWidget(this);
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 12, 0, 0);
    chipRow->setSpacing(8);
    chipRow->addStretch(1);
    // Each sample request between curly quotes on a faint capsule.
    for (const QString& request : sampleRequests())
        chipRow->addWidget(new OBCapsuleLabel(QStringLiteral("\u201C") + request + QStringLiteral("\u201D"),
                                              OB::secondaryText(), OB::surface(), chips));
    chipRow->addStretch(1);
    OBAppear::attach(chips, 2);
    column->addWidget(chips);

    auto* cards = new QVBoxLayout();
    cards->setContentsMargins(64, 16, 64, 0);
    cards->setSpacing(10);
    micRow_ =
        new PermissionRow(Symbol("mic.fill"), QColor(255, 69, 58), QStringLiteral("Microphone"),
                          QStringLiteral("On only while you hold. Speech is understood on this computer and "
                                         "never recorded."),
                          {}, this);
    cards->addWidget(micRow_);
    OBAppear::attach(micRow_, 3);
    speak_ = new TintedSwitch(OB::green(), this);
    speak_->setAccessibleName(QStringLiteral("Speak answers"));
    // Set before onToggle is attached, so showing the stored choice cannot write it back to the
    // settings.
    speak_->setChecked(voice.speak());
    speak_->onToggle = [this](bool on) {
        // voice_ is a QPointer and turns null if the settings are destroyed before the page, in
        // which case a toggle changes nothing but the switch.
        if (voice_) voice_->setSpeak(on);
    };
    // With the switch as context object, the connection ends when either the settings or the
    // switch goes away, so the lambda never reaches a deleted switch.
    connect(&voice, &VoiceSettings::speakChanged, speak_, [this](bool on) { speak_->setChecked(on); });
    auto* voiceCard = new SwitchCard(speak_, this);
    cards->addWidget(voiceCard);
    OBAppear::attach(voiceCard, 4);
    column->addLayout(cards);
    column->addStretch(1);

    // A microphone plugged in while away shows when the user comes back.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) refreshMic();
    });
    refreshMic();
}

void HalvoStep::refreshMic() {
    // An empty function counts as no microphone. The answer is stored, so micAllowed() reports the
    // last check and not the state at the time it is called.
    mic_ = hasMicrophone_ && hasMicrophone_();
    // Nothing asks for the microphone here: it is usable or there is none.
    micRow_->setStatus(mic_ ? PermissionStatus::granted : PermissionStatus::unavailable);
}

} // namespace Quorvel
