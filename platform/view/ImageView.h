#pragma once

#include "platform/graphics/Image.h"
#include "View.h"

// A view that shows an image scaled to its bounds. It takes no touches
// unless told to.
class ImageView : public View {
    Q_OBJECT

public:
    explicit ImageView(const QRectF& frame = {});
    // A view the size of image, at the origin.
    explicit ImageView(const Image& image);

    Image image() const { return m_image; }
    void setImage(const Image& image);

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    Image m_image;
};
