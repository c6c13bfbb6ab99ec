#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
}

// tavo-preview's own HTTP server on loopback, on its own thread: it serves
// the reply at "/ad_source.php", answers the click report with an empty body
// (so the component restores the banner and carries out no action) and the
// pixels with nothing. With a folder of assets it also serves every other
// path from that folder by its last segment; the browser and action icons
// that the folder lacks are drawn by the reference ad server's painter.
//
// A file is served only when it lies in the folder itself (no other folder,
// no link out of it). Paths answered 404 are remembered for the report.
class PreviewServer {
public:
    // assetsDirectory: a canonical folder path, or empty for none.
    PreviewServer(QByteArray reply, QString assetsDirectory);
    ~PreviewServer();
    PreviewServer(const PreviewServer&) = delete;
    PreviewServer& operator=(const PreviewServer&) = delete;

    // The reply to serve; set before the component asks for it.
    void setReply(QByteArray reply);
    // Binds 127.0.0.1 on a free port and serves; false when it cannot.
    bool start();
    // "http://127.0.0.1:PORT"
    QString baseURL() const;
    // Paths of asset requests that found nothing, in order.
    QStringList misses() const;

    // The file of the folder that a URL path names by its last segment;
    // empty when there is none.
    static QString fileFor(const QString& directory, const QString& path);

private:
    void serveFromFolder(const httplib::Request& request, httplib::Response& response);
    void serveIcon(const httplib::Request& request, httplib::Response& response, bool browserIcon);
    bool serveFile(const std::string& path, httplib::Response& response);
    void miss(const std::string& path, httplib::Response& response);

    QByteArray m_reply;
    QString m_assetsDirectory;
    std::map<std::string, std::string> m_icons; // "browser/NAME", "img/NAME" -> PNG
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    QStringList m_misses;
};
