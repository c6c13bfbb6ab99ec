#include "TavoScriptString.h"

namespace {
bool needsUnicodeEscape(char16_t u)
{
    return u < 0x20 || u == 0x7f || u == '<' || u == '>' || u == '&' || u == '\'' || u == 0x2028 || u == 0x2029
        || (u >= 0xd800 && u <= 0xdfff);
}
} // namespace

QString TavoScriptString::literal(const QString& text)
{
    QString literal;
    literal.reserve(text.size() + 2);
    literal.append(QLatin1Char('"'));
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '"' || u == '\\') {
            literal.append(QLatin1Char('\\'));
            literal.append(c);
        } else if (needsUnicodeEscape(u)) {
            literal.append(QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0')));
        } else {
            literal.append(c);
        }
    }
    literal.append(QLatin1Char('"'));
    return literal;
}
