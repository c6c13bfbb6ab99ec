#include "TavoViewInternal.h"

#include "TavoController.h"

TavoViewInternal::TavoViewInternal(const QRectF& frame)
    : TavoView(frame)
{
}

TavoViewInternal::~TavoViewInternal()
{
    // A controller kept alive through a call to the publisher must not
    // reach this view any more.
    if (m_controller)
        m_controller->setView(nullptr);
}

void TavoViewInternal::setController(std::shared_ptr<TavoController> controller)
{
    m_controller = std::move(controller);
}

void TavoViewInternal::requestFreshAd()
{
    if (m_controller)
        m_controller->requestFreshAd();
}
