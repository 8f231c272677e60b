#pragma once
// The desktop's own calendar and task list in Evolution Data Server, written
// and read the way another calendar program would: through libecal, on the
// harness's private session bus. Each test starts from an empty "Personal"
// calendar and task list, since the session outlives one test.
#include <libecal/libecal.h>
#include <libedataserver/libedataserver.h>

#include "QuorvelKit/Base/Calendar.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QuorvelTest {

class EdsBook {
public:
    EdsBook() = default;
    EdsBook(const EdsBook&) = delete;
    EdsBook& operator=(const EdsBook&) = delete;
    ~EdsBook() {
        if (events) g_object_unref(events);
        if (tasks) g_object_unref(tasks);
        if (registry) g_object_unref(registry);
    }

    // Connects to the built-in calendar and task list and empties both.
    bool open() {
        GError* error = nullptr;
        registry = e_source_registry_new_sync(nullptr, &error);
        if (!registry) return fail(error, "no source registry");
        ESource* calendar = e_source_registry_ref_builtin_calendar(registry);
        ESource* list = e_source_registry_ref_builtin_task_list(registry);
        events = connect(calendar, E_CAL_CLIENT_SOURCE_TYPE_EVENTS);
        tasks = connect(list, E_CAL_CLIENT_SOURCE_TYPE_TASKS);
        taskListName = e_source_get_display_name(list);
        g_object_unref(calendar);
        g_object_unref(list);
        if (!events || !tasks) return false;
        // Zones named the way libical's built-in zones are, for TZID times.
        for (const char* zone : {"America/New_York", "Europe/Berlin"})
            e_cal_client_add_timezone_sync(events, i_cal_timezone_get_builtin_timezone(zone), nullptr,
                                           nullptr);
        clear(events);
        clear(tasks);
        return true;
    }

    // Creates one VEVENT or VTODO from its text; returns its uid.
    std::string add(ECalClient* client, const std::string& ical) {
        ICalComponent* comp = i_cal_component_new_from_string(ical.c_str());
        EXPECT_TRUE(comp) << ical;
        if (!comp) return {};
        gchar* uid = nullptr;
        GError* error = nullptr;
        if (!e_cal_client_create_object_sync(client, comp, E_CAL_OPERATION_FLAG_NONE, &uid, nullptr, &error))
            ADD_FAILURE() << (error ? error->message : "create failed") << "\n" << ical;
        g_clear_error(&error);
        g_object_unref(comp);
        std::string out = uid ? uid : "";
        g_free(uid);
        return out;
    }

    // Every component the client holds, as iCalendar text, each with its uid.
    std::vector<std::pair<std::string, std::string>> all(ECalClient* client) {
        std::vector<std::pair<std::string, std::string>> out;
        GSList* comps = nullptr;
        GError* error = nullptr;
        if (!e_cal_client_get_object_list_sync(client, "#t", &comps, nullptr, &error)) {
            ADD_FAILURE() << (error ? error->message : "list failed");
            g_clear_error(&error);
            return out;
        }
        for (GSList* l = comps; l; l = l->next) {
            auto* comp = static_cast<ICalComponent*>(l->data);
            gchar* text = i_cal_component_as_ical_string(comp);
            // Unfolded, so a test can look for one whole line.
            std::string unfolded = text ? text : "";
            for (std::size_t at; (at = unfolded.find("\r\n ")) != std::string::npos;)
                unfolded.erase(at, 3);
            out.emplace_back(i_cal_component_get_uid(comp), std::move(unfolded));
            g_free(text);
        }
        g_slist_free_full(comps, g_object_unref);
        return out;
    }

    static std::string utcStamp(QuorvelKit::Date date) {
        return QDateTime::fromSecsSinceEpoch(qint64(date.unixSeconds), QTimeZone::utc())
            .toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"))
            .toStdString();
    }

    ESourceRegistry* registry = nullptr;
    ECalClient* events = nullptr;
    ECalClient* tasks = nullptr;
    std::string taskListName;

private:
    static bool fail(GError* error, const char* what) {
        ADD_FAILURE() << (error ? error->message : what);
        g_clear_error(&error);
        return false;
    }

    static ECalClient* connect(ESource* source, ECalClientSourceType type) {
        GError* error = nullptr;
        EClient* client = e_cal_client_connect_sync(source, type, guint32(-1), nullptr, &error);
        if (!client) fail(error, "connect failed");
        g_clear_error(&error);
        return client ? E_CAL_CLIENT(client) : nullptr;
    }

    void clear(ECalClient* client) {
        for (const auto& [uid, text] : all(client))
            e_cal_client_remove_object_sync(client, uid.c_str(), nullptr, E_CAL_OBJ_MOD_ALL,
                                            E_CAL_OPERATION_FLAG_NONE, nullptr, nullptr);
    }
};

} // namespace QuorvelTest
