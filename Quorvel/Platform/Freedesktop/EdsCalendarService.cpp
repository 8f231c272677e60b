// The desktop's calendar service over Evolution Data Server, as the edge
// under CalendarListService: calendars and task lists from the source
// registry, one calendar client per list with occurrences expanded from
// repeating events, open tasks as VTODOs, change notices from client views,
// a backend's end from its client, and the registry's owner from the bus.
// Every call here blocks on D-Bus and runs on the calendar worker queue;
// signals arrive on the GLib default context, which Qt's main loop runs.
#include "Quorvel/Platform/CalendarListService.h"

#include <libecal/libecal.h>
#include <libedataserver/libedataserver.h>

#include <QColor>
#include <QString>

#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Quorvel {

using QuorvelKit::Date;

namespace {

// Reads work from the local cache before a remote calendar comes online, and
// without a network a backend never reports itself connected: do not wait.
constexpr guint32 kConnectWaitSeconds = guint32(-1);

template <class T> struct GObjectPtr {
    T* p = nullptr;
    GObjectPtr() = default;
    explicit GObjectPtr(T* ptr) : p(ptr) {}
    GObjectPtr(const GObjectPtr& o) : p(o.p ? static_cast<T*>(g_object_ref(o.p)) : nullptr) {}
    GObjectPtr& operator=(GObjectPtr o) {
        std::swap(p, o.p);
        return *this;
    }
    ~GObjectPtr() {
        if (p) g_object_unref(p);
    }
    T* get() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

struct ErrorGuard {
    GError* error = nullptr;
    ~ErrorGuard() { g_clear_error(&error); }
};

std::optional<QuorvelKit::Rgb> sourceColour(ESource* source, const char* extension) {
    if (!e_source_has_extension(source, extension)) return std::nullopt;
    auto* selectable = E_SOURCE_SELECTABLE(e_source_get_extension(source, extension));
    gchar* text = e_source_selectable_dup_color(selectable);
    if (!text) return std::nullopt;
    const QColor colour(QString::fromUtf8(text));
    g_free(text);
    if (!colour.isValid()) return std::nullopt;
    return QuorvelKit::Rgb{std::uint8_t(colour.red()), std::uint8_t(colour.green()),
                           std::uint8_t(colour.blue())};
}

std::optional<std::string> text(const char* s) {
    if (!s) return std::nullopt;
    return std::string(s);
}

// Carries a notice from GLib's handlers (on the main thread) to whoever
// listens. Shared with every handler that may call it, and emptied when the
// service goes, so a handler that runs late calls nothing.
template <class... Args> class Relay {
public:
    void set(std::function<void(Args...)> fn) {
        std::lock_guard lock(mutex_);
        fn_ = std::move(fn);
    }
    void operator()(Args... args) {
        std::function<void(Args...)> fn;
        {
            std::lock_guard lock(mutex_);
            fn = fn_;
        }
        if (fn) fn(args...);
    }
    // A reference for a GLib handler's data, with its destroy notice.
    static gpointer hold(const std::shared_ptr<Relay>& relay) { return new std::shared_ptr<Relay>(relay); }
    static void release(gpointer data, GClosure* = nullptr) {
        delete static_cast<std::shared_ptr<Relay>*>(data);
    }
    static Relay& from(gpointer data) { return **static_cast<std::shared_ptr<Relay>*>(data); }

private:
    std::mutex mutex_;
    std::function<void(Args...)> fn_;
};
using Notice = Relay<>;

// The registry's bus name in this series of the service.
constexpr const char* kRegistryName = "org.gnome.evolution.dataserver.Sources5";
// Set on a client when its backend's process has ended.
constexpr const char* kBackendDied = "quorvel-backend-died";

// Whether a failed connection says the service itself did not answer (not
// running and not startable, or gone in the middle) rather than that it
// cannot open this one list. What the bus says about reaching or starting
// the service, and a silent peer, are the service; what the service
// answers is about the list.
bool serviceDidNotAnswer(const GError* error) {
    if (!error) return false;
    if (error->domain == G_DBUS_ERROR) {
        switch (error->code) {
        case G_DBUS_ERROR_SERVICE_UNKNOWN:
        case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
        case G_DBUS_ERROR_NO_REPLY:
        case G_DBUS_ERROR_NO_SERVER:
        case G_DBUS_ERROR_TIMEOUT:
        case G_DBUS_ERROR_TIMED_OUT:
        case G_DBUS_ERROR_DISCONNECTED:
        case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
        case G_DBUS_ERROR_SPAWN_FORK_FAILED:
        case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
        case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
        case G_DBUS_ERROR_SPAWN_FAILED:
        case G_DBUS_ERROR_SPAWN_SETUP_FAILED:
        case G_DBUS_ERROR_SPAWN_CONFIG_INVALID:
        case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
        case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
        case G_DBUS_ERROR_SPAWN_PERMISSIONS_INVALID:
        case G_DBUS_ERROR_SPAWN_FILE_INVALID:
        case G_DBUS_ERROR_SPAWN_NO_MEMORY:
            return true;
        default:
            return false;
        }
    }
    return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) ||
           g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CLOSED) ||
           g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED) ||
           g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_CONNECTED);
}

