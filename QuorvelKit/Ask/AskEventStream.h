#pragma once
// Server-sent events, framed from the bytes as they arrive: lines end in
// LF, CR or CRLF (a CRLF split across two reads counts once), "data:"
// lines of one event are joined with line feeds, an empty line ends the
// event, lines starting with ":" are comments. A line longer than the
// line limit or an event larger than the event limit stops the stream
// with an error instead of growing without bound.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace QuorvelKit {

class AskEventStream {
public:
    struct Event {
        std::string type; // "message" unless an "event:" field named one
        std::string data;
        friend bool operator==(const Event&, const Event&) = default;
    };
    enum class Status { ok, lineTooLong, eventTooLarge };

    static constexpr std::size_t kMaxLine = 1 << 20;
    static constexpr std::size_t kMaxEvent = 1 << 20;

    explicit AskEventStream(std::size_t maxLine = kMaxLine, std::size_t maxEvent = kMaxEvent);

    // Appends every event completed by `bytes` to `out`. Once the status is
    // an error, later bytes are ignored.
    Status feed(std::string_view bytes, std::vector<Event>& out);
    // The stream ended: an event still being read is delivered when it
    // holds data, since some servers close without the final empty line.
    Status finish(std::vector<Event>& out);
    Status status() const { return status_; }

private:
    void line(std::string_view text, std::vector<Event>& out);
    void dispatch(std::vector<Event>& out);

    std::size_t maxLine_, maxEvent_;
    std::string line_;
    std::string data_;
    std::string type_;
    bool hasData_ = false;
    bool afterCR_ = false;
    bool started_ = false;
    std::size_t bomSeen_ = 0;
    Status status_ = Status::ok;
};

} // namespace QuorvelKit
