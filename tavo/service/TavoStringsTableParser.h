#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

class QXmlStreamReader;

// Reads a strings table: a property list whose top level is a dictionary,
// in one of two forms.
//
// The strings-file form, one entry per line:
//     /* comment */  "Cancel" = "Abbrechen";   // comment
// Keys and values are quoted with " or ', or unquoted words of letters,
// digits and "_$+/:.-". Escapes: \n \t \r \a \b \f \v \\ \" \', \UXXXX (one to
// four hexadecimal digits), \NNN (one to three octal digits); any other
// escaped character stands for itself. "key"; alone maps key to itself. The
// whole may also be written as one braced dictionary { ... }, whose values
// may be nested dictionaries, arrays ( a, b ) or data <0fbd>. Text is UTF-8
// (a byte-order mark is skipped) or UTF-16 with a byte-order mark.
//
// The XML form: <plist><dict><key>Cancel</key><string>Abbrechen</string>
// ...</dict></plist>, with any value type.
//
// Only string values are kept; a later entry replaces an earlier one with the
// same key. Anything else (malformed text, another top level, nesting deeper
// than maximumDepth, undecodable bytes) gives an empty table.
class TavoStringsTableParser {
public:
    static constexpr int maximumDepth = 64;

    static QHash<QString, QString> parse(const QByteArray& bytes);

private:
    using Table = QHash<QString, QString>;

    explicit TavoStringsTableParser(QString text);

    static std::optional<QString> decode(const QByteArray& bytes);
    static bool looksLikeXML(const QByteArray& bytes);

    // The strings-file and braced forms.
    std::optional<Table> parseDocument();
    bool parseEntries(Table* table, QChar terminator); // until terminator, or the end when it is null
    bool parseValue(std::optional<QString>* string);   // a string, or another value (string stays empty)
    bool parseDictionary(Table* table);                // after "{"
    bool parseArray();                                 // after "("
    bool parseData();                                  // after "<"
    std::optional<QString> parseString();
    std::optional<QString> parseQuotedString(QChar quote);
    QString parseUnquotedString();
    bool parseEscape(QString* out);
    bool skipWhitespaceAndComments();
    bool atEnd() const { return m_position >= m_text.size(); }
    QChar peek(qsizetype ahead = 0) const;
    static bool isUnquotedCharacter(QChar c);

    // The XML form.
    static std::optional<Table> parseXML(const QByteArray& bytes);
    static bool parseXMLDictionary(QXmlStreamReader& xml, Table* table);

    QString m_text;
    qsizetype m_position = 0;
    int m_depth = 0;
};
