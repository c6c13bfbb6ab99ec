/*
 * Converts a Person to and from vCard 4.0 text. write() emits a fixed sequence of content lines,
 * each built by contentLine from already escaped values and caret-escaped parameters, then folded.
 * read() unfolds the text, parses each line into a Property, skips everything before BEGIN:VCARD,
 * and feeds each later property to readProperty until END:VCARD. Text escaping and component
 * splitting are inverse steps that let values holding ';' or ',' round-trip. Address components
 * are positional, so their order in addressLine and readProperty must match, and unknown
 * properties and parameters are ignored on reading.
 */
#include "VCard.h"

#include <QByteArrayList>
#include <QStringList>

namespace {

// The parameter that keeps an address's country code beside its text.
const QByteArray countryCodeParameter = "X-COUNTRY-CODE";

struct Property {
    QByteArray name; // upper case, without a group
    QList<std::pair<QByteArray, QString>> parameters; // names upper case
    QString value;   // as written, escapes kept

    // Returns the first parameter with that name; the result is an empty string both when it is
    // absent and when it was written without a value.
    QString parameter(const QByteArray& wanted) const
    {
        for (const auto& [parameterName, parameterValue] : parameters) {
            if (parameterName == wanted)
                return parameterValue;
        }
        return {};
    }
};

// Text values: backslash, comma, semicolon and line breaks escaped.
QString escapeText(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') || c == QLatin1Char(',') || c == QLatin1Char(';')) {
            escaped += QLatin1Char('\\');
            escaped += c;
        } else if (c == QLatin1Char('\r')) {
            escaped += QLatin1String("\\n");
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            escaped += QLatin1String("\\n");
        } else {
            escaped += c;
        }
    }
    return escaped;
}

QString unescapeText(QStringView text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A backslash pair becomes its second character, except \n and \N, which become a line
        // break, e.g. "a\,b" gives "a,b"; a backslash at the very end is kept.
        if (text.at(i) != QLatin1Char('\\') || i + 1 == text.size()) {
            plain += text.at(i);
            continue;
        }
        const QChar next = text.at(++i);
        plain += (next == QLatin1Char('n') || next == QLatin1Char('N')) ? QChar(QLatin1Char('\n')) : next;
    }
    return plain;
}

// The components of a structured value (N, ORG, ADR), split at the
// semicolons that are not escaped, each unescaped.
QStringList components(const QString& value)
{
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // Skipping the character after a backslash keeps an escaped semicolon inside its
        // component: "a\;b;c" splits into "a;b" and "c".
        if (value.at(i) == QLatin1Char('\\')) {
            ++i;
        } else if (value.at(i) == QLatin1Char(';')) {
            parts.append(unescapeText(QStringView(value).mid(start, i - start)));
            start = i + 1;
        }
    }
    // The last component is always appended, so an empty value gives one empty component and "a;"
    // gives "a" and "".
    parts.append(unescapeText(QStringView(value).mid(start)));
    return parts;
}

// Parameter values: RFC 6868 caret escapes, quoted when they hold a
// character that would end the value.
QString parameterValue(const QString& text)
{
    QString escaped;
    // An empty value starts quoted so it is written as "" rather than nothing.
    bool quote = text.isEmpty();
    for (const QChar c : text) {
        if (c == QLatin1Char('^'))
            escaped += QLatin1String("^^");
        else if (c == QLatin1Char('\n'))
            escaped += QLatin1String("^n");
        else if (c == QLatin1Char('"'))
            escaped += QLatin1String("^'");
        else if (c != QLatin1Char('\r'))
            escaped += c;
        quote = quote || c == QLatin1Char(';') || c == QLatin1Char(':') || c == QLatin1Char(',');
    }
    return quote ? QLatin1Char('"') + escaped + QLatin1Char('"') : escaped;
}

