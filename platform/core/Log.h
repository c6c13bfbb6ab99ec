#pragma once

#include <QString>
#include <QStringList>

// The system log: one line per message on stderr, with the date, the process
// name and its pid, like "2026-12-12 13:45:01.123 boing[4242] message".
// A Log::Capture collects the messages written while it lives (tests read
// them); lines still go to stderr unless the capture silences them.
class Log {
public:
    static void write(const QString& message);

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
};
