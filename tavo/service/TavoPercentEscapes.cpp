#include "TavoPercentEscapes.h"

namespace {

bool staysAsItIs(char16_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
        return true;
    return QStringView(u"-._~!$&'()*+,/:;=?@[]").contains(QChar(c));
}

} // namespace

std::optional<QString> TavoPercentEscapes::addingPercentEscapes(const QString& text)
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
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
        escaped.append(QLatin1Char('%'));
        escaped.append(QLatin1Char(hexDigits[c >> 4]));
        escaped.append(QLatin1Char(hexDigits[c & 0xf]));
    }
    return escaped;
}
