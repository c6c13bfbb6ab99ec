#include "Log.h"

#include "Date.h"

#include <QCoreApplication>

#include <cstdio>
#include <mutex>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcPlatform, "platform")

namespace {
std::mutex logMutex;
Log::Capture* activeCapture = nullptr;

QString processName()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationName();
    return QStringLiteral("tavo");
}
}

void Log::install()
{
    qInstallMessageHandler(&Log::handle);
}

// Messages arrive here only when their category and level pass the rules.
void Log::handle(QtMsgType, const QMessageLogContext&, const QString& message)
{
    std::lock_guard lock(logMutex);
    bool echo = true;
    if (activeCapture) {
        activeCapture->m_messages.append(message);
        echo = activeCapture->m_echo == Capture::Echo::Yes;
    }
    if (!echo)
        return;
    const QString line = QStringLiteral("%1 %2[%3] %4\n")
                             .arg(Date::now().toLogString(), processName())
                             .arg(::getpid())
                             .arg(message);
    std::fputs(line.toLocal8Bit().constData(), stderr);
}

Log::Capture::Capture(Echo echo)
    : m_echo(echo)
{
    std::lock_guard lock(logMutex);
    m_previous = activeCapture;
    activeCapture = this;
}

Log::Capture::~Capture()
{
    std::lock_guard lock(logMutex);
    activeCapture = m_previous;
}

QStringList Log::Capture::messages() const
{
    std::lock_guard lock(logMutex);
    return m_messages;
}
