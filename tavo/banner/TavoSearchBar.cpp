/*
 * Builds a live search bar that, when it is given an image, is pushed to the right of a tile
 * backed by a picture of that tile on a strip of the bar's own background. The constructor sets
 * the inner bar's style and tint before any picture is taken, so the strip has the bar's colours.
 * It then hands both views to the base view and keeps raw pointers to them, and the accessors
 * forward to the inner bar. tileImageViewWithFrame is static and also serves the search banner.
 */
#include "TavoSearchBar.h"

#include "TavoOldSchoolSingleAdView.h"

#include "platform/view/ImageView.h"
#include "platform/view/SearchBar.h"

#include <QLineEdit>
#include <QPainter>

#include <cmath>

namespace {
// Pictures of the bar are made at this many pixels per point, so that they
// stay sharp on a scaled screen.
constexpr double pictureScale = 2.0;
}

TavoSearchBar::TavoSearchBar(const QRectF& frame, const Image& tileImage, int barStyle,
                             const std::optional<Color>& tintColor)
    : View(frame)
{
    auto searchBar = std::make_unique<SearchBar>(QRectF(QPointF(), frame.size()));
    searchBar->setBarStyle(BarView::barStyleFromCode(barStyle));
    searchBar->setTintColor(tintColor);
    if (!tileImage.isNull()) {
        const QRectF tile = TavoOldSchoolSingleAdView::rectForTileImage(tileImage, QRectF(QPointF(), frame.size()));
        const double edge = tile.x() + tile.width();
        // The bar starts where the tile ends and keeps the full height. With no image it keeps the
        // whole frame, no tile view is made and tileImageView stays null.
        searchBar->setFrame(QRectF(edge, 0, frame.width() - edge, frame.height()));
        m_tileImageView = addSubview(tileImageViewWithFrame(QRectF(QPointF(), frame.size()), tileImage, *searchBar));
    }
    searchBar->setAutoresizingMask(FlexibleWidth);
    // A desktop field neither corrects nor capitalizes what is typed.
    searchBar->textField()->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    searchBar->setShowsCancelButton(true);
    m_searchBar = addSubview(std::move(searchBar));
}

TavoSearchBar::~TavoSearchBar() = default;

SearchBarDelegate* TavoSearchBar::delegate() const
{
    return m_searchBar->delegate();
}

void TavoSearchBar::setDelegate(SearchBarDelegate* delegate)
{
    m_searchBar->setDelegate(delegate);
}

QString TavoSearchBar::text() const
{
    return m_searchBar->text();
}

void TavoSearchBar::setText(const QString& text)
{
    m_searchBar->setText(text);
}

QString TavoSearchBar::placeholder() const
{
    return m_searchBar->placeholder();
}

void TavoSearchBar::setPlaceholder(const QString& placeholder)
{
    m_searchBar->setPlaceholder(placeholder);
}

void TavoSearchBar::setShowsCancelButton(bool shows)
{
    m_searchBar->setShowsCancelButton(shows);
}

bool TavoSearchBar::becomeFirstResponder()
{
    return m_searchBar->becomeFirstResponder();
}

void TavoSearchBar::resignFirstResponder()
{
    m_searchBar->resignFirstResponder();
}

std::unique_ptr<ImageView> TavoSearchBar::tileImageViewWithFrame(const QRectF& frame, const Image& image,
                                                                 SearchBar& searchBar)
{
    const QImage bar = searchBar.renderToImage(pictureScale);
    QImage picture(QSize(std::ceil(frame.width() * pictureScale), std::ceil(frame.height() * pictureScale)),
                   QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.scale(pictureScale, pictureScale);
        if (!bar.isNull()) {
            // Only the leftmost pixel column of the bar picture is kept. It is drawn one point
            // wide and as tall as the bar in points, so a 100-pixel-high picture gives 50.
            const QImage strip = bar.copy(0, 0, 1, bar.height());
            const double stripHeight = bar.height() / pictureScale;
            // One draw per point fills the width: a 320-point frame takes 320 draws of the column.
            for (double x = 0; x < frame.width(); x += 1)
                painter.drawImage(QRectF(x, 0, 1, stripHeight), strip);
        }
        // Antialiasing is switched on only after the strip is drawn, so it applies to the tile's
        // drawing.
        painter.setRenderHint(QPainter::Antialiasing);
        TavoOldSchoolSingleAdView::drawTileImage(
            painter, image, TavoOldSchoolSingleAdView::rectForTileImage(image, QRectF(QPointF(), frame.size())));
    }
    // The painter's scope has already closed, so painting is finished before the picture is
    // wrapped in the view.
    auto view = std::make_unique<ImageView>(frame);
    view->setImage(Image(picture));
    return view;
}
