/*
 * Timed work goes to Clock::current(); hand-offs and keep-alives are queued calls on the
 * application object, so without a QCoreApplication they are dropped.
 */
#include "RunLoop.h"

#include <QCoreApplication>
#include <QMetaObject>

void RunLoop::performAfterDelay(double delay, Task task)
{
    Clock::current().schedule(delay, std::move(task)).detach();
}

void RunLoop::performOnMainThread(Task task)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}

void RunLoop::keepAliveUntilEndOfTurn(std::shared_ptr<const void> object)
{
    if (!object)
        return;
    // The lambda holds the moved reference until that queued call resets it on a later turn.
    performOnMainThread([object = std::move(object)]() mutable { object.reset(); });
}

void RunLoop::drainPosted()
{
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, 0);
}
