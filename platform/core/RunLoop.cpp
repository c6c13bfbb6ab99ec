#include "RunLoop.h"

#include <QCoreApplication>
#include <QMetaObject>

Clock::TaskId RunLoop::performAfterDelay(double delay, Task task)
{
    return Clock::current().schedule(delay, std::move(task));
}

void RunLoop::cancelPerform(Clock::TaskId id)
{
    Clock::current().cancel(id);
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
    performOnMainThread([object = std::move(object)]() mutable { object.reset(); });
}

void RunLoop::drainPosted()
{
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, 0);
}
