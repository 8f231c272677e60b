#include "Quorvel/Platform/CalendarListService.h"
#include "Quorvel/Foundation/SerialQueue.h"

namespace Quorvel {

using Kind = CalendarListDirectory::Kind;

CalendarListService::CalendarListService(std::unique_ptr<CalendarListDirectory> directory)
    : directory_(std::move(directory)) {}

CalendarListService::~CalendarListService() = default;

bool CalendarListService::events(QuorvelKit::Date from, QuorvelKit::Date to,
                                 std::vector<QuorvelKit::RawEvent>& out) {
    if (!connectAll()) return false;
    for (auto& [uid, entry] : calendars_) {
        const std::size_t first = out.size();
        if (!entry.client->occurrences(from, to, out)) {
            out.resize(first);
            continue;
        }
        for (std::size_t i = first; i < out.size(); ++i)
            out[i].color = entry.colour;
    }
    return true;
}

bool CalendarListService::openTasks(std::vector<QuorvelKit::RawReminder>& out) {
    if (!connectAll()) return false;
    for (auto& [uid, entry] : taskLists_) {
        const std::size_t first = out.size();
        if (!entry.client->openTasks(out)) {
            out.resize(first);
            continue;
        }
        for (std::size_t i = first; i < out.size(); ++i) {
            out[i].list = entry.name;
            out[i].color = entry.colour;
        }
    }
    return true;
}

std::optional<std::string> CalendarListService::addTask(const std::string& title, std::optional<QuorvelKit::Date> due,
                                                        bool hasTime) {
    if (!connectAll() || !defaultTaskList_) return std::nullopt;
    const auto it = taskLists_.find(*defaultTaskList_);
    if (it == taskLists_.end()) return std::nullopt;
    return it->second.client->addTask(title, due, hasTime);
}

bool CalendarListService::completeTask(const std::string& id) {
    return editTask(id, &CalendarListClient::completeTask);
}

bool CalendarListService::removeTask(const std::string& id) {
    return editTask(id, &CalendarListClient::removeTask);
}

bool CalendarListService::editTask(const std::string& id,
                                   CalendarListClient::Edit (CalendarListClient::*edit)(const std::string&)) {
    if (id.empty() || !connectAll()) return false;
    for (auto& [uid, entry] : taskLists_) {
        const auto result = (entry.client.get()->*edit)(id);
        if (result == CalendarListClient::Edit::absent) continue;
        return result == CalendarListClient::Edit::done;
    }
    return false;
}

void CalendarListService::watch(std::function<void()> changed) {
    {
        std::lock_guard lock(mutex_);
        changed_ = std::move(changed);
    }
    directory_->watch([this] { notify(); }, [](bool) {});
}

void CalendarListService::notify() {
    std::function<void()> changed;
    {
        std::lock_guard lock(mutex_);
        changed = changed_;
    }
    if (changed) postToMain(changed);
}

bool CalendarListService::connectAll() {
    const auto listing = directory_->list();
    if (!listing) {
        calendars_.clear();
        taskLists_.clear();
        defaultTaskList_.reset();
        return false;
    }
    connectKind(listing->calendars, Kind::calendar, calendars_);
    connectKind(listing->taskLists, Kind::taskList, taskLists_);
    defaultTaskList_ = listing->defaultTaskList;
    return true;
}

bool CalendarListService::connectKind(const std::vector<CalendarListDirectory::Source>& sources, Kind kind,
                                      Lists& into) {
    Lists next;
    for (const auto& source : sources) {
        if (auto it = into.find(source.uid); it != into.end()) {
            it->second.name = source.name;
            it->second.colour = source.colour;
            next.emplace(source.uid, std::move(it->second));
            continue;
        }
        auto connection = directory_->connect(source, kind);
        if (!connection.client) continue;
        next.emplace(source.uid, Entry{std::move(connection.client), source.name, source.colour});
    }
    into = std::move(next);
    return true;
}

} // namespace Quorvel