QString unescapeParameterValue(QStringView text)
{
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        // Only ^^, ^n and ^' are escapes; any other caret, e.g. in "^x", is kept as written.
        if (c == QLatin1Char('^') && (next == QLatin1Char('^') || next == QLatin1Char('n') || next == QLatin1Char('\''))) {
            plain += next == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : next == QLatin1Char('\'') ? QChar(QLatin1Char('"')) : next;
            ++i;
        } else {
            plain += c;
        }
    }
    return plain;
}

// One content line, folded: no line longer than foldWidth octets, each
// continuation starting with a space, and no UTF-8 sequence cut in two.
QByteArray folded(const QByteArray& line)
{
    QByteArray out;
    qsizetype start = 0;
    // The first piece may take foldWidth octets and each continuation one fewer, because its
    // leading space counts toward the width.
    int width = VCard::foldWidth;
    while (line.size() - start > width) {
        qsizetype end = start + width;
        // Backs off while the cut would land on a UTF-8 continuation byte, so a multi-byte
        // character moves whole to the next line. end never goes below start + 1, so each pass
        // makes progress.
        while (end > start + 1 && (static_cast<unsigned char>(line.at(end)) & 0xC0) == 0x80)
            --end;
        out += line.mid(start, end - start);
        out += "\r\n ";
        start = end;
        width = VCard::foldWidth - 1;
    }
    out += line.mid(start);
    out += "\r\n";
    return out;
}

QByteArray contentLine(const char* name, const QString& value, const QList<std::pair<const char*, QString>>& parameters = {})
{
    QString line = QLatin1String(name);
    for (const auto& [parameterName, text] : parameters) {
        // Empty parameter values are left out entirely, so an unlabelled entry gets no TYPE and
        // reads back with an empty label.
        if (!text.isEmpty())
            line += QLatin1Char(';') + QLatin1String(parameterName) + QLatin1Char('=') + parameterValue(text);
    }
    // The caller must pass an already escaped value. Folding works on the UTF-8 bytes, which is
    // why the octet limit holds for non-ASCII text.
    return folded((line + QLatin1Char(':') + value).toUtf8());
}

void writeLabeled(QByteArray& card, const char* name, const QList<Person::Labeled>& values)
{
    for (const Person::Labeled& entry : values)
        card += contentLine(name, escapeText(entry.value), {{"TYPE", entry.label}});
}

QByteArray addressLine(const Person::LabeledAddress& entry)
{
    const Person::Address& address = entry.address;
    // The first two ADR components, post office box and extended address, are always empty; street
    // through country fill positions 2 to 6, the same positions readProperty reads.
    const QStringList parts = {QString(), QString(), escapeText(address.value(Person::streetKey)),
                               escapeText(address.value(Person::cityKey)), escapeText(address.value(Person::stateKey)),
                               escapeText(address.value(Person::zipKey)), escapeText(address.value(Person::countryKey))};
    return contentLine("ADR", parts.join(QLatin1Char(';')),
                       {{"TYPE", entry.label}, {countryCodeParameter.constData(), address.value(Person::countryCodeKey)}});
}

QString mediaType(const QByteArray& image)
{
    if (image.startsWith("\x89PNG"))
        return QStringLiteral("image/png");
    if (image.startsWith("\xFF\xD8"))
        return QStringLiteral("image/jpeg");
    if (image.startsWith("GIF8"))
        return QStringLiteral("image/gif");
    return QStringLiteral("application/octet-stream");
}

// The content lines of text with folded lines joined again.
QByteArrayList unfoldedLines(const QByteArray& text)
{
    QByteArrayList lines;
    // Splitting at LF and chopping a trailing CR accepts both CRLF and bare LF line ends.
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // A line starting with a space or tab continues the previous one, minus that single
        // whitespace character; such a line at the very start stays a line of its own.
        if (!lines.isEmpty() && (line.startsWith(' ') || line.startsWith('\t')))
            lines.last() += line.mid(1);
        else
            lines.append(line);
    }
    return lines;
}

