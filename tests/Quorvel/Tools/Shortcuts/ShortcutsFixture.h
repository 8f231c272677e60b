#pragma once
// A shortcuts store over a real folder of small shell scripts in a
// temporary directory, its own defaults file, a virtual clock and a
// hand-stepped frame source. Blocking work runs at once on the calling
// thread unless a test holds it back; results arrive on the next turn of
// the event loop, as they do from a worker thread.
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Platform/ShortcutRunner.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/Shortcuts/ShortcutsModel.h"
#include "tests/support/ClockDefaultsFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>

class ShortcutsFixture : public ClockDefaultsFixture {
protected:
    void SetUp() override {
        ClockDefaultsFixture::SetUp();
        folder = dir.filePath(QStringLiteral("Shortcuts")).toStdString();
        ::mkdir(folder.c_str(), 0700);
    }
    void TearDown() override {
        model.reset();
        ClockDefaultsFixture::TearDown();
    }

    // A script named `name` that runs `body` under /bin/sh.
    void script(const std::string& name, const std::string& body, mode_t mode = 0700) {
        const std::string path = folder + "/" + name;
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(("#!/bin/sh\n" + body + "\n").c_str());
        file.close();
        ::chmod(path.c_str(), mode);
    }

    Quorvel::ShortcutsModel& makeModel() {
        model = std::make_unique<Quorvel::ShortcutsModel>(Quorvel::ShortcutRunner(folder), *defaults, *clock,
                                                          live, [this](std::function<void()> work) {
                                                              ++jobsStarted;
                                                              if (holdWork)
                                                                  held.push_back(std::move(work));
                                                              else
                                                                  work();
                                                          });
        return *model;
    }
    // Runs the held-back jobs, then delivers their results.
    void releaseWork() {
        while (!held.empty()) {
            auto work = std::move(held.front());
            held.pop_front();
            work();
        }
        settle();
    }
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    std::string folder;
    Quorvel::LiveStatus live;
    std::unique_ptr<Quorvel::ShortcutsModel> model;
    bool holdWork = false;
    std::deque<std::function<void()>> held;
    int jobsStarted = 0;
};
