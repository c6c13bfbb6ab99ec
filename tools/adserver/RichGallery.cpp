/*
 * Holds the gallery's fixed ad ids and picture names and gives each ad's markup. The compiled-in
 * JSON texts are read once into a static map. Each call to markup replaces "{base}" in its copy of
 * the text and then parses it.
 */
#include "RichGallery.h"

#include <QFile>
#include <QJsonDocument>

#include <map>

namespace {

const QString basePlaceholder = QStringLiteral("{base}");

// The markup texts, read once from the compiled-in files.
const std::map<QString, QString>& markupTexts()
{
    // A function-local static is initialized once even when threads race, so the files are read on
    // the first call only. A file that fails to open is left out, and markup then returns nothing
    // for that id.
    static const std::map<QString, QString> texts = [] {
        std::map<QString, QString> read;
        for (const QString& name : RichGallery::names()) {
            QFile file(QStringLiteral(":/adserver/rich/%1.json").arg(name));
            if (file.open(QIODevice::ReadOnly))
                read[name] = QString::fromUtf8(file.readAll());
        }
        return read;
    }();
    return texts;
}

} // namespace

QStringList RichGallery::names()
{
    return {QStringLiteral("rich-beat"), QStringLiteral("rich-packs"), QStringLiteral("rich-spark")};
}

std::optional<QJsonObject> RichGallery::markup(const QString& id, const QString& baseURL)
{
    const auto text = markupTexts().find(id);
    if (text == markupTexts().end())
        return std::nullopt;
    QString filled = text->second;
    filled.replace(basePlaceholder, baseURL);
    const QJsonDocument document = QJsonDocument::fromJson(filled.toUtf8());
    // Text that does not parse, or parses to something other than an object, gives nothing, just
    // like an unknown id.
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

QStringList RichGallery::pictureNames()
{
    return {QStringLiteral("drum"), QStringLiteral("star"), QStringLiteral("speaker"), QStringLiteral("note"),
            QStringLiteral("bubble"), QStringLiteral("spark")};
}
