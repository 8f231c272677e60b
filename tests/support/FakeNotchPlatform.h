#pragma once
// A desktop for the notch controller without X: screens, pointer and drag
// count set by the test, and a record of what the controller asked of the
// window. Geometry is y-up, as the controller speaks it.
#include "Quorvel/Shell/NotchCardSource.h"
#include "Quorvel/Platform/NotchPlatform.h"

#include <QWidget>
#include <optional>
#include <vector>

namespace Quorvel {

// A 1440 × 900 screen with a 24-point top bar.
inline const ScreenDescription laptop{{0, 0, 1440, 900}, {0, 0, 1440, 876}, 0, std::nullopt, std::nullopt};
// A second screen to the right.
inline const ScreenDescription external{
    {1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}, 0, std::nullopt, std::nullopt};

class FakePlatform : public NotchPlatform {
public:
    std::vector<ScreenDescription> screenList{laptop};
    QuorvelKit::Point pointerAt{100, 100};
    int drags = 0;
    bool window = false;
    int windowsCreated = 0;
    std::vector<QuorvelKit::Rect> placed;
    bool ignores = true;
    int ignoreWrites = 0;
    int keyRequests = 0;
    int resignRequests = 0;
    std::vector<bool> escapeRequests;
    Handlers handlers;

    void start(Handlers h) override { handlers = std::move(h); }
    std::vector<ScreenDescription> screens() const override { return screenList; }
    QuorvelKit::Point pointer() const override { return pointerAt; }
    int dragChangeCount() const override { return drags; }
    bool hasWindow() const override { return window; }
    void createWindow(const std::function<NotchSurface*()>&) override {
        window = true;
        ++windowsCreated;
        ignores = true;
    }
    void placeWindow(const QuorvelKit::Rect& frame) override { placed.push_back(frame); }
    bool ignoresMouse() const override { return ignores; }
    void setIgnoresMouse(bool value) override {
        ignores = value;
        ++ignoreWrites;
    }
    void makeKey() override { ++keyRequests; }
    void resignKey() override { ++resignRequests; }
    void setEscapeWanted(bool wanted) override { escapeRequests.push_back(wanted); }
    std::optional<QuorvelKit::Rect> trackedArea;
    void setTrackedArea(const QuorvelKit::Rect& area) override { trackedArea = area; }
};

// The fake desktop with the notch's real window shown on the offscreen
// screen, placed where the controller asks (y-down, under `laptop`).
class WindowedPlatform : public FakePlatform {
public:
    ~WindowedPlatform() override { delete window_; }
    void createWindow(const std::function<NotchSurface*()>& make) override {
        FakePlatform::createWindow(make);
        window_ = make()->widget();
    }
    void placeWindow(const QuorvelKit::Rect& frame) override {
        FakePlatform::placeWindow(frame);
        const double screenTop = laptop.frame.maxY();
        window_->setGeometry(int(frame.x), int(screenTop - frame.maxY()), int(frame.width),
                             int(frame.height));
        window_->show();
    }
    QWidget* window() const { return window_; }

private:
    QWidget* window_ = nullptr;
};

// A card source with a card that comes and goes.
class FakeCards : public NotchCardSource {
public:
    std::optional<Card> current;
    int opened = 0;
    int escapes = 0;
    std::optional<Card> card(QuorvelKit::Size, QuorvelKit::Size) const override { return current; }
    QWidget* makeView(QWidget* parent) override {
        auto* view = new QWidget(parent);
        view->setObjectName(current ? current->key : QString());
        return view;
    }
    void panelOpened() override {
        ++opened;
        current.reset(); // the alert gives way
    }
    bool escape() override {
        ++escapes;
        current.reset();
        return true;
    }
    void show(Card c) {
        current = c;
        Q_EMIT changed();
    }
};

} // namespace Quorvel
