#include "ScreenView.h"

#include "platform/core/Bundle.h"
#include "Screen.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {
// The window starts one and a half times the phone's size, if it fits.
constexpr double initialScale = 1.5;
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
