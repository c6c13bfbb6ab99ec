/*
 * Parses a suggestion reply into a list of strings, returning an empty list as soon as the body is
 * not an object or its "data" is not an array.
 */
#include "TavoSuggestionReply.h"

#include "json/CJSONDeserializer.h"

namespace {
const QString dataKey = QStringLiteral("data");
}

QStringList TavoSuggestionReply::suggestionsFromData(const QByteArray& data)
{
    const std::optional<JSONValue> reply = CJSONDeserializer::deserializer().deserialize(data);
    if (!reply || !reply->isObject())
        return {};
    const std::optional<JSONValue> list = reply->value(dataKey);
    if (!list || !list->isArray())
        return {};
    QStringList suggestions;
    // The loop stops once maximumSuggestionCount strings are kept, so a huge array costs no more
    // to read. Skipped non-strings do not count toward the limit.
    for (qsizetype i = 0; i < list->size() && suggestions.size() < maximumSuggestionCount; ++i) {
        const JSONValue element = list->at(i);
        if (element.isString())
            suggestions.append(element.toString());
    }
    return suggestions;
}
