#include "EventLoopWait.h"

#include <QEventLoop>
#include <QTimer>

bool EventLoopWait::until(const std::function<bool()>& done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    bool timedOut = false;
    // The condition may change on another thread (the fixture server), which
    // posts no event here, so it is polled as well as checked after events.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer reaper;
    reaper.setSingleShot(true);
    QObject::connect(&reaper, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    poll.start();
    reaper.start(timeoutMs);
    loop.exec();
    return !timedOut || done();
}
