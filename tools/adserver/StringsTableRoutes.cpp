/*
 * Reads each listed language's strings table from the built-in resources once, when the object is
 * made, and answers requests from that in-memory map, so serving never touches the resource files.
 */
#include "StringsTableRoutes.h"

#include <QFile>

#include <httplib.h>

StringsTableRoutes::StringsTableRoutes()
{
    for (const QString& language : languages())
        m_tables[language.toStdString()] = table(language).toStdString();
}

QStringList StringsTableRoutes::languages()
{
    return {QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("fr")};
}

QByteArray StringsTableRoutes::table(const QString& language)
{
    // Checked before the path is formed, so only the listed languages can name a resource file.
    if (!languages().contains(language))
        return {};
    QFile file(QStringLiteral(":/adserver/i18n/%1.strings").arg(language));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void StringsTableRoutes::install(httplib::Server& server)
{
    server.Get(R"(/static/iphone/i18n/20090617/([^/]+)\.strings)",
               [this](const httplib::Request& request, httplib::Response& response) {
                   // The capture is the name before ".strings"; the lookup is exact and
                   // case-sensitive, so "EN" or "es" get 404.
                   const auto found = m_tables.find(request.matches[1].str());
                   if (found == m_tables.end()) {
                       response.status = 404;
                       response.set_content("No strings table for this language.\n", "text/plain");
                       return;
                   }
                   response.set_content(found->second, "text/plain; charset=utf-8");
               });
}
