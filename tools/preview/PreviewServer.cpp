/*
 * Runs a loopback HTTP server with cpp-httplib on a worker thread. The constructor registers the
 * fixed routes: the reply, click reports, pixels and i18n files. Only when an assets folder is
 * given does it add icon routes and a catch-all that serves files from the folder. Handlers run on
 * the server thread; m_reply and m_misses are shared with the main thread under m_mutex, while
 * m_icons is filled in the constructor and only read afterwards. start binds the port and launches
 * the thread, and the destructor stops and joins it.
 */
#include "PreviewServer.h"

#include "IconPainter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <httplib.h>

#include <chrono>

namespace {

// The largest file served; the component refuses larger bodies anyway.
constexpr qint64 maximumFileSize = 16 * 1024 * 1024;

// Picks the content type from the file's lowercased suffix; any other suffix is sent as
// application/octet-stream.
std::string contentTypeFor(const QString& file)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return "image/png";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "image/jpeg";
    if (suffix == QLatin1String("gif"))
        return "image/gif";
    return "application/octet-stream";
}

} // namespace

PreviewServer::PreviewServer(QByteArray reply, QString assetsDirectory)
    : m_reply(std::move(reply))
    , m_assetsDirectory(std::move(assetsDirectory))
    , m_server(std::make_unique<httplib::Server>())
{
    // One request per connection: no idle connection holds up the end of the run.
    m_server->set_keep_alive_max_count(1);
    m_server->Get("/ad_source.php", [this](const httplib::Request&, httplib::Response& response) {
        // Copies the reply under the lock, because setReply on the main thread may replace it
        // while a request is being served.
        const std::lock_guard lock(m_mutex);
        response.set_content(m_reply.toStdString(), "application/json");
    });
    m_server->Post("/click", [](const httplib::Request&, httplib::Response& response) { response.status = 200; });
    m_server->Get("/click", [](const httplib::Request&, httplib::Response& response) { response.status = 200; });
    // Pixel paths take any suffix and get status 200 with no body.
    m_server->Get(R"(/pixel/.*)", [](const httplib::Request&, httplib::Response& response) { response.status = 200; });
    m_server->Get(R"(/static/iphone/i18n/.*)", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404; // the component's own English texts serve a preview
    });
    // Without a folder there is no catch-all route, so other paths get httplib's default not-found
    // answer and are not recorded as misses.
    if (m_assetsDirectory.isEmpty())
        return;
    // Drawn here, on the main thread, once.
    for (const QString& name : IconPainter::browserIconNames())
        m_icons["browser/" + name.toStdString()] = IconPainter::png(IconPainter::browserIcon(name)).toStdString();
    for (const QString& name : IconPainter::actionIconNames())
        m_icons["img/" + name.toStdString()] = IconPainter::png(IconPainter::actionIcon(name)).toStdString();
    // The icon routes are registered before the catch-all, and httplib tries handlers in
    // registration order, so icon paths reach serveIcon first. The capture group holds the name
    // without ".png".
    m_server->Get(R"(/static/iphone/browser/([^/]+)\.png)",
                  [this](const httplib::Request& request, httplib::Response& response) {
                      serveIcon(request, response, true);
                  });
    m_server->Get(R"(/static/iphone/img/([^/]+)\.png)", [this](const httplib::Request& request, httplib::Response& response) {
        serveIcon(request, response, false);
    });
    m_server->Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
        serveFromFolder(request, response);
    });
}

PreviewServer::~PreviewServer()
{
    if (m_thread.joinable()) {
        m_server->stop();
        m_thread.join();
    }
}

bool PreviewServer::start()
{
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        return false;
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() only reaches a server that runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every millisecond. After 10 seconds start returns false, but the thread has already
    // been started, and the destructor still stops and joins it.
    while (!m_server->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return m_server->is_running();
}

void PreviewServer::setReply(QByteArray reply)
{
    const std::lock_guard lock(m_mutex);
    m_reply = std::move(reply);
}

QString PreviewServer::baseURL() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QStringList PreviewServer::misses() const
{
    const std::lock_guard lock(m_mutex);
    return m_misses;
}

QString PreviewServer::fileFor(const QString& directory, const QString& path)
{
    // Only the last path segment counts: "/a/b/pic.png" and "/pic.png" both name "pic.png" in the
    // folder. An empty name, "." and ".." are refused.
    const QString name = QUrl(path).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    const QFileInfo file(QDir(directory).filePath(name));
    // The file must be in the folder itself, links resolved.
    if (!file.isFile() || QFileInfo(file.canonicalFilePath()).absolutePath() != directory)
        return {};
    return file.canonicalFilePath();
}

bool PreviewServer::serveFile(const std::string& path, httplib::Response& response)
{
    const QString file = fileFor(m_assetsDirectory, QString::fromStdString(path));
    QFile content(file);
    // An empty name, a file over 16 MiB or a file that cannot be opened is declined, and the
    // caller then answers 404.
    if (file.isEmpty() || content.size() > maximumFileSize || !content.open(QIODevice::ReadOnly))
        return false;
    response.set_content(content.readAll().toStdString(), contentTypeFor(file));
    return true;
}

void PreviewServer::miss(const std::string& path, httplib::Response& response)
{
    {
        const std::lock_guard lock(m_mutex);
        // Recorded under the lock because misses() reads the list from the main thread.
        m_misses.append(QString::fromStdString(path));
    }
    response.status = 404;
    response.set_content("No such file in the assets folder.\n", "text/plain");
}

void PreviewServer::serveFromFolder(const httplib::Request& request, httplib::Response& response)
{
    if (!serveFile(request.path, response))
        miss(request.path, response);
}

void PreviewServer::serveIcon(const httplib::Request& request, httplib::Response& response, bool browserIcon)
{
    // A file in the folder with the icon's name wins over the drawn icon.
    if (serveFile(request.path, response))
        return;
    // The key is "browser/NAME" or "img/NAME", built from the route's capture; a name with no
    // drawn icon is recorded as a miss.
    const auto icon = m_icons.find((browserIcon ? "browser/" : "img/") + request.matches[1].str());
    if (icon == m_icons.end()) {
        miss(request.path, response);
        return;
    }
    response.set_content(icon->second, "image/png");
}
