#include "RequestAddress.h"

#include <QUrl>

#include <httplib.h>

namespace {

// "HOST:PORT" as the client addressed the server.
QString authority(const httplib::Request& request)
{
    const std::string host = request.get_header_value("Host");
    if (!host.empty())
        return QString::fromStdString(host);
    return QStringLiteral("%1:%2")
        .arg(QString::fromStdString(request.get_header_value("LOCAL_ADDR")),
             QString::fromStdString(request.get_header_value("LOCAL_PORT")));
}

QUrl parsed(const httplib::Request& request)
{
    // QUrl lowercases the host and splits off the port: Host "Ads.Local:8080" gives host
    // "ads.local" and port 8080.
    return QUrl(QStringLiteral("http://") + authority(request));
}

} // namespace

QString RequestAddress::baseURL(const httplib::Request& request)
{
    return QStringLiteral("http://%1:%2").arg(host(request)).arg(port(request));
}

QString RequestAddress::host(const httplib::Request& request)
{
    return parsed(request).host();
}

int RequestAddress::port(const httplib::Request& request)
{
    // A Host without a port, such as "ads.local", gives 80.
    return parsed(request).port(80);
}
