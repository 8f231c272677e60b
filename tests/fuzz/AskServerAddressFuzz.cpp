// The Ask server address the user types: what it accepts must be a URL that
// Qt reads the same way (scheme, host, port) and whose host is this
// computer, by Qt's own judgement of the address.
#include "QuorvelKit/Ask/AskServerAddress.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QHostAddress>
#include <QUrl>

#include <cstdint>
#include <string_view>
#include <variant>

using QuorvelKit::AskServerAddress;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = AskServerAddress::parse(text);
    const auto* address = std::get_if<AskServerAddress>(&parsed);
    if (!address) return 0;
    FUZZ_CHECK(address->scheme == "http" || address->scheme == "https");
    const std::string base = address->base();
    const QUrl url(QString::fromStdString(base), QUrl::StrictMode);
    FUZZ_CHECK(url.isValid());
    FUZZ_CHECK(url.scheme().toStdString() == address->scheme);
    FUZZ_CHECK(url.userInfo().isEmpty());
    FUZZ_CHECK(url.port(-1) == address->port.value_or(-1));
    const QString host = url.host();
    if (address->kind == AskServerAddress::HostKind::localhost) {
        FUZZ_CHECK(host == QStringLiteral("localhost"));
    } else {
        QHostAddress ip;
        FUZZ_CHECK(ip.setAddress(host));
        bool mapped = false;
        const quint32 v4 = ip.toIPv4Address(&mapped);
        FUZZ_CHECK(ip.isLoopback() || (mapped && (v4 >> 24) == 127));
        FUZZ_CHECK(AskServerAddress::isLoopback(host.toStdString()));
    }
    FUZZ_CHECK(url.path().endsWith(QStringLiteral("/v1")));
    return 0;
}