// One calendar or task list over its calendar client. Its change notices
// come from a client view, whose signals arrive on the main thread.
class EdsCalendarList final : public CalendarListClient {
public:
    EdsCalendarList(GObjectPtr<ECalClient> client, const QuorvelKit::Calendar& calendar, ICalTimezone* zone,
                    const std::shared_ptr<Notice>& changed)
        : client_(std::move(client)), calendar_(calendar), zone_(zone) {
        e_cal_client_set_default_timezone(client_.get(), zone_);
        // The client tells, on the main thread, when the process behind
        // the list has gone; only a new client reaches the list again.
        g_signal_connect(client_.get(), "backend-died", G_CALLBACK(+[](EClient* client, gpointer) {
                             g_object_set_data(G_OBJECT(client), kBackendDied, GINT_TO_POINTER(1));
                         }),
                         nullptr);
        startView(changed);
    }

    ~EdsCalendarList() override {
        if (view_) {
            for (gulong handler : viewHandlers_)
                g_signal_handler_disconnect(view_.get(), handler);
            e_cal_client_view_stop(view_.get(), nullptr);
        }
    }

    bool alive() const override { return !g_object_get_data(G_OBJECT(client_.get()), kBackendDied); }

    bool occurrences(Date from, Date to, std::vector<QuorvelKit::RawEvent>& out) override {
        struct Context {
            const EdsCalendarList* self;
            std::vector<QuorvelKit::RawEvent>* out;
        } context{this, &out};
        e_cal_client_generate_instances_sync(
            client_.get(), time_t(std::floor(from.unixSeconds)), time_t(std::ceil(to.unixSeconds)), nullptr,
            [](ICalComponent* comp, ICalTime* start, ICalTime* end, gpointer data, GCancellable*,
               GError**) -> gboolean {
                auto* c = static_cast<Context*>(data);
                c->out->push_back(c->self->occurrence(comp, start, end));
                return TRUE;
            },
            &context);
        // The walk keeps its errors to itself: a calendar whose backend has
        // gone reads as an empty one. A backend that still answers after
        // the walk vouches for it.
        ErrorGuard e;
        return e_client_retrieve_properties_sync(E_CLIENT(client_.get()), nullptr, &e.error);
    }

    bool openTasks(std::vector<QuorvelKit::RawReminder>& out) override {
        ErrorGuard e;
        GSList* comps = nullptr;
        if (!e_cal_client_get_object_list_sync(client_.get(), "(not (is-completed?))", &comps, nullptr,
                                               &e.error))
            return false;
        for (GSList* l = comps; l; l = l->next) {
            auto* comp = static_cast<ICalComponent*>(l->data);
            if (i_cal_component_isa(comp) != I_CAL_VTODO_COMPONENT) continue;
            if (i_cal_component_get_status(comp) == I_CAL_STATUS_COMPLETED) continue;
            QuorvelKit::RawReminder r;
            r.uid = text(i_cal_component_get_uid(comp)).value_or("");
            r.title = text(i_cal_component_get_summary(comp));
            if (ICalTime* due = i_cal_component_get_due(comp)) {
                if (!i_cal_time_is_null_time(due) && i_cal_time_is_valid_time(due)) {
                    placeInItsZone(client_.get(), comp, I_CAL_DUE_PROPERTY, due);
                    r.due = moment(due);
                }
                g_object_unref(due);
            }
            if (!r.uid.empty()) out.push_back(std::move(r));
        }
        g_slist_free_full(comps, g_object_unref);
        return true;
    }

