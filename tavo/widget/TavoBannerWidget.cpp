#include "TavoBannerWidget.h"

#include "tavo/ads/TavoView.h"

#include "platform/view/Application.h"
#include "platform/view/Screen.h"
#include "platform/view/ScreenView.h"
#include "platform/view/Window.h"

#include <QGraphicsScene>
#include <QPointer>

#include <set>

namespace {
// Banner windows sit below the phone screen in the application's scene, one
// row each, so that they never overlap each other or a page on the screen.
std::set<Window*> bannerWindows;
int nextBannerRow = 0;
// The top-level window that shows the phone screen while a page is up;
// shared by all banners, made on first need.
QPointer<ScreenView> pagesView;

QRectF nextBannerFrame()
{
    const double top = Screen::mainScreen().bounds().bottom() + TavoBannerWidget::bannerHeight * (1 + nextBannerRow++);
    return {0, top, TavoBannerWidget::bannerWidth, TavoBannerWidget::bannerHeight};
}
}

TavoBannerWidget::TavoBannerWidget(TavoDelegate& delegate, QWidget* parent)
    : QGraphicsView(&Application::sharedApplication().scene(), parent)
    , m_window(std::make_unique<Window>(nextBannerFrame()))
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMinimumSize(bannerWidth / 4, bannerHeight / 4);
    setSceneRect(m_window->frame());

    std::unique_ptr<TavoView> adView = TavoView::requestAdWithDelegate(&delegate);
    adView->setFrame({0, 0, bannerWidth, bannerHeight});
    m_adView = m_window->addSubview(std::move(adView));
    bannerWindows.insert(m_window.get());
    connect(&Application::sharedApplication(), &Application::keyWindowChanged, this,
            &TavoBannerWidget::showPagesWhileUp);
    m_window->makeKeyAndVisible();
}

TavoBannerWidget::~TavoBannerWidget()
{
    bannerWindows.erase(m_window.get());
    m_window.reset();
    if (bannerWindows.empty())
        delete pagesView;
}

void TavoBannerWidget::requestFreshAd()
{
    m_adView->requestFreshAd();
}

QSize TavoBannerWidget::sizeHint() const
{
    return {bannerWidth, bannerHeight};
}

int TavoBannerWidget::heightForWidth(int width) const
{
    return qRound(width * double(bannerHeight) / bannerWidth);
}

void TavoBannerWidget::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    // The whole banner across the widget's width.
    const double scale = viewport()->width() / double(bannerWidth);
    if (scale > 0)
        setTransform(QTransform::fromScale(scale, scale));
    centerOn(m_window->frame().center());
}

void TavoBannerWidget::showPagesWhileUp()
{
    // A key window that is no banner is a page over the phone screen.
    const Window* key = Application::sharedApplication().keyWindow();
    const bool pageUp = key && !bannerWindows.contains(const_cast<Window*>(key));
    if (pageUp && !pagesView)
        pagesView = new ScreenView(Application::sharedApplication().scene());
    if (pagesView)
        pagesView->setVisible(pageUp);
}
