#pragma once

#include "platform/view/View.h"

// A clear view that hands every touch it gets to its delegate (not owned)
// instead of its next responder: the pages of a rich ad lie on one, so that
// touches on them reach the ad's container. The delegate must outlive the
// view (the container is its ancestor).
class TavoTouchForwardingView : public View {
    Q_OBJECT

public:
    TavoTouchForwardingView(const QRectF& frame, Responder* delegate);

    Responder* delegate() const { return m_delegate; }
    void setDelegate(Responder* delegate) { m_delegate = delegate; }

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

private:
    Responder* m_delegate;
};
