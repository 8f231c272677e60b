#include "Quorvel/Foundation/PictureReader.h"

namespace Quorvel {

QImage readPictureAt(QImageReader& reader, QSize size) {
    const bool jpeg = reader.format() == "jpeg";
    if (jpeg && size.isValid()) reader.setScaledSize(size);
    QImage image = reader.read();
    if (image.isNull() || jpeg || !size.isValid() || image.size() == size) return image;
    return image
        .convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32)
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace Quorvel
