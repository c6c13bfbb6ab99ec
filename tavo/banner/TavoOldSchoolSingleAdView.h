#pragma once

#include "TavoSingleAdView.h"

#include "platform/core/Date.h"
#include "platform/graphics/Image.h"

#include <QStringList>

#include <optional>

class Color;
class QPainter;

// The classic banner: a full-width picture (medium 1), or a text ad made of
// a bevelled image tile on the left, the ad's text beside it with the small
// label "Ads by Tavo" under it when there is room, and the action icon on
// the right, over a glossy background in the publisher's colour. The action
// icon is the click-animation view.
//
// It records every touch ("PHASE,X,Y,TIME", TIME counted from the first
// draw) and turns a touch that ends inside into a click whose interaction
// data is {"interactions": [records...]}. Records of touches that ended
// outside stay for the next click. A picture banner fires the ad's pixels
// on its first draw.
class TavoOldSchoolSingleAdView : public TavoSingleAdView {
    Q_OBJECT

public:
    // Layout in points.
    static constexpr double tileLeft = 4;
    static constexpr double tileCornerRadius = 6.5;
    static constexpr double tileTextGap = 8;
    static constexpr double iconRightMargin = 4;
    static constexpr double textIconGap = 8;
    static constexpr double textFontSize = 13;
    static constexpr double labelFontSize = 9.5;
    static constexpr double labelShownUpToTextHeight = 24;
    static constexpr double textLabelGap = 4;
    static constexpr double bevelLineWidth = 0.5;
    static constexpr double bevelDarkWhite = 0.4;
    static constexpr double bevelLightWhite = 0.937;
    static constexpr double glossTopAlpha = 0.5;
    static constexpr double glossEnd = 0.4375;

    explicit TavoOldSchoolSingleAdView(const QRectF& frame = {});

    // Keeps the ad and makes its action image the click-animation view.
    void setAd(std::shared_ptr<TavoAd> ad) override;
    // Replaces the click-animation view with a view of icon, at the right
    // edge, centred vertically (empty for a null icon).
    virtual void setActionIcon(const Image& icon);

    // When the ad was first drawn; nothing before.
    const std::optional<Date>& dateOfFirstRender() const { return m_dateOfFirstRender; }
    // Seconds since the first draw, 0 before it.
    double timeIntervalSinceFirstRender() const;
    // How often the ad's text has been measured: once per text and text area.
    int textMeasurementCount() const { return m_textMeasurementCount; }

    // The touch records since the last click.
    QStringList storedTouches() const { return m_storedTouches.value_or(QStringList()); }

    bool touchIsInSelf(const Touch& touch) const;
    // Sends the click with the stored touches to the controller and forgets them.
    virtual void clickDidHappen();

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

    // The bevelled tile, also drawn by the search views.
    static QSizeF sizeWithBevelsAndRoundedCornersForImage(const Image& image);
    static QRectF rectForTileImage(const Image& image, const QRectF& parentContainer);
    static void drawTileImage(QPainter& painter, const Image& image, const QRectF& rect);
    static void drawImage(QPainter& painter, const Image& image, const QPointF& atPoint,
                          double withBevelsAndRoundedCornersOfRadius);

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;
    void drawShineBackgroundWithBaseColor(QPainter& painter, const Color& baseColor) const;
    // Sets the date of the first draw, unless it is set.
    void noteFirstRender();

private:
    // The ad's text as drawn in its area: only the part that shows, with its
    // measured size, and the label under it when there is room.
    struct TextBlock {
        QString text;
        QSizeF area;
        QString shown;
        QSizeF textSize;
        QString label;
        QSizeF labelSize;
    };

    void drawTextAd(QPainter& painter);
    const TextBlock& textBlock(const QString& text, const QSizeF& area);
    void recordTouch(const Touch& touch, bool isTouchEnd);

    std::optional<Date> m_dateOfFirstRender;
    std::optional<QStringList> m_storedTouches;
    std::optional<TextBlock> m_textBlock;
    int m_textMeasurementCount = 0;
};
