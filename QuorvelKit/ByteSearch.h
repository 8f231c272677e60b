#pragma once
// Plain byte search for short fixed byte sequences ("needles") in large
// buffers: the log readers test every line with a few needles before they
// decode anything, so this is the hottest loop of a log scan.
#include <cstddef>
#include <string>
#include <string_view>

namespace QuorvelKit {

class Needle {
public:
    static constexpr std::size_t npos = std::string_view::npos;

    explicit Needle(std::string_view bytes);

    std::string_view bytes() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }

    // Offset of the first occurrence in `hay` at or after `from`, or npos.
    std::size_t find(std::string_view hay, std::size_t from = 0) const;
    bool in(std::string_view hay) const { return find(hay) != npos; }

private:
    std::string bytes_;
    // Three positions of the needle compared at once before a full compare:
    // the first byte, `middle_` and the last byte.
    std::size_t middle_ = 0;
};

} // namespace QuorvelKit
