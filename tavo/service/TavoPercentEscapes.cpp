/*
 * Percent-escapes text for URLs in two ways that share one set of characters kept as they are. The
 * ASCII variant refuses any character above 0x7f. The UTF-8 variant escapes every byte of the
 * text's UTF-8 form that is not such a character.
 */
#include "TavoPercentEscapes.h"

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

bool staysAsItIs(char16_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
        return true;
    return QStringView(u"-._~!$&'()*+,/:;=?@[]").contains(QChar(c));
}

void appendEscaped(QString& escaped, unsigned char byte)
{
    escaped.append(QLatin1Char('%'));
    // The high and low nibbles pick the two digits: a space, 0x20, becomes "%20".
    escaped.append(QLatin1Char(hexDigits[byte >> 4]));
    escaped.append(QLatin1Char(hexDigits[byte & 0xf]));
}

} // namespace

std::optional<QString> TavoPercentEscapes::addingPercentEscapes(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (QChar character : text) {
        const char16_t c = character.unicode();
        if (c > 0x7f)
            return std::nullopt;
        if (staysAsItIs(c)) {
            escaped.append(character);
            continue;
        }
        appendEscaped(escaped, static_cast<unsigned char>(c));
    }
    return escaped;
}

QString TavoPercentEscapes::addingPercentEscapesUTF8(const QString& text)
{
    QString escaped;
    for (const char byte : text.toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        // Every byte of a multi-byte sequence is above 0x7f, so all of them are escaped.
        if (c <= 0x7f && staysAsItIs(c))
            escaped.append(QLatin1Char(byte));
        else
            appendEscaped(escaped, c);
    }
    return escaped;
}
