#pragma once
// Pictures made smaller for previews and thumbnails.
#include <QImage>
#include <QImageReader>
#include <QSize>

namespace Quorvel {

// Reads the picture `reader` stands on at `size` (at its own size when
// `size` is not valid); null when it cannot be read. A JPEG is scaled while
// it decodes, which keeps large photos small in memory. Any other kind is
// decoded in full, then scaled smoothly in full colour: Qt's scaled decoding
// garbles palette pictures of few bits into noise.
[[nodiscard]] QImage readPictureAt(QImageReader& reader, QSize size);

} // namespace Quorvel
