#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class QUrl;

// The privacy ledger: when TAVO_LEDGER names a file, every request the
// component sends appends one JSON line to it saying what left the machine
// and where to, never the values themselves:
//
//   {"body":0,"headers":["USER-AGENT","X-TAVO-ISU","Accept-Language"],
//    "host":"127.0.0.1","method":"GET","path":"/ad_source.php","port":8642,
//    "query":["s","f",...],"scheme":"http","time":1765563901.25}
//
// "query" holds the parameter names in the order sent, "headers" the
// headers the component sets and those Qt adds that describe the user
// ("Accept-Language"), "body" the size of a POST body (0 for a GET). A
// redirect that the network layer follows is a request of its own. A file
// that cannot be written is reported in the log once per path and the
// request still goes out. Main thread only.
class TavoLedger {
public:
    static void record(const QByteArray& method, const QUrl& url, const QList<QByteArray>& headers,
                       std::optional<qsizetype> bodySize);

    // The headers Qt's network layer adds by itself that carry something
    // about the user: they go into every line beside the component's own.
    static const QList<QByteArray>& networkHeaders();

    // The line for one request, without the newline.
    static QByteArray line(double time, const QByteArray& method, const QUrl& url,
                           const QList<QByteArray>& headers, std::optional<qsizetype> bodySize);
};
