#include "Quorvel/Platform/CalendarListService.h"
#include "Quorvel/Foundation/SerialQueue.h"

namespace Quorvel {

using Kind = CalendarListDirectory::Kind;

CalendarListService::CalendarListService(std::unique_ptr<CalendarListDirectory> directory)
    : directory_(std::move(directory)) {}

CalendarListService::~CalendarListService() {
    // The lists first (they use the directory), then the directory, which
    // stops its notices before the members they reach go.
    calendars_.clear();
    taskLists_.clear();
    directory_.reset();
}

bool CalendarListService::events(QuorvelKit::Date from, QuorvelKit::Date to,
                                 std::vector<QuorvelKit::RawEvent>& out) {
    if (!connect(Kind::calendar)) return false;
    const std::size_t before = out.size();
    for (auto it = calendars_.begin(); it != calendars_.end(); ++it) {
        const std::size_t first = out.size();
        // The other calendars alone would look like a quiet day. The client,
        // maybe the cause, is made again at the next read.
        if (!it->second.client->occurrences(from, to, out)) {
            calendars_.erase(it);
            out.resize(before);
            return false;
        }
        for (std::size_t i = first; i < out.size(); ++i)
            out[i].color = it->second.colour;
    }
    return true;
}

bool CalendarListService::openTasks(std::vector<QuorvelKit::RawReminder>& out) {
    if (!connect(Kind::taskList)) return false;
    const std::size_t before = out.size();
    for (auto it = taskLists_.begin(); it != taskLists_.end(); ++it) {
        const std::size_t first = out.size();
        if (!it->second.client->openTasks(out)) {
            taskLists_.erase(it);
            out.resize(before);
            return false;
        }
        for (std::size_t i = first; i < out.size(); ++i) {
            out[i].list = it->second.name;
            out[i].color = it->second.colour;
        }
    }
    return true;
}

std::optional<std::string> CalendarListService::addTask(const std::string& title,
                                                        std::optional<QuorvelKit::Date> due, bool hasTime) {
    if (!connect(Kind::taskList) || !defaultTaskList_) return std::nullopt;
    const auto it = taskLists_.find(*defaultTaskList_);
    if (it == taskLists_.end()) return std::nullopt;
    auto id = it->second.client->addTask(title, due, hasTime);
    if (!id) taskLists_.erase(it);
    return id;
}

bool CalendarListService::completeTask(const std::string& id) {
    return editTask(id, &CalendarListClient::completeTask);
}

bool CalendarListService::removeTask(const std::string& id) {
    return editTask(id, &CalendarListClient::removeTask);
}

bool CalendarListService::editTask(const std::string& id,
                                   CalendarListClient::Edit (CalendarListClient::*edit)(const std::string&)) {
    if (id.empty() || !connect(Kind::taskList)) return false;
    for (auto it = taskLists_.begin(); it != taskLists_.end(); ++it) {
        const auto result = (it->second.client.get()->*edit)(id);
        if (result == CalendarListClient::Edit::absent) continue;
        if (result == CalendarListClient::Edit::failed) taskLists_.erase(it);
        return result == CalendarListClient::Edit::done;
    }
    return false;
}

void CalendarListService::watch(std::function<void()> changed) {
    {
        std::lock_guard lock(mutex_);
        changed_ = std::move(changed);
    }
    directory_->watch([this] { notify(); }, [this](bool running) { ownerChanged(running); });
}

void CalendarListService::ownerChanged(bool running) {
    relist_ = true;
    // Only a registry that runs again is read: reading after it ended would
    // have the bus start it again at once, and a service that keeps ending
    // would keep being started. Until a read, the last good lists stay.
    if (running) notify();
}

void CalendarListService::notify() {
    std::function<void()> changed;
    {
        std::lock_guard lock(mutex_);
        changed = changed_;
    }
    if (changed) postToMain(changed);
}

bool CalendarListService::connect(Kind kind) {
    if (relist_.exchange(false)) directory_->forget();
    const auto listing = directory_->list();
    if (!listing) {
        calendars_.clear();
        taskLists_.clear();
        defaultTaskList_.reset();
        return false;
    }
    const auto& sources = kind == Kind::calendar ? listing->calendars : listing->taskLists;
    Lists& into = kind == Kind::calendar ? calendars_ : taskLists_;
    if (kind == Kind::taskList) defaultTaskList_ = listing->defaultTaskList;
    bool answered = true;
    Lists next;
    for (const auto& source : sources) {
        if (auto it = into.find(source.uid); it != into.end() && it->second.client->alive()) {
            it->second.name = source.name;
            it->second.colour = source.colour;
            next.emplace(source.uid, std::move(it->second));
            continue;
        }
        auto connection = directory_->connect(source, kind);
        if (connection.client) {
            next.emplace(source.uid, Entry{std::move(connection.client), source.name, source.colour});
        } else if (!connection.serviceAnswered) {
            answered = false;
        }
        // A list the running service cannot open (its backend is not
        // installed, its account is gone) is left out: the others still
        // tell the day, and it is tried again at the next read.
    }
    into = std::move(next);
    return answered;
}

} // namespace Quorvel
