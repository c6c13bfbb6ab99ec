#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

// The platform's own messages (windows, interface files, screenshots, the
// location source, URLs refused for the desktop).
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

// The system log. Code writes through Qt's categorised logging, for example
// qCWarning(lcPlatform).noquote() << message, so a program filters or
// silences a part with QT_LOGGING_RULES (such as "tavo.*=false"). Once
// installed, one message handler writes every message of these categories
// that passes the rules as one line on stderr, with the date, the process
// name and its pid, like "2026-12-12 13:45:01.123 boing[4242] message".
// Qt's own messages go on to the handler that was there before.
// A Log::Capture collects the messages handled while it lives (tests read
// them); lines still go to stderr unless the capture silences them.
class Log {
public:
    // Makes this log Qt's message handler. Safe to call more than once.
    static void install();

    class Capture {
    public:
        enum class Echo { No, Yes };
        explicit Capture(Echo echo = Echo::No);
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;

        // The messages (without date and process) in the order written.
        QStringList messages() const;
        bool contains(const QString& message) const { return messages().contains(message); }

    private:
        friend class Log;
        Echo m_echo;
        QStringList m_messages;
        Capture* m_previous;
    };

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);
};
