/*
 * Routes Qt messages. install() puts handle() in place and keeps the previous handler for Qt's own
 * categories; every other message goes to stderr with date, process name and pid. Captures form a
 * stack through m_previous, the newest collecting, all guarded by logMutex.
 */
#include "Log.h"

#include "Date.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcPlatform, "platform")

namespace {
std::mutex logMutex;
Log::Capture* activeCapture = nullptr;
QtMessageHandler qtHandler = nullptr;

// Qt's own messages (uncategorised or in a "qt." category) keep the handler
// they had before, and the look it gives them.
bool isQtOwn(const char* category)
{
    // A null category or "default" covers messages logged without a category; a name such as
    // "qt.network" matches the prefix.
    return !category || std::strcmp(category, "default") == 0 || std::strncmp(category, "qt.", 3) == 0;
}

QString processName()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationName();
    return QStringLiteral("tavo");
}
}

void Log::install()
{
    const QtMessageHandler previous = qInstallMessageHandler(&Log::handle);
    // Comparing with handle() keeps a second install() from recording handle() itself as the
    // previous handler, which would make Qt's messages call back into it.
    if (previous != &Log::handle)
        qtHandler = previous;
}

// Messages arrive here only when their category and level pass the rules.
void Log::handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (isQtOwn(context.category)) {
        if (qtHandler)
            qtHandler(type, context, message);
        return;
    }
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
    // Restores the capture that was active before, so nested captures have to end in the reverse
    // order of their creation.
    activeCapture = m_previous;
}

QStringList Log::Capture::messages() const
{
    std::lock_guard lock(logMutex);
    return m_messages;
}
