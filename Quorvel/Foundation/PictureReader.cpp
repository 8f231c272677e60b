#include "Quorvel/Foundation/PictureReader.h"

namespace Quorvel {

QImage readPictureAt(QImageReader& reader, QSize size) {
    const bool jpeg = reader.format() == "jpeg";
    if (jpeg && size.isValid()) reader.setScaledSize(size);
    QImage image = reader.read();
    if (image.isNull() || jpeg || !size.isValid()) return image;
    // A turn the reader applied from the picture's own orientation comes
    // after the size that was asked for, as it does for a scaled decode.
    if (reader.autoTransform() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
        size.transpose();
    if (image.size() == size) return image;
    return image
        .convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32)
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace Quorvel
