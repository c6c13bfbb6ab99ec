#pragma once

#include "TavoCanvasWebView.h"
#include "TavoModalViewController.h"

// TavoModalViewController's accessors need these complete.
#include "platform/view/ImageView.h"
#include "platform/view/Window.h"

#include <QPointer>
#include <QSizeF>
#include <QUrl>

#include <memory>

// The canvas page: a 320 x 295 canvas (TavoCanvasWebView) centred on the
// dark backdrop that grows out of the banner (ExpandBackground). Once the
// page is fully shown, the backdrop darkens from alpha 0.9 to opaque
// ("DarkenBackground", 0.5 s). The canvas closes the takeover by itself:
// its close command, or a shell page that fails or lacks its script object.
// A close asked for before the takeover is fully shown waits until it is,
// so that the publisher hears didDismissFullScreenModal() after
// willPresentFullScreenModal() all the same. Portrait only.
//
// The canvas and its page go when the application quits, whatever the
// takeover is doing. Made fresh for each canvas click and shared (std::make_shared); the ad
// controller keeps the last one. Main thread only.
class TavoCanvasController : public TavoModalViewController {
public:
    static constexpr QSizeF canvasSize{320.0, 295.0};
    static constexpr double darkenDuration = 0.5;
    static inline const QString darkenAnimationID = QStringLiteral("DarkenBackground");

    TavoCanvasController();
    ~TavoCanvasController() override;

    // Makes the canvas for url (the click response's redirect URL) and
    // title (the ad's text for it), starts loading it and takes over the
    // screen from adView. The publisher is not owned and may be nullptr.
    void presentCanvasFromView(View& adView, const QUrl& url, const QString& title, TavoDelegate* delegate);

    // The canvas, while it exists.
    TavoCanvasWebView* canvas() const { return m_canvas.data(); }

    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const override;

protected:
    void loadViewWithBounds(const QRectF& bounds) override;
    void landingPageDidAppear() override;

private:
    void closeCanvas();
    // Deletes the canvas and its page at once.
    void discardCanvas();

    // The canvas before the root view takes it; afterwards the root view owns it.
    std::unique_ptr<TavoCanvasWebView> m_unplacedCanvas;
    QPointer<TavoCanvasWebView> m_canvas;
    bool m_appeared = false;
    bool m_closeWhenShown = false;
};
