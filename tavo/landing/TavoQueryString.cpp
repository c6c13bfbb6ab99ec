/*
 * Turns a tavo link's query into a dictionary. The query is split on '&', and each piece is cut at
 * its first '='. Key and value each go through replacingPercentEscapes, which decodes '%' plus two
 * hex digits into one ASCII character and rejects the whole text on any other escape, dropping
 * that piece.
 */
#include "TavoQueryString.h"

namespace {
// Value of one hex digit in either case, or -1, which the caller treats as a malformed escape.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}
} // namespace

std::optional<QString> TavoQueryString::replacingPercentEscapes(const QString& text)
{
    QString decoded;
    decoded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('%')) {
            decoded.append(text[i]);
            continue;
        }
        // A '%' too near the end, or a bad first digit, makes high -1, and low then follows as -1.
        const int high = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(text[i + 2]) : -1;
        // '%41' gives 4 * 16 + 1 = 65, which is 'A'; '%C3' gives 195 and is rejected.
        const int byte = high * 16 + low;
        if (low < 0 || byte > 0x7f)
            return std::nullopt;
        decoded.append(QChar(byte));
        i += 2;
    }
    return decoded;
}

QHash<QString, QString> TavoQueryString::dictionaryWithQueryString(const QString& query)
{
    const QStringList pieces = query.split(QLatin1Char('&'));
    QHash<QString, QString> dictionary;
    dictionary.reserve(pieces.size());
    for (const QString& piece : pieces) {
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const std::optional<QString> key = replacingPercentEscapes(piece.left(equals));
        const std::optional<QString> value = replacingPercentEscapes(piece.mid(equals + 1));
        // An escape that does not decode leaves nothing to store.
        if (!key || !value)
            continue;
        dictionary.insert(*key, *value);
    }
    return dictionary;
}