    std::optional<std::string> addTask(const std::string& title, std::optional<Date> due,
                                       bool hasTime) override {
        GObjectPtr<ICalComponent> comp(i_cal_component_new(I_CAL_VTODO_COMPONENT));
        i_cal_component_set_summary(comp.get(), title.c_str());
        i_cal_component_set_status(comp.get(), I_CAL_STATUS_NEEDSACTION);
        if (due) {
            const auto c = calendar_.components(*due);
            GObjectPtr<ICalTime> t(i_cal_time_new_null_time());
            i_cal_time_set_date(t.get(), c.year, c.month, c.day);
            if (hasTime) {
                i_cal_time_set_is_date(t.get(), FALSE);
                i_cal_time_set_time(t.get(), c.hour, c.minute, 0);
                i_cal_time_set_timezone(t.get(), zone_);
            } else {
                i_cal_time_set_is_date(t.get(), TRUE);
            }
            i_cal_component_set_due(comp.get(), t.get());
            if (hasTime) addAlarm(comp.get(), *due);
        }
        ErrorGuard e;
        gchar* uid = nullptr;
        if (!e_cal_client_create_object_sync(client_.get(), comp.get(), E_CAL_OPERATION_FLAG_NONE, &uid,
                                             nullptr, &e.error))
            return std::nullopt;
        std::string id = uid ? uid : "";
        g_free(uid);
        if (id.empty()) return std::nullopt;
        return id;
    }

    Edit completeTask(const std::string& id) override {
        return withTask(id, [](ECalClient* client, ICalComponent* comp) {
            i_cal_component_set_status(comp, I_CAL_STATUS_COMPLETED);
            GObjectPtr<ICalTime> now(i_cal_time_new_current_with_zone(i_cal_timezone_get_utc_timezone()));
            ICalProperty* completed = i_cal_component_get_first_property(comp, I_CAL_COMPLETED_PROPERTY);
            if (completed) {
                i_cal_property_set_completed(completed, now.get());
                g_object_unref(completed);
            } else {
                i_cal_component_take_property(comp, i_cal_property_new_completed(now.get()));
            }
            ICalProperty* percent = i_cal_component_get_first_property(comp, I_CAL_PERCENTCOMPLETE_PROPERTY);
            if (percent) {
                i_cal_property_set_percentcomplete(percent, 100);
                g_object_unref(percent);
            } else {
                i_cal_component_take_property(comp, i_cal_property_new_percentcomplete(100));
            }
            ErrorGuard e;
            return bool(e_cal_client_modify_object_sync(client, comp, E_CAL_OBJ_MOD_THIS,
                                                        E_CAL_OPERATION_FLAG_NONE, nullptr, &e.error));
        });
    }

    Edit removeTask(const std::string& id) override {
        return withTask(id, [&id](ECalClient* client, ICalComponent*) {
            ErrorGuard e;
            return bool(e_cal_client_remove_object_sync(client, id.c_str(), nullptr, E_CAL_OBJ_MOD_ALL,
                                                        E_CAL_OPERATION_FLAG_NONE, nullptr, &e.error));
        });
    }

private:
    // A time whose TZID the parser could not place, because the zone is
    // defined inside the task list itself (as calendar programs that name
    // their zones "Eastern Standard Time" write them), gets that zone from
    // the client, which knows the list's own zones. Without it the time
    // would be read in the user's zone, hours off.
    static void placeInItsZone(ECalClient* client, ICalComponent* comp, ICalPropertyKind kind, ICalTime* t) {
        if (i_cal_time_is_date(t) || i_cal_time_is_utc(t) || i_cal_time_get_timezone(t)) return;
        GObjectPtr<ICalProperty> property(i_cal_component_get_first_property(comp, kind));
        if (!property) return;
        GObjectPtr<ICalParameter> tzid(
            i_cal_property_get_first_parameter(property.get(), I_CAL_TZID_PARAMETER));
        const char* name = tzid ? i_cal_parameter_get_tzid(tzid.get()) : nullptr;
        if (!name || !*name) return;  // a floating time: the user's zone is right
        ICalTimezone* zone = nullptr; // owned by the client
        ErrorGuard e;
        if (e_cal_client_get_timezone_sync(client, name, &zone, nullptr, &e.error) && zone)
            i_cal_time_set_timezone(t, zone);
    }

