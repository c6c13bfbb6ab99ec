/*
 * Turns a downloaded strings table into a key-to-text hash. It accepts either a property-list XML
 * dictionary or the text form of quoted or unquoted key-value entries. parse chooses the XML path
 * from the file's first bytes; otherwise decode turns the bytes into text, and a parser object
 * walks it with one cursor, m_position, through recursive-descent methods that each leave the
 * cursor just after what they consumed. Only string values are kept: nested dictionaries, arrays
 * and data blocks are checked for syntax and then dropped. Any syntax or decoding error gives an
 * empty table rather than part of one.
 */
#include "TavoStringsTableParser.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

namespace {

// The value of a hexadecimal digit, or -1.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

QHash<QString, QString> TavoStringsTableParser::parse(const QByteArray& bytes)
{
    std::optional<Table> table;
    if (looksLikeXML(bytes)) {
        table = parseXML(bytes);
    } else if (std::optional<QString> text = decode(bytes)) {
        // The parser object holds the text and the cursor for this one parse only.
        table = TavoStringsTableParser(std::move(*text)).parseDocument();
    }
    // Every failure path ends here as an empty table.
    return table.value_or(Table());
}

TavoStringsTableParser::TavoStringsTableParser(QString text)
    : m_text(std::move(text))
{
}

std::optional<QString> TavoStringsTableParser::decode(const QByteArray& bytes)
{
    QStringDecoder::Encoding encoding = QStringDecoder::Utf8;
    qsizetype skip = 0;
    // A UTF-8 byte order mark is skipped and a UTF-16 one picks the byte order; without a mark the
    // text is taken as UTF-8.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        skip = 3;
    } else if (bytes.startsWith("\xFF\xFE")) {
        encoding = QStringDecoder::Utf16LE;
        skip = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        encoding = QStringDecoder::Utf16BE;
        skip = 2;
    }
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes).sliced(skip));
    // Invalid input, such as a lone 0xFF byte in UTF-8, fails the whole decode.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool TavoStringsTableParser::looksLikeXML(const QByteArray& bytes)
{
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    // White space after the mark is ignored, so "  <plist>" still counts as XML.
    view = view.trimmed();
    return view.startsWith("<?xml") || view.startsWith("<!DOCTYPE") || view.startsWith("<plist")
        || view.startsWith("<dict");
}

// document := entries EOF | "{" entries "}" EOF
std::optional<TavoStringsTableParser::Table> TavoStringsTableParser::parseDocument()
{
    Table table;
    if (!skipWhitespaceAndComments())
        return std::nullopt;
    // The braced form must be followed by nothing but white space and comments.
    if (peek() == QLatin1Char('{')) {
        ++m_position;
        if (!parseDictionary(&table) || !skipWhitespaceAndComments() || !atEnd())
            return std::nullopt;
        return table;
    }
    // A null terminator means the entries run to the end of the text.
    if (!parseEntries(&table, QChar()))
        return std::nullopt;
    return table;
}

// entries := ( key ( "=" value )? ";" )*
bool TavoStringsTableParser::parseEntries(Table* table, QChar terminator)
{
    while (true) {
        if (!skipWhitespaceAndComments())
            return false;
        // Only the top level may stop at the end of the text, so an unclosed "{" fails.
        if (atEnd())
            return terminator.isNull();
        if (!terminator.isNull() && peek() == terminator) {
            ++m_position;
            return true;
        }
        const std::optional<QString> key = parseString();
        if (!key || !skipWhitespaceAndComments())
            return false;
        std::optional<QString> value = key; // "key"; maps the key to itself
        if (peek() == QLatin1Char('=')) {
            ++m_position;
            if (!skipWhitespaceAndComments() || !parseValue(&value) || !skipWhitespaceAndComments())
                return false;
        }
        if (peek() != QLatin1Char(';'))
            return false;
        ++m_position;
        // parseValue leaves value empty for a nested dictionary, array or data block, so such an
        // entry is parsed but not stored: "a" = ("x"); adds nothing. A repeated key keeps its last
        // value.
        if (value)
            table->insert(*key, *value);
    }
}

