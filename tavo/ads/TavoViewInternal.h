#pragma once

#include "TavoView.h"

#include <memory>

class TavoController;

// The ad view that TavoView::requestAdWithDelegate() makes: it owns its
// controller, which does the work.
class TavoViewInternal : public TavoView {
    Q_OBJECT

public:
    explicit TavoViewInternal(const QRectF& frame);
    ~TavoViewInternal() override;

    const std::shared_ptr<TavoController>& controller() const { return m_controller; }
    void setController(std::shared_ptr<TavoController> controller);

    void requestFreshAd() override;

private:
    std::shared_ptr<TavoController> m_controller;
};