    Date moment(ICalTime* t) const {
        if (i_cal_time_is_date(t)) {
            // A date is that day in the user's zone, wherever the offset lies.
            return calendar_
                .date({i_cal_time_get_year(t), i_cal_time_get_month(t), i_cal_time_get_day(t), 0, 0, 0})
                .value_or(Date{});
        }
        ICalTimezone* zone = i_cal_time_get_timezone(t); // borrowed: libical caches zones
        const time_t seconds =
            i_cal_time_as_timet_with_zone(t, zone ? zone : (i_cal_time_is_utc(t) ? nullptr : zone_));
        return Date::fromUnix(double(seconds));
    }

    QuorvelKit::RawEvent occurrence(ICalComponent* comp, ICalTime* start, ICalTime* end) const {
        QuorvelKit::RawEvent e;
        e.uid = text(i_cal_component_get_uid(comp)).value_or("");
        e.title = text(i_cal_component_get_summary(comp));
        e.allDay = i_cal_time_is_date(start);
        e.start = moment(start);
        e.end = end ? moment(end) : e.start;
        if (e.end < e.start) e.end = e.start;
        if (ICalProperty* url = i_cal_component_get_first_property(comp, I_CAL_URL_PROPERTY)) {
            e.url = text(i_cal_property_get_url(url));
            g_object_unref(url);
        }
        e.location = text(i_cal_component_get_location(comp));
        e.notes = text(i_cal_component_get_description(comp));
        return e;
    }

    void addAlarm(ICalComponent* comp, Date at) const {
        ICalComponent* alarm = i_cal_component_new(I_CAL_VALARM_COMPONENT);
        i_cal_component_take_property(alarm, i_cal_property_new_action(I_CAL_ACTION_DISPLAY));
        GObjectPtr<ICalTime> when(i_cal_time_new_from_timet_with_zone(time_t(at.unixSeconds), FALSE,
                                                                      i_cal_timezone_get_utc_timezone()));
        GObjectPtr<ICalTrigger> trigger(i_cal_trigger_new_from_int(0));
        i_cal_trigger_set_time(trigger.get(), when.get());
        i_cal_component_take_property(alarm, i_cal_property_new_trigger(trigger.get()));
        i_cal_component_take_component(comp, alarm);
    }

    template <class Change> Edit withTask(const std::string& id, Change change) {
        ICalComponent* comp = nullptr;
        ErrorGuard e;
        if (!e_cal_client_get_object_sync(client_.get(), id.c_str(), nullptr, &comp, nullptr, &e.error) ||
            !comp)
            return Edit::absent;
        GObjectPtr<ICalComponent> owned(comp);
        if (i_cal_component_isa(comp) != I_CAL_VTODO_COMPONENT) return Edit::failed;
        return change(client_.get(), comp) ? Edit::done : Edit::failed;
    }

    void startView(const std::shared_ptr<Notice>& changed) {
        ECalClientView* view = nullptr;
        ErrorGuard e;
        if (!e_cal_client_get_view_sync(client_.get(), "#t", &view, nullptr, &e.error) || !view) return;
        view_ = GObjectPtr<ECalClientView>(view);
        // Only what changes after the view's first full listing counts.
        g_object_set_data(G_OBJECT(view), "quorvel-complete", GINT_TO_POINTER(0));
        auto onChange = +[](ECalClientView* v, gpointer, gpointer notice) {
            if (g_object_get_data(G_OBJECT(v), "quorvel-complete")) Notice::from(notice)();
        };
        auto onComplete = +[](ECalClientView* v, const GError*, gpointer) {
            g_object_set_data(G_OBJECT(v), "quorvel-complete", GINT_TO_POINTER(1));
        };
        for (const char* signal : {"objects-added", "objects-modified", "objects-removed"})
            viewHandlers_.push_back(g_signal_connect_data(view, signal, G_CALLBACK(onChange),
                                                          Notice::hold(changed), Notice::release,
                                                          GConnectFlags(0)));
        viewHandlers_.push_back(g_signal_connect(view, "complete", G_CALLBACK(onComplete), nullptr));
        e_cal_client_view_start(view, &e.error);
    }

    GObjectPtr<ECalClient> client_;
    GObjectPtr<ECalClientView> view_;
    std::vector<gulong> viewHandlers_;
    const QuorvelKit::Calendar& calendar_;
    ICalTimezone* zone_; // built-in zones live for the process
};

// The source registry, made on first use and kept until told to forget
// it; and the watch on its bus name.
class EdsCalendarDirectory final : public CalendarListDirectory {
public:
    explicit EdsCalendarDirectory(const std::string& zoneId) : calendar_(zoneId) {
        zone_ = i_cal_timezone_get_builtin_timezone(zoneId.c_str());
        if (!zone_) zone_ = i_cal_timezone_get_utc_timezone();
    }

