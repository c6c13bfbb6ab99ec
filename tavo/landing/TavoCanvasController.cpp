/*
 * Presents the canvas: builds a TavoCanvasWebView centred on the screen, wires its close action
 * and the application-quit cleanup through weak references, starts loading the shell page, then
 * hands over to the base class's takeover with the expanding backdrop. The base class then calls
 * loadViewWithBounds, which moves the canvas into the root view, and later landingPageDidAppear
 * once the takeover is fully shown. A close asked for before that point is held in
 * m_closeWhenShown and carried out in landingPageDidAppear, so m_appeared and m_closeWhenShown
 * together decide when relinquishScreen may run.
 */
#include "TavoCanvasController.h"

#include "TavoCanvasWebView.h"

#include "platform/view/Screen.h"
#include "platform/view/View.h"

#include <QCoreApplication>

TavoCanvasController::TavoCanvasController() = default;

TavoCanvasController::~TavoCanvasController() = default;

void TavoCanvasController::presentCanvasFromView(View& adView, const QUrl& url, const QString& title,
                                                 TavoDelegate* delegate)
{
    const QRectF application = Screen::mainScreen().applicationFrame();
    // Centred in the application frame: a 320 x 460 frame gives x = (320 - 320) / 2 = 0 and y =
    // (460 - 295) / 2 = 82.5.
    const QRectF frame((application.width() - canvasSize.width()) / 2,
                       (application.height() - canvasSize.height()) / 2, canvasSize.width(), canvasSize.height());
    // m_unplacedCanvas owns the canvas until the root view takes it. m_canvas is a QPointer, so it
    // goes null once the canvas is deleted.
    m_unplacedCanvas = std::make_unique<TavoCanvasWebView>(frame);
    m_canvas = m_unplacedCanvas.get();
    // Weak, so the canvas's callbacks do not keep the controller alive and do nothing once it is
    // gone. The static_cast holds because the pointer was taken from this object.
    std::weak_ptr<TavoModalViewController> weakSelf = weak_from_this();
    m_canvas->setDismissSelector([weakSelf] {
        if (const std::shared_ptr<TavoModalViewController> self = weakSelf.lock())
            static_cast<TavoCanvasController*>(self.get())->closeCanvas();
    });
    // A takeover still animating when the program quits is let go only
    // after the application; its page must not outlive the web engine.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, m_canvas.data(), [weakSelf] {
        // The canvas is the connection's context, so Qt drops the connection when the canvas is
        // destroyed.
        if (const std::shared_ptr<TavoModalViewController> self = weakSelf.lock())
            static_cast<TavoCanvasController*>(self.get())->discardCanvas();
    });
    m_canvas->setCanvasUrl(url);
    m_canvas->setCanvasTitle(title);
    // Loading starts before the takeover, so the shell page loads while the transition animates.
    m_canvas->startLoadingCanvas();
    // This calls loadViewWithBounds before it returns. It does nothing if this controller has
    // already taken over once, and the canvas then stays unplaced.
    commandeerScreenFromAdView(adView, Transition::ExpandBackground, delegate);
}

bool TavoCanvasController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const
{
    return orientation == InterfaceOrientation::Portrait;
}

void TavoCanvasController::loadViewWithBounds(const QRectF&)
{
    // Only the first call places the canvas. After the move m_unplacedCanvas is empty.
    if (m_unplacedCanvas)
        view()->addSubview(std::move(m_unplacedCanvas));
}

void TavoCanvasController::landingPageDidAppear()
{
    m_appeared = true;
    // A close that closeCanvas deferred runs now, after the publisher has seen the takeover shown.
    if (m_closeWhenShown) {
        relinquishScreen();
        return;
    }
    View* backdrop = background();
    if (!backdrop)
        return;
    // The backdrop's colour goes opaque; the view's alpha carries the
    // change so that it animates.
    const Color colour = backdrop->backgroundColor();
    // With a backdrop alpha of 0.9, the colour becomes opaque and the view's alpha becomes 0.9, so
    // nothing visibly changes. The animation then takes the view's alpha from 0.9 to 1.0.
    backdrop->setBackgroundColor(colour.colorWithAlphaComponent(1.0));
    backdrop->setAlpha(colour.alpha());
    View::beginAnimations(darkenAnimationID);
    View::setAnimationDuration(darkenDuration);
    backdrop->setAlpha(1.0);
    View::commitAnimations();
}

void TavoCanvasController::discardCanvas()
{
    // An unplaced canvas is deleted by the reset. A placed one is deleted because the result of
    // removeFromSuperview is discarded rather than released.
    m_unplacedCanvas.reset();
    if (m_canvas && m_canvas->superview())
        (void)m_canvas->removeFromSuperview();
}

void TavoCanvasController::closeCanvas()
{
    // Before appearance the close is only recorded. Relinquishing a takeover that is not yet key
    // would end it silently, without didDismissFullScreenModal.
    if (m_appeared)
        relinquishScreen();
    else
        m_closeWhenShown = true;
}
