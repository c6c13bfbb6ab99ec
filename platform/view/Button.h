#pragma once

#include "platform/graphics/Color.h"
#include "Control.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"

#include <QHash>
#include <QString>

#include <optional>

// A push button: a background image, an image and a title, each settable per
// state, falling back to the normal state's. Pressed (highlighted), it shows
// its highlighted images, or darkens its normal ones when it has none. Its
// TouchUpInside action is the usual one to listen to.
class Button : public Control {
    Q_OBJECT

public:
    explicit Button(const QRectF& frame = {});

    void setTitle(const QString& title, ControlState state = Normal);
    QString titleForState(ControlState state) const;
    void setTitleColor(const Color& color, ControlState state = Normal);
    Color titleColorForState(ControlState state) const;
    // A shadow under the title, offset by titleShadowOffset (none when clear).
    void setTitleShadowColor(const Color& color, ControlState state = Normal);
    Color titleShadowColorForState(ControlState state) const;
    QPointF titleShadowOffset() const { return m_titleShadowOffset; }
    void setTitleShadowOffset(const QPointF& offset);
    Font titleFont() const { return m_titleFont; }
    void setTitleFont(const Font& font);

    void setImage(const Image& image, ControlState state = Normal);
    Image imageForState(ControlState state) const;
    void setBackgroundImage(const Image& image, ControlState state = Normal);
    Image backgroundImageForState(ControlState state) const;

    // What is shown now.
    QString currentTitle() const { return titleForState(state()); }

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    template <typename T>
    static T valueForState(const QHash<int, T>& values, ControlState state, const T& fallback);
    // The image for the current state; when pressed without a pressed image
    // of its own, the normal one darkened.
    QImage shownImage(const QHash<int, Image>& images) const;
    void drawContent(QPainter& painter);

    QHash<int, QString> m_titles;
    QHash<int, Color> m_titleColors;
    QHash<int, Color> m_titleShadowColors;
    QHash<int, Image> m_images;
    QHash<int, Image> m_backgroundImages;
    QPointF m_titleShadowOffset;
    Font m_titleFont;
};
