#pragma once
// The payment providers and the ways one request to them can fail.
#include <array>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace QuorvelKit {

class SalesParseError;

enum class SalesProvider { stripe, dodo };

struct SalesProviders {
    static constexpr std::array<SalesProvider, 2> kAllCases{SalesProvider::stripe, SalesProvider::dodo};
    // "stripe", "dodo": the word in settings keys, keyring accounts and records.
    static std::string_view rawValue(SalesProvider provider);
    static std::optional<SalesProvider> fromRaw(std::string_view raw);
    // "Stripe", "Dodo Payments".
    static std::string_view title(SalesProvider provider);
};

// The failure of one provider request; description() is the sentence shown
// to the user.
class SalesFetchError : public std::exception {
public:
    enum class Kind { http, api, badKey, notJSON, unusableKey };

    static SalesFetchError http(int status);
    static SalesFetchError api(std::string message);
    static SalesFetchError badKey();
    static SalesFetchError notJSON();
    // The stored key holds a control character (a line break): it is never
    // sent, since it would add a header line of its own.
    static SalesFetchError unusableKey();
    // How a reply parser's failure reaches the user: the provider's own
    // message stays as it came, anything else is an unexpected answer.
    static SalesFetchError fromParse(const SalesParseError& error);

    Kind kind() const { return kind_; }
    int status() const { return status_; }
    const std::string& message() const { return message_; }
    std::string description() const;
    const char* what() const noexcept override { return text_.c_str(); }

    friend bool operator==(const SalesFetchError& a, const SalesFetchError& b) {
        return a.kind_ == b.kind_ && a.status_ == b.status_ && a.message_ == b.message_;
    }

private:
    SalesFetchError(Kind kind, int status, std::string message);
    Kind kind_;
    int status_ = 0;
    std::string message_;
    std::string text_;
};

} // namespace QuorvelKit
