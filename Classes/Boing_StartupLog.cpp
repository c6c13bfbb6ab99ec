#include "Boing_StartupLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGraphicsView>
#include <QLoggingCategory>
#include <QMetaObject>

#include <ctime>
#include <optional>
#include <unistd.h>

// The program's own lines, such as its start-up times.
Q_LOGGING_CATEGORY(lcBoing, "boing")

namespace {
Boing_StartupLog* instance = nullptr;

// Started while the program's static data is set up, long before main().
const QElapsedTimer sinceLoad = [] {
    QElapsedTimer timer;
    timer.start();
    return timer;
}();

// The process's start in seconds after boot, from /proc/self/stat (field 22).
std::optional<double> processStartAfterBoot()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The command name (field 2) may hold spaces; fields after it are plain.
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
    constexpr qsizetype startTimeIndex = 22 - 3;
    bool ok = false;
    const double ticks = fields.value(startTimeIndex).toDouble(&ok);
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (!ok || ticksPerSecond <= 0)
        return std::nullopt;
    return ticks / double(ticksPerSecond);
}
}

Boing_StartupLog::Boing_StartupLog()
    : QObject(QCoreApplication::instance())
{
}

void Boing_StartupLog::start()
{
    if (instance || !QCoreApplication::instance())
        return;
    instance = new Boing_StartupLog;
    QCoreApplication::instance()->installEventFilter(instance);
}

void Boing_StartupLog::bannerWasPlaced()
{
    if (instance)
        instance->m_bannerPlaced = true;
}

double Boing_StartupLog::secondsSinceProcessStart()
{
    timespec now{};
    if (const std::optional<double> start = processStartAfterBoot();
        start && clock_gettime(CLOCK_BOOTTIME, &now) == 0) {
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9 - *start;
    }
    return double(sinceLoad.nsecsElapsed()) * 1e-9;
}

bool Boing_StartupLog::eventFilter(QObject* watched, QEvent* event)
{
    // The screen is a graphics view; its viewport does the painting. The
    // time is taken once the paint has been handled.
    if (event->type() == QEvent::Paint && watched->parent() && qobject_cast<QGraphicsView*>(watched->parent()))
        QMetaObject::invokeMethod(this, [this] { framePainted(); }, Qt::QueuedConnection);
    return false;
}

void Boing_StartupLog::framePainted()
{
    const QString seconds = QString::number(secondsSinceProcessStart(), 'f', 3);
    if (!m_frameLogged) {
        m_frameLogged = true;
        qCInfo(lcBoing).noquote() << QStringLiteral("first frame drawn after %1 s").arg(seconds);
    }
    if (m_bannerPlaced && !m_bannerLogged) {
        m_bannerLogged = true;
        qCInfo(lcBoing).noquote() << QStringLiteral("first banner drawn after %1 s").arg(seconds);
        QCoreApplication::instance()->removeEventFilter(this);
    }
}
