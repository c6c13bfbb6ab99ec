/*
 * Builds the search banner's picture once per ad and draws it whole. setAd hands the ad to the
 * base view, then makeSearchAdImage lays out the tile, a rendered search bar and the localized
 * label, and paints them into one transparent picture at two pixels per point. drawRect only
 * scales that picture into the rect it is given. A tap reads the ad's placeholder and help page
 * and passes them to the ad's delegate.
 */
#include "TavoSearchAdView.h"

#include "TavoSearchBar.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/view/ImageView.h"
#include "platform/view/SearchBar.h"
#include "tavo/ads/TavoAd.h"
#include "tavo/ads/TavoAdDelegate.h"
#include "tavo/service/TavoLocalizer.h"

#include <QPainter>

#include <cmath>

namespace {
// The picture is made at this many pixels per point, so that it stays
// sharp on a scaled screen.
constexpr double pictureScale = 2.0;

Font labelFont()
{
    // Helvetica at the label size when that font exists, else the system font at the same size, so
    // the label is measured and drawn with the same font.
    if (std::optional<Font> font = Font::fontWithName(QStringLiteral("Helvetica"), TavoOldSchoolSingleAdView::labelFontSize))
        return *font;
    return Font::systemFontOfSize(TavoOldSchoolSingleAdView::labelFontSize);
}
}

TavoSearchAdView::TavoSearchAdView(const QRectF& frame)
    : TavoOldSchoolSingleAdView(frame)
{
}

void TavoSearchAdView::setAd(std::shared_ptr<TavoAd> ad)
{
    TavoOldSchoolSingleAdView::setAd(std::move(ad));
    // The picture depends on the ad, so it is rebuilt after every setAd; a null ad leaves it
    // empty.
    makeSearchAdImage();
}

void TavoSearchAdView::makeSearchAdImage()
{
    m_searchAdImage = Image();
    const std::shared_ptr<TavoAd>& shown = ad();
    if (!shown)
        return;
    const double width = bounds().width();
    const double height = bounds().height();

    const QString label = TavoLocalizer::sharedLocalizer().localizedStringForKey(QStringLiteral("Ads by Tavo"));
    const QSizeF labelSize = StringDrawing::sizeWithFont(label, labelFont(), QSizeF(labelMaximumWidth, height));
    // The label is right-aligned 4 points from the edge, and its top is placed as if centring the
    // text, but its rectangle is 2.2 text heights tall: bounds 320×50 with text 35×14 give x 281,
    // y 18, height 30.8.
    m_labelRect = QRectF(width - labelRightMargin - labelSize.width(), (height - labelSize.height()) / 2,
                         labelSize.width(), labelSize.height() * labelHeightFactor);

    const QRectF tile = rectForTileImage(shown->userImage(), bounds());
    const double edge = tile.x() + tile.width();
    // The bar fills the gap between the tile's right edge and the label: a tile ending at 50 in
    // those bounds leaves 320 - 50 - 35 - 4 = 231 points.
    m_searchBarRect = QRectF(edge, 0, width - edge - labelSize.width() - labelRightMargin, height);

    SearchBar bar(QRectF(QPointF(), m_searchBarRect.size()));
    bar.setTintColor(shown->backgroundColor());
    bar.setPlaceholder(shown->text().value_or(QString()));
    const QImage barPicture = bar.renderToImage(pictureScale);
    std::unique_ptr<ImageView> tileView =
        TavoSearchBar::tileImageViewWithFrame(QRectF(QPointF(), bounds().size()), shown->userImage(), bar);

    // The pixel size is the bounds at two pixels per point, rounded up: 640×100 for 320×50.
    QImage picture(QSize(std::ceil(width * pictureScale), std::ceil(height * pictureScale)),
                   QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.scale(pictureScale, pictureScale);
    tileView->image().drawInRect(painter, bounds());
    if (!barPicture.isNull())
        painter.drawImage(m_searchBarRect, barPicture);
    shown->textColor().setFill(painter);
    StringDrawing::drawInRect(painter, label, m_labelRect, labelFont());
    painter.end();
    m_searchAdImage = Image(picture);
}

void TavoSearchAdView::drawRect(QPainter& painter, const QRectF& rect)
{
    const std::shared_ptr<TavoAd>& shown = ad();
    if (!shown)
        return;
    noteFirstRender();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_searchAdImage.drawInRect(painter, rect);
    shown->loadAccountingPixel();
}

void TavoSearchAdView::clickDidHappen()
{
    // Held by value rather than by reference, so the ad stays alive while the delegate runs, even
    // if the view's ad changes.
    const std::shared_ptr<TavoAd> shown = ad();
    if (!shown)
        return;
    const QString searchPlaceholder = shown->searchPlaceholder().value_or(QString());
    // An empty or missing search placeholder falls back to the ad's text, which may itself be
    // nothing.
    const std::optional<QString> placeholder =
        searchPlaceholder.isEmpty() ? shown->text() : std::optional<QString>(searchPlaceholder);
    if (const std::shared_ptr<TavoAdDelegate> controller = shown->adDelegate())
        controller->displaySearchWithAd(*shown, placeholder, shown->searchHelpURL());
}
