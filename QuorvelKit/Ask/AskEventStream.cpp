/*
 * Cuts a byte stream into lines and lines into events, keeping unfinished state in members so that
 * a read may end anywhere. feed() drops the opening mark, gathers bytes in line_ and hands each
 * whole line to line(), which fills data_ and type_ until an empty line makes dispatch() push the
 * event. finish() belongs after the last feed() and flushes what is left. An error in status_
 * stays for good, while events already pushed to `out` remain there.
 */
#include "QuorvelKit/Ask/AskEventStream.h"

namespace QuorvelKit {

AskEventStream::AskEventStream(std::size_t maxLine, std::size_t maxEvent)
    : maxLine_(maxLine), maxEvent_(maxEvent) {}

AskEventStream::Status AskEventStream::feed(std::string_view bytes, std::vector<Event>& out) {
    if (status_ != Status::ok) return status_;
    // A byte-order mark may open the stream (possibly cut across reads);
    // it is not part of a field.
    static constexpr std::string_view kBom = "\xEF\xBB\xBF";
    while (!started_ && !bytes.empty()) {
        if (bytes.front() == kBom[bomSeen_]) {
            bytes.remove_prefix(1);
            if (++bomSeen_ == kBom.size()) started_ = true;
            continue;
        }
        started_ = true;
        if (bomSeen_ > 0) {
            // Not a mark after all: those bytes were text.
            const std::string seen(kBom.substr(0, bomSeen_));
            // The recursion is one level deep because started_ is already set. It puts the held
            // bytes into line_ ahead of the rest.
            feed(seen, out);
            if (status_ != Status::ok) return status_;
        }
    }
    size_t i = 0;
    while (i < bytes.size() && status_ == Status::ok) {
        if (afterCR_) {
            afterCR_ = false;
            if (bytes[i] == '\n') {
                ++i;
                continue;
            }
        }
        const size_t end = bytes.find_first_of("\r\n", i);
        const std::string_view piece =
            bytes.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
        if (line_.size() + piece.size() > maxLine_) {
            status_ = Status::lineTooLong;
            break;
        }
        if (end == std::string_view::npos) {
            line_.append(piece);
            break;
        }
        line_.append(piece);
        // A CR ends its line at once. The flag outlives this call, so an LF that opens the next
        // read is skipped instead of counting as an empty line that ends the event.
        afterCR_ = bytes[end] == '\r';
        i = end + 1;
        const std::string text = std::move(line_);
        line_.clear();
        line(text, out);
    }
    return status_;
}

AskEventStream::Status AskEventStream::finish(std::vector<Event>& out) {
    if (status_ != Status::ok) return status_;
    if (!line_.empty()) {
        const std::string text = std::move(line_);
        line_.clear();
        line(text, out);
    }
    if (status_ == Status::ok) dispatch(out);
    return status_;
}

void AskEventStream::line(std::string_view text, std::vector<Event>& out) {
    if (text.empty()) {
        dispatch(out);
        return;
    }
    if (text.front() == ':') return;
    const size_t colon = text.find(':');
    const std::string_view field = text.substr(0, colon);
    std::string_view value = colon == std::string_view::npos ? std::string_view{} : text.substr(colon + 1);
    if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    if (field == "data") {
        // The extra 1 is for the joining line feed and is counted for the first value too: with a
        // limit of 10, a first value of 9 bytes fits and one of 10 does not.
        if (data_.size() + value.size() + 1 > maxEvent_) {
            status_ = Status::eventTooLarge;
            return;
        }
        // hasData_ decides, not the length of data_: "data:" followed by "data: x" gives a line
        // feed and then "x".
        if (hasData_) data_ += '\n';
        data_.append(value);
        hasData_ = true;
    } else if (field == "event") {
        type_ = std::string(value.substr(0, 256));
    }
    // "id", "retry" and unknown fields mean nothing to a one-shot answer.
}

void AskEventStream::dispatch(std::vector<Event>& out) {
    // A block without data lines pushes nothing, but its type is still dropped below so that it
    // can't name the next event.
    if (hasData_) out.push_back({type_.empty() ? std::string("message") : type_, std::move(data_)});
    data_.clear();
    type_.clear();
    hasData_ = false;
}

} // namespace QuorvelKit
