#pragma once
// One Quorvel per session. The first start owns the session-bus name
// app.quorvel.Quorvel and answers at /app/quorvel (interface
// app.quorvel.Quorvel): OpenURLs(as) hands it URLs, Toggle() opens or
// closes the notch, so a desktop shortcut can bind to it. A later start
// (a manual launch beside the autostarted one) hands its URLs to the first
// and ends. Only processes of the same user are answered.
#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

namespace Quorvel {

class AppInstance {
public:
    enum class Role {
        primary,   // this process owns the name and answers the calls
        secondary, // another process owns it
        alone,     // no session bus: this process runs, nobody can reach it
    };

    struct Requests {
        std::function<void(const QList<QUrl>& urls)> openUrls;
        std::function<void()> toggle;
    };

    static constexpr const char* kServiceName = "app.quorvel.Quorvel";
    static constexpr const char* kObjectPath = "/app/quorvel";
    static constexpr const char* kInterface = "app.quorvel.Quorvel";
    // How much one hand-over carries: a sign-in redirect is one URL.
    static constexpr int kMaxUrls = 16;
    static constexpr int kMaxUrlLength = 8192;

    virtual ~AppInstance() = default;

    virtual Role role() const = 0;
    // What the primary does with the calls it answers (main thread).
    virtual void setRequests(Requests requests) = 0;
    // The secondary hands `urls` (possibly none) to the primary; true once
    // the primary answered.
    [[nodiscard]] virtual bool forward(const QList<QUrl>& urls) = 0;

    // Claims the name on the session bus. Needs the application object.
    static std::unique_ptr<AppInstance> claimForSession();

    // The words that are URLs: absolute, with a scheme, well formed and no
    // longer than kMaxUrlLength; at most kMaxUrls of them, in order. Flags
    // and file paths are not URLs.
    static QList<QUrl> urls(const QStringList& words);
};

} // namespace Quorvel