    ~EdsCalendarDirectory() override {
        changed_->set({});
        ownerChanged_->set({});
        if (subscription_) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
    }

    std::optional<Listing> list() override {
        if (!registry_) {
            ErrorGuard e;
            registry_ = GObjectPtr<ESourceRegistry>(e_source_registry_new_sync(nullptr, &e.error));
            if (!registry_) return std::nullopt;
        }
        // Without the registry service on the bus the client is still made,
        // only empty; a running service always lists its built-in sources.
        // Checked on every call, so a service that goes away is told and
        // one that comes back is found again.
        if (!hasSources()) {
            registry_ = {};
            return std::nullopt;
        }
        Listing listing;
        listing.calendars = sources(E_SOURCE_EXTENSION_CALENDAR);
        listing.taskLists = sources(E_SOURCE_EXTENSION_TASK_LIST);
        GObjectPtr<ESource> fallback(e_source_registry_ref_default_task_list(registry_.get()));
        if (fallback) listing.defaultTaskList = e_source_get_uid(fallback.get());
        return listing;
    }

    void forget() override { registry_ = {}; }

    Connection connect(const Source& source, Kind kind) override {
        if (!registry_) return {nullptr, false};
        GObjectPtr<ESource> found(e_source_registry_ref_source(registry_.get(), source.uid.c_str()));
        if (!found) return {};
        ErrorGuard e;
        // Has the bus start the calendar factory when it does not run.
        EClient* client = e_cal_client_connect_sync(found.get(),
                                                    kind == Kind::calendar ? E_CAL_CLIENT_SOURCE_TYPE_EVENTS
                                                                           : E_CAL_CLIENT_SOURCE_TYPE_TASKS,
                                                    kConnectWaitSeconds, nullptr, &e.error);
        if (!client) return {nullptr, !serviceDidNotAnswer(e.error)};
        return {std::make_unique<EdsCalendarList>(GObjectPtr<ECalClient>(E_CAL_CLIENT(client)), calendar_,
                                                  zone_, changed_),
                true};
    }

    void watch(std::function<void()> changed, std::function<void(bool)> ownerChanged) override {
        changed_->set(std::move(changed));
        ownerChanged_->set(std::move(ownerChanged));
        ErrorGuard e;
        bus_ = GObjectPtr<GDBusConnection>(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &e.error));
        if (!bus_) return;
        // Delivered on the GLib default context, which Qt's main loop runs.
        subscription_ = g_dbus_connection_signal_subscribe(
            bus_.get(), "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
            "/org/freedesktop/DBus", kRegistryName, G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
               gpointer relay) {
                if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sss)"))) return;
                const gchar* newOwner = nullptr;
                g_variant_get(parameters, "(&s&s&s)", nullptr, nullptr, &newOwner);
                Relay<bool>::from(relay)(newOwner && *newOwner);
            },
            Relay<bool>::hold(ownerChanged_), [](gpointer relay) { Relay<bool>::release(relay); });
    }

private:
    bool hasSources() const {
        GList* all = e_source_registry_list_sources(registry_.get(), nullptr);
        const bool any = all != nullptr;
        g_list_free_full(all, g_object_unref);
        return any;
    }

    std::vector<Source> sources(const char* extension) const {
        std::vector<Source> out;
        GList* found = e_source_registry_list_enabled(registry_.get(), extension);
        for (GList* l = found; l; l = l->next) {
            auto* source = static_cast<ESource*>(l->data);
            out.push_back({e_source_get_uid(source), text(e_source_get_display_name(source)).value_or(""),
                           sourceColour(source, extension)});
        }
        g_list_free_full(found, g_object_unref);
        return out;
    }

    QuorvelKit::Calendar calendar_;
    ICalTimezone* zone_ = nullptr; // built-in zones live for the process
    GObjectPtr<ESourceRegistry> registry_;
    std::shared_ptr<Notice> changed_ = std::make_shared<Notice>();
    std::shared_ptr<Relay<bool>> ownerChanged_ = std::make_shared<Relay<bool>>();
    GObjectPtr<GDBusConnection> bus_;
    guint subscription_ = 0;
};

} // namespace

std::unique_ptr<CalendarService> CalendarService::desktop(const std::string& zoneId) {
    return std::make_unique<CalendarListService>(std::make_unique<EdsCalendarDirectory>(zoneId));
}

} // namespace Quorvel
