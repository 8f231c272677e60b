#pragma once
// Installs a hand-stepped frame source into the animation driver for the
// length of a test, so animations run on virtual time.
#include "Quorvel/Design/Motion/AnimationDriver.h"

#include <gtest/gtest.h>

class SteppedFrames : public Quorvel::ManualFrameSource {
public:
    // Moves time without delivering a frame (an event between frames).
    void advanceTime(double seconds) { extra_ += seconds; }
    double now() const override { return ManualFrameSource::now() + extra_; }

private:
    double extra_ = 0;
};

class MotionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto frames = std::make_unique<SteppedFrames>();
        frames_ = frames.get();
        driver().setReduceMotion(false);
        driver().installFrameSource(std::move(frames));
    }
    void TearDown() override {
        driver().setReduceMotion(false);
        driver().installFrameSource(std::make_unique<Quorvel::ManualFrameSource>());
        frames_ = nullptr;
    }
    static Quorvel::AnimationDriver& driver() { return Quorvel::AnimationDriver::shared(); }

    SteppedFrames* frames_ = nullptr;
};
