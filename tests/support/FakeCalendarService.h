#pragma once
// A calendar service at the edge of the unit tests: answers from memory,
// counts reads and can be made to fail. The store calls it from its worker
// thread, so every member is guarded.
#include "Quorvel/Platform/CalendarService.h"

#include <condition_variable>
#include <functional>
#include <mutex>

namespace Quorvel::Testing {

class FakeCalendarService : public CalendarService {
public:
    std::mutex mutex;
    bool up = true;
    int eventReads = 0, taskReads = 0;
    std::vector<QuorvelKit::RawEvent> rawEvents;
    std::vector<QuorvelKit::RawReminder> tasks;
    bool failWrites = false;
    // While set, a new task waits (on the store's worker) until release().
    bool holdWrites = false;
    std::condition_variable writesReleased;
    std::function<void()> changed;

    void release() {
        {
            std::lock_guard lock(mutex);
            holdWrites = false;
        }
        writesReleased.notify_all();
    }

    bool events(QuorvelKit::Date from, QuorvelKit::Date to, std::vector<QuorvelKit::RawEvent>& out) override {
        std::lock_guard lock(mutex);
        ++eventReads;
        if (!up) return false;
        for (const auto& e : rawEvents)
            if (e.start < to && e.end > from) out.push_back(e);
        return true;
    }
    bool openTasks(std::vector<QuorvelKit::RawReminder>& out) override {
        std::lock_guard lock(mutex);
        ++taskReads;
        if (!up) return false;
        out = tasks;
        return true;
    }
    std::optional<std::string> addTask(const std::string& title, std::optional<QuorvelKit::Date> due,
                                       bool) override {
        std::unique_lock lock(mutex);
        writesReleased.wait(lock, [this] { return !holdWrites; });
        if (failWrites) return std::nullopt;
        tasks.push_back({"new-" + title, title, due, "Personal", std::nullopt});
        return "new-" + title;
    }
    bool completeTask(const std::string& id) override {
        std::lock_guard lock(mutex);
        if (failWrites) return false;
        return std::erase_if(tasks, [&](const auto& t) { return t.uid == id; }) > 0;
    }
    bool removeTask(const std::string& id) override { return completeTask(id); }
    void watch(std::function<void()> callback) override {
        std::lock_guard lock(mutex);
        changed = std::move(callback);
    }
};

} // namespace Quorvel::Testing
