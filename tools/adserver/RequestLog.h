#pragma once

#include <QFile>
#include <QJsonObject>
#include <QString>

#include <deque>
#include <mutex>
#include <vector>

namespace httplib {
struct Request;
struct Response;
}

// Every request the reference ad server receives, as one JSON object per
// line:
//   {"time":"2026-12-12T13:45:01.123Z","method":"POST","path":"/click",
//    "query":"a=1&b=2","headers":{"USER-AGENT":"..."},"body":"...",
//    "status":200,"remote":"127.0.0.1:53412"}
// "query" is the raw text after "?" (empty without one); a header sent more
// than once has its values joined with ", ". A body that is not UTF-8 is
// written as "bodyBase64" instead of "body". Lines go to the log file and,
// when asked, to standard output; the latest entries are also kept in
// memory. Thread-safe.
class RequestLog {
public:
    static constexpr std::size_t entriesKept = 10000;

    // Appends to the file (created when missing). False with a message when
    // it cannot be opened.
    bool openFile(const QString& path, QString* error);
    void setEchoToStandardOutput(bool echo) { m_echo = echo; }

    void record(const httplib::Request& request, const httplib::Response& response);
    std::vector<QJsonObject> entries() const;

    static QJsonObject entryFor(const httplib::Request& request, const httplib::Response& response);

private:
    mutable std::mutex m_mutex;
    QFile m_file;
    bool m_echo = false;
    std::deque<QJsonObject> m_entries;
};
