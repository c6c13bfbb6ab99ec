#pragma once

#include "TavoOldSchoolSingleAdView.h"

#include "platform/graphics/Image.h"

#include <QRectF>

// The banner of a search ad: the advertiser's image in its tile on the
// left, a picture of a search bar with the ad's text as its placeholder in
// the middle, and the label "Ads by Tavo" on the right. The picture is made
// once, when the ad is set, and drawn as a whole; the first draw fires the
// ad's accounting and tracking pixels. It has no action icon, so a tap
// neither pulses nor shows a spinner: it opens the search page through the
// ad's controller (displaySearchWithAd) instead of reporting a click.
class TavoSearchAdView : public TavoOldSchoolSingleAdView {
    Q_OBJECT

public:
    static constexpr double labelMaximumWidth = 40.0;
    static constexpr double labelRightMargin = 4.0;
    // The label's rectangle is this many times its text's height.
    static constexpr double labelHeightFactor = 2.2;

    explicit TavoSearchAdView(const QRectF& frame = {});

    // Keeps the ad, then makes the banner's picture.
    void setAd(std::shared_ptr<TavoAd> ad) override;
    // The search banner shows no action icon.
    void setActionIcon(const Image&) override { }
    // Opens the search page with the ad's placeholder (its text when it has
    // none) and its help page.
    void clickDidHappen() override;

    // The finished picture, and where its parts stand in the bounds.
    const Image& searchAdImage() const { return m_searchAdImage; }
    QRectF searchBarRect() const { return m_searchBarRect; }
    QRectF labelRect() const { return m_labelRect; }

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    void makeSearchAdImage();

    Image m_searchAdImage;
    QRectF m_searchBarRect;
    QRectF m_labelRect;
};
