#pragma once

#include "RouteSet.h"

#include <QStringList>

#include <map>
#include <string>

// The ad component's user-interface texts at
// "/static/iphone/i18n/20090617/LANG.strings" in the strings-file form, for
// the languages in static/i18n (built into the server); other languages
// answer 404, which the component remembers as "no table".
class StringsTableRoutes : public RouteSet {
public:
    StringsTableRoutes();
    void install(httplib::Server& server) override;

    static QStringList languages();
    // The table's file content, or empty for a language without one.
    static QByteArray table(const QString& language);

private:
    std::map<std::string, std::string> m_tables; // language -> file content
};
