#include "ScreenView.h"

#include "Application.h"
#include "platform/core/Bundle.h"
#include "Screen.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTouchEvent>

#include <algorithm>

namespace {
// Mouse input is one finger with this id; touch points use their own ids
// shifted past it.
constexpr int mouseTouchId = 0;
constexpr int touchPointIdBase = 1;
// The window starts one and a half times the phone's size, if it fits.
constexpr double initialScale = 1.5;

Touch::Phase phaseOf(QEventPoint::State state)
{
    switch (state) {
    case QEventPoint::State::Pressed:
        return Touch::Phase::Began;
    case QEventPoint::State::Released:
        return Touch::Phase::Ended;
    case QEventPoint::State::Stationary:
        return Touch::Phase::Stationary;
    default:
        return Touch::Phase::Moved;
    }
}
}

ScreenView::ScreenView(QGraphicsScene& scene)
    : QGraphicsView(&scene)
{
    setWindowTitle(Bundle::main().objectForInfoDictionaryKey(QStringLiteral("CFBundleDisplayName")).value_or(QStringLiteral("Boing")));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    setBackgroundBrush(QColor(24, 24, 24));
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
    setMinimumSize(160, 240);

    const QSizeF phone = Screen::mainScreen().bounds().size();
    QSizeF size = phone * initialScale;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSizeF available = screen->availableSize() * 0.9;
        if (size.height() > available.height() || size.width() > available.width())
            size = phone.scaled(available, Qt::KeepAspectRatio);
    }
    resize(size.toSize());
}

void ScreenView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    // The largest scale at which the whole screen fits, with its aspect
    // kept; the view centres it in the window.
    const QSizeF phone = Screen::mainScreen().bounds().size();
    const QSizeF area = viewport()->size();
    const double scale = std::min(area.width() / phone.width(), area.height() / phone.height());
    if (scale > 0)
        setTransform(QTransform::fromScale(scale, scale));
    centerOn(Screen::mainScreen().bounds().center());
}

QPointF ScreenView::toScreen(const QPointF& viewportPoint) const
{
    return viewportTransform().inverted().map(viewportPoint);
}

void ScreenView::sendMouse(int phase, QMouseEvent* event)
{
    Application::sharedApplication().sendTouch(mouseTouchId, Touch::Phase(phase), toScreen(event->position()));
}

void ScreenView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_mouseDown)
        return;
    m_mouseDown = true;
    sendMouse(int(Touch::Phase::Began), event);
}

void ScreenView::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void ScreenView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_mouseDown)
        sendMouse(int(Touch::Phase::Moved), event);
}

void ScreenView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_mouseDown)
        return;
    m_mouseDown = false;
    sendMouse(int(Touch::Phase::Ended), event);
}

bool ScreenView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        auto* touch = static_cast<QTouchEvent*>(event);
        Application& app = Application::sharedApplication();
        for (const QEventPoint& point : touch->points()) {
            const Touch::Phase phase
                = event->type() == QEvent::TouchCancel ? Touch::Phase::Cancelled : phaseOf(point.state());
            app.sendTouch(touchPointIdBase + point.id(), phase, toScreen(point.position()));
        }
        event->accept();
        return true;
    }
    default:
        return QGraphicsView::viewportEvent(event);
    }
}