// "[group.]NAME *(;PARAM=VALUE) : VALUE"; nothing for a line without a
// colon outside quotes.
std::optional<Property> parseLine(const QString& line)
{
    Property property;
    qsizetype i = 0;
    while (i < line.size() && line.at(i) != QLatin1Char(';') && line.at(i) != QLatin1Char(':'))
        ++i;
    QString name = line.left(i).trimmed().toUpper();
    // The name ends at the first ';' or ':'. A group prefix such as "item1.TEL" is dropped by
    // keeping only what follows the last dot.
    property.name = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1).toLatin1();
    while (i < line.size() && line.at(i) == QLatin1Char(';')) {
        const qsizetype nameStart = ++i;
        while (i < line.size() && line.at(i) != QLatin1Char('=') && line.at(i) != QLatin1Char(';') && line.at(i) != QLatin1Char(':'))
            ++i;
        const QByteArray parameterName = line.mid(nameStart, i - nameStart).trimmed().toUpper().toLatin1();
        QString value;
        if (i < line.size() && line.at(i) == QLatin1Char('=')) {
            ++i;
            // A quoted value runs to the next double quote even across ';' and ':'. Text after the
            // closing quote, up to the next ';' or ':', is appended unquoted, and an unclosed
            // quote rejects the whole line.
            if (i < line.size() && line.at(i) == QLatin1Char('"')) {
                const qsizetype close = line.indexOf(QLatin1Char('"'), i + 1);
                if (close < 0)
                    return std::nullopt;
                value = unescapeParameterValue(QStringView(line).mid(i + 1, close - i - 1));
                i = close + 1;
            }
            const qsizetype valueStart = i;
            while (i < line.size() && line.at(i) != QLatin1Char(';') && line.at(i) != QLatin1Char(':'))
                ++i;
            value += unescapeParameterValue(QStringView(line).mid(valueStart, i - valueStart));
        }
        property.parameters.append({parameterName, value});
    }
    // A line that ends inside the parameters, with no ':' left, is not a property.
    if (i >= line.size() || line.at(i) != QLatin1Char(':'))
        return std::nullopt;
    // The value is kept raw because structured values must be split on unescaped semicolons before
    // unescaping.
    property.value = line.mid(i + 1);
    return property;
}