bool TavoStringsTableParser::parseValue(std::optional<QString>* string)
{
    // The value is reset first, so that only a plain string leaves a value behind.
    string->reset();
    const QChar c = peek();
    if (c == QLatin1Char('{') || c == QLatin1Char('(') || c == QLatin1Char('<')) {
        // Each nested bracket raises m_depth; going past maximumDepth fails the parse instead of
        // recursing any deeper.
        if (++m_depth > maximumDepth)
            return false;
        ++m_position;
        // Entries of a nested dictionary go into this throwaway table.
        Table ignored;
        const bool parsed = c == QLatin1Char('{') ? parseDictionary(&ignored)
                          : c == QLatin1Char('(') ? parseArray()
                                                  : parseData();
        --m_depth;
        return parsed;
    }
    *string = parseString();
    return string->has_value();
}

bool TavoStringsTableParser::parseDictionary(Table* table)
{
    return parseEntries(table, QLatin1Char('}'));
}

// array := "(" ( value ( "," value )* ","? )? ")"
bool TavoStringsTableParser::parseArray()
{
    std::optional<QString> ignored;
    if (!skipWhitespaceAndComments())
        return false;
    // At the end of the text peek() is null, which is neither ")" nor a valid value, so the loop
    // cannot run past the end. A trailing comma, as in "(a, b,)", is accepted.
    while (peek() != QLatin1Char(')')) {
        if (!parseValue(&ignored) || !skipWhitespaceAndComments())
            return false;
        if (peek() == QLatin1Char(',')) {
            ++m_position;
            if (!skipWhitespaceAndComments())
                return false;
        } else if (peek() != QLatin1Char(')')) {
            return false;
        }
    }
    ++m_position;
    return true;
}

// data := "<" hexadecimal digit pairs and white space ">"
bool TavoStringsTableParser::parseData()
{
    int digits = 0;
    for (; !atEnd(); ++m_position) {
        const QChar c = peek();
        if (c == QLatin1Char('>')) {
            ++m_position;
            // The digits must pair into bytes: "<0fA1>" passes, "<abc>" fails.
            return digits % 2 == 0;
        }
        if (c.isSpace())
            continue;
        if (hexValue(c) < 0)
            return false;
        ++digits;
    }
    // A block with no closing ">" fails.
    return false;
}

std::optional<QString> TavoStringsTableParser::parseString()
{
    const QChar c = peek();
    // Either quote may open a string; the same quote must close it, and the other quote stands for
    // itself inside.
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
        ++m_position;
        return parseQuotedString(c);
    }
    if (!isUnquotedCharacter(c))
        return std::nullopt;
    return parseUnquotedString();
}

std::optional<QString> TavoStringsTableParser::parseQuotedString(QChar quote)
{
    QString result;
    while (!atEnd()) {
        const QChar c = m_text.at(m_position++);
        if (c == quote)
            return result;
        if (c != QLatin1Char('\\')) {
            result.append(c);
            continue;
        }
        if (!parseEscape(&result))
            return std::nullopt;
    }
    return std::nullopt; // no closing quote
}

bool TavoStringsTableParser::parseEscape(QString* out)
{
    if (atEnd())
        return false;
    const QChar c = m_text.at(m_position++);
    switch (c.unicode()) {
    case u'a': out->append(QChar(0x07)); return true;
    case u'b': out->append(QChar(0x08)); return true;
    case u'f': out->append(QChar(0x0c)); return true;
    case u'n': out->append(QChar(0x0a)); return true;
    case u'r': out->append(QChar(0x0d)); return true;
    case u't': out->append(QChar(0x09)); return true;
    case u'v': out->append(QChar(0x0b)); return true;
    case u'U': {
        char16_t code = 0;
        int digits = 0;
        // Up to four hexadecimal digits follow "\U": "\U00e9" gives é and "\U41" gives A. Any
        // further digits stay as plain text.
        for (; digits < 4 && hexValue(peek()) >= 0; ++digits)
            code = static_cast<char16_t>(code * 16 + hexValue(m_text.at(m_position++)));
        // A "\U" with no digit at all is an error.
        if (digits == 0)
            return false;
        out->append(QChar(code));
        return true;
    }
    default:
        break;
    }
    if (c >= QLatin1Char('0') && c <= QLatin1Char('7')) {
        // One to three octal digits are read: "\101" gives A and "\7" gives the bell character.
        char16_t code = c.unicode() - u'0';
        for (int digits = 1; digits < 3 && peek() >= QLatin1Char('0') && peek() <= QLatin1Char('7'); ++digits)
            code = static_cast<char16_t>(code * 8 + (m_text.at(m_position++).unicode() - u'0'));
        out->append(QChar(code));
        return true;
    }
    out->append(c); // \" \' \\ and any other character stand for themselves
    return true;
}

