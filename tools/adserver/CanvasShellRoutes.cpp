#include "CanvasShellRoutes.h"

#include <QFile>

#include <httplib.h>

CanvasShellRoutes::CanvasShellRoutes()
{
    QFile shell(QStringLiteral(":/adserver/canvas.html"));
    if (shell.open(QIODevice::ReadOnly))
        m_shell = shell.readAll();
}

void CanvasShellRoutes::install(httplib::Server& server)
{
    server.Get(shellPath, [this](const httplib::Request&, httplib::Response& response) {
        // The component asks for a fresh copy every time; say so to caches too.
        response.set_header("Cache-Control", "no-cache");
        response.set_content(m_shell.toStdString(), "text/html; charset=utf-8");
    });
}
