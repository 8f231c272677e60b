// URLs handed to the application (a sign-in redirect from the browser, a
// second start's argument): the redirect's query items are read as Qt's
// QUrlQuery reads them, and a malformed URL never yields a code.
#include "QuorvelKit/Revenue/Analytics.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QUrl>
#include <QUrlQuery>

#include <cstdint>
#include <string>
#include <string_view>

using namespace QuorvelKit;

namespace {
bool isUtf8(const std::string& s) {
    const QString text = QString::fromUtf8(s.data(), qsizetype(s.size()));
    return text.toUtf8() == QByteArray(s.data(), qsizetype(s.size()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        (void)Analytics::code(text, "S");
    } catch (const Analytics::CallbackError&) {
    }
    // Compared where Qt keeps the text as written: a valid URL of printable
    // ASCII without spaces, and values that decode to UTF-8.
    for (const unsigned char c : text)
        if (c <= 0x20 || c >= 0x7f) return 0;
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!url.isValid()) return 0;
    const QUrlQuery query(url);
    for (const char* name : {"code", "state", "error"}) {
        const auto ours = Analytics::queryValue(text, name);
        FUZZ_CHECK(ours.has_value() == query.hasQueryItem(QString::fromLatin1(name)));
        if (ours && isUtf8(*ours))
            FUZZ_CHECK(QString::fromStdString(*ours) ==
                       query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded));
    }
    return 0;
}