QString TavoStringsTableParser::parseUnquotedString()
{
    const qsizetype start = m_position;
    while (!atEnd() && isUnquotedCharacter(peek()))
        ++m_position;
    return m_text.mid(start, m_position - start);
}

bool TavoStringsTableParser::isUnquotedCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
        return true;
    // peek() returns a null character at the end of the text, and that must never count as part of
    // a string.
    return u != 0 && QStringView(u"_$+/:.-").contains(c);
}

// Skips white space, "// line" and "/* block */" comments. False for a block
// comment that never ends.
bool TavoStringsTableParser::skipWhitespaceAndComments()
{
    while (!atEnd()) {
        const QChar c = peek();
        if (c.isSpace()) {
            ++m_position;
        } else if (c == QLatin1Char('/') && peek(1) == QLatin1Char('/')) {
            // The newline itself is left for the white-space branch.
            while (!atEnd() && peek() != QLatin1Char('\n'))
                ++m_position;
        } else if (c == QLatin1Char('/') && peek(1) == QLatin1Char('*')) {
            const qsizetype end = m_text.indexOf(QLatin1String("*/"), m_position + 2);
            if (end < 0)
                return false;
            m_position = end + 2;
        } else {
            break;
        }
    }
    return true;
}

QChar TavoStringsTableParser::peek(qsizetype ahead) const
{
    const qsizetype index = m_position + ahead;
    // Past the end this gives a null character, which no grammar rule accepts.
    return index < m_text.size() ? m_text.at(index) : QChar();
}

std::optional<TavoStringsTableParser::Table> TavoStringsTableParser::parseXML(const QByteArray& bytes)
{
    QXmlStreamReader xml(bytes);
    // An empty document, or one with no start element, gives no table.
    if (!xml.readNextStartElement())
        return std::nullopt;
    // <plist> holds one value; a bare <dict> is accepted as well.
    if (xml.name() == QLatin1String("plist") && !xml.readNextStartElement())
        return std::nullopt;
    if (xml.name() != QLatin1String("dict"))
        return std::nullopt;
    Table table;
    if (!parseXMLDictionary(xml, &table))
        return std::nullopt;
    // The rest must be well-formed and hold no second value.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement)
            return std::nullopt;
    }
    if (xml.hasError())
        return std::nullopt;
    return table;
}

// At <dict>: pairs of <key> and a value element up to </dict>.
bool TavoStringsTableParser::parseXMLDictionary(QXmlStreamReader& xml, Table* table)
{
    while (xml.readNextStartElement()) {
        // Anything other than <key> where a key is due fails the dictionary.
        if (xml.name() != QLatin1String("key"))
            return false;
        const QString key = xml.readElementText();
        // A key with no value element after it fails as well.
        if (xml.hasError() || !xml.readNextStartElement())
            return false;
        if (xml.name() == QLatin1String("string")) {
            const QString value = xml.readElementText();
            if (xml.hasError())
                return false;
            table->insert(key, value);
        } else {
            // Non-string values, such as <integer> or a nested <dict>, are skipped whole, so their
            // keys are dropped.
            xml.skipCurrentElement();
        }
    }
    // readNextStartElement returns false at </dict>, which ends the loop; an XML error also ends
    // it, and that error fails the dictionary here.
    return !xml.hasError();
}
