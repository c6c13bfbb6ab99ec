/*
 * Builds the ad view that the public factory returns, and passes the static privacy switches and
 * the version through to the shared configuration. The view gets its controller, and the
 * controller its view and delegate, before anything is requested.
 */
#include "TavoView.h"

#include "TavoController.h"
#include "TavoViewInternal.h"

#include "tavo/service/TavoConfiguration.h"

std::unique_ptr<TavoView> TavoView::requestAdWithDelegate(TavoDelegate* delegate)
{
    auto view = std::make_unique<TavoViewInternal>(QRectF(0, 0, 320, 48));
    view->setAutoresizingMask(view->autoresizingMask() & ~(FlexibleWidth | FlexibleHeight));
    view->setBackgroundColor(Color::clearColor());
    std::shared_ptr<TavoController> controller = TavoController::create();
    controller->setView(view.get());
    controller->setDelegate(delegate);
    view->setController(std::move(controller));
    // Started last, once the controller knows both its view and its delegate, since the outcome of
    // the first request is reported to the delegate with the view.
    view->controller()->startFirstAdRequest();
    return view;
}

QString TavoView::version()
{
    return TavoConfiguration::version;
}

TavoView::TavoView(const QRectF& frame)
    : View(frame)
{
}

void TavoView::setSendsLocation(bool sends)
{
    TavoConfiguration::setPublisherSendsLocation(sends);
}

void TavoView::setSendsDeviceIdentifier(bool sends)
{
    TavoConfiguration::setPublisherSendsDeviceIdentifier(sends);
}