// The bytes of a PHOTO: a data URI, or base64 with ENCODING=b (older
// cards); a picture elsewhere (a link) is not fetched.
QByteArray photoData(const Property& property)
{
    const QString encoding = property.parameter("ENCODING").toLower();
    QByteArray payload = property.value.trimmed().toLatin1();
    bool base64 = encoding == QLatin1String("b") || encoding == QLatin1String("base64");
    if (payload.startsWith("data:")) {
        const qsizetype comma = payload.indexOf(',');
        if (comma < 0)
            return {};
        // In a data URI the ";base64" marker decides, overriding any ENCODING parameter. Without
        // it the payload is percent-decoded, e.g. "data:,a%20b" gives "a b".
        base64 = payload.left(comma).endsWith(";base64");
        payload = payload.mid(comma + 1);
        if (!base64)
            return QByteArray::fromPercentEncoding(payload);
    }
    // A value that is neither a data URI nor marked base64, such as a link, yields no picture.
    if (!base64)
        return {};
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(payload, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

void readProperty(Person& person, const Property& property)
{
    const QByteArray& name = property.name;
    // Only the first TYPE parameter becomes the label, so further TYPE parameters are lost.
    const QString label = property.parameter("TYPE");
    if (name == "UID") {
        person.uid = unescapeText(property.value);
    } else if (name == "KIND") {
        const QString kind = property.value.trimmed().toLower();
        // Only "org" or "organization" switch the kind; any other KIND leaves the default person.
        if (kind == QLatin1String("org") || kind == QLatin1String("organization"))
            person.kind = Person::Kind::Organization;
    } else if (name == "N") {
        // N is last name first: "Doe;Jane;;;" gives lastName Doe and firstName Jane, and missing
        // components read as empty.
        const QStringList parts = components(property.value);
        person.lastName = parts.value(0);
        person.firstName = parts.value(1);
    } else if (name == "ORG") {
        // Only the first ORG component is kept. Like the other single-valued fields, a later ORG
        // overwrites an earlier one, while TEL, EMAIL, URL and ADR append.
        person.organization = components(property.value).value(0);
    } else if (name == "TEL") {
        person.phones.append({label, unescapeText(property.value)});
    } else if (name == "EMAIL") {
        person.emails.append({label, unescapeText(property.value)});
    } else if (name == "URL") {
        person.urls.append({label, unescapeText(property.value)});
    } else if (name == "NOTE") {
        person.note = unescapeText(property.value);
    } else if (name == "PHOTO") {
        person.imageData = photoData(property);
    } else if (name == "ADR") {
        const QStringList parts = components(property.value);
        Person::Address address;
        // Components 2 to 6 map to the address keys, matching addressLine. Empty ones are not
        // inserted, so an address read back holds only the keys that had text.
        const QList<std::pair<QString, QString>> fields = {{Person::streetKey, parts.value(2)},
                                                           {Person::cityKey, parts.value(3)},
                                                           {Person::stateKey, parts.value(4)},
                                                           {Person::zipKey, parts.value(5)},
                                                           {Person::countryKey, parts.value(6)},
                                                           {Person::countryCodeKey, property.parameter(countryCodeParameter)}};
        for (const auto& [key, text] : fields) {
            if (!text.isEmpty())
                address.insert(key, text);
        }
        person.addresses.append({label, address});
    }
}

}

QByteArray VCard::write(const Person& person)
{
    // Properties always come in the same order, UID first; FN is always present because it comes
    // from displayName(), even when that is empty.
    QByteArray card = "BEGIN:VCARD\r\nVERSION:4.0\r\n";
    card += contentLine("UID", escapeText(person.uid));
    if (person.kind == Person::Kind::Organization)
        card += contentLine("KIND", QStringLiteral("org"));
    card += contentLine("FN", escapeText(person.displayName()));
    if (person.kind == Person::Kind::Person)
        card += contentLine("N", escapeText(person.lastName) + QLatin1Char(';') + escapeText(person.firstName) + QLatin1String(";;;"));
    if (!person.organization.isEmpty())
        card += contentLine("ORG", escapeText(person.organization));
    writeLabeled(card, "TEL", person.phones);
    writeLabeled(card, "EMAIL", person.emails);
    for (const Person::LabeledAddress& address : person.addresses)
        card += addressLine(address);
    writeLabeled(card, "URL", person.urls);
    if (!person.note.isEmpty())
        card += contentLine("NOTE", escapeText(person.note));
    if (!person.imageData.isEmpty()) {
        // The picture is inlined as a base64 data URI whose media type is guessed from the leading
        // bytes.
        const QString uri = QLatin1String("data:") + mediaType(person.imageData) + QLatin1String(";base64,") +
                            QString::fromLatin1(person.imageData.toBase64());
        card += contentLine("PHOTO", uri);
    }
    card += "END:VCARD\r\n";
    return card;
}

std::optional<Person> VCard::read(const QByteArray& text)
{
    // Text over maximumSize is refused whole.
    if (text.size() > maximumSize)
        return std::nullopt;
    Person person;
    bool inCard = false;
    for (const QByteArray& rawLine : unfoldedLines(text)) {
        // Lines are decoded from UTF-8 one at a time, and lines that do not parse are skipped
        // wherever they appear.
        const std::optional<Property> property = parseLine(QString::fromUtf8(rawLine));
        if (!property)
            continue;
        // BEGIN and END count only with the value VCARD, ignoring case and surrounding spaces.
        const bool marksCard = property->value.trimmed().compare(QLatin1String("VCARD"), Qt::CaseInsensitive) == 0;
        if (!inCard) {
            inCard = property->name == "BEGIN" && marksCard;
            continue;
        }
        // Returns at the first END:VCARD, so only the first card in the text is read.
        if (property->name == "END" && marksCard)
            return person;
        readProperty(person, *property);
    }
    // Text without BEGIN:VCARD, or whose card never ends, gives no person.
    return std::nullopt;
}
