// What the canvas page hands to the component and what the component hands
// back to it: the query of a "tavo:" link, and script string literals. The
// first byte picks the check, the rest is UTF-8 text.
//  0: any query parses; every key is non-empty and there are no more entries
//     than pieces.
//  1: pairs of ASCII text (one per line, key and value split at the first
//     tab) percent-escaped and joined come back exactly (the last of a key
//     wins).
//  2: a script string literal holds no character that could end it or the
//     script around it, and its escapes undo to the text.
#include "tavo/landing/TavoQueryString.h"
#include "tavo/landing/TavoScriptString.h"

#include <QCoreApplication>
#include <QUrl>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool promise)
{
    if (!promise)
        std::abort();
}

void anyQuery(const QString& text)
{
    const QHash<QString, QString> dictionary = TavoQueryString::dictionaryWithQueryString(text);
    check(dictionary.size() <= text.count(QLatin1Char('&')) + 1);
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
        check(!it.key().isEmpty());
}

void escapedPairs(const QString& text)
{
    QHash<QString, QString> expected;
    QStringList pieces;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        const QString key = line.left(tab < 0 ? line.size() : tab);
        const QString value = tab < 0 ? QString() : line.mid(tab + 1);
        if (key.isEmpty())
            continue;
        expected.insert(key, value);
        pieces.append(QString::fromLatin1(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value)));
    }
    check(TavoQueryString::dictionaryWithQueryString(pieces.join(QLatin1Char('&'))) == expected);
}

// The literal's text read back: its escapes undone.
QString unescaped(const QString& literal)
{
    QString text;
    for (qsizetype i = 1; i + 1 < literal.size(); ++i) {
        if (literal[i] != QLatin1Char('\\')) {
            text.append(literal[i]);
        } else if (literal[i + 1] == QLatin1Char('u')) {
            text.append(QChar(literal.mid(i + 2, 4).toUShort(nullptr, 16)));
            i += 5;
        } else {
            text.append(literal[++i]);
        }
    }
    return text;
}

void scriptLiteral(const QString& text)
{
    const QString literal = TavoScriptString::literal(text);
    check(literal.size() >= 2 && literal.front() == QLatin1Char('"') && literal.back() == QLatin1Char('"'));
    for (qsizetype i = 1; i + 1 < literal.size(); ++i) {
        const char16_t u = literal[i].unicode();
        check(u >= 0x20 && u != 0x7f && u != 0x2028 && u != 0x2029 && u != '<' && u != '>' && u != '\'');
        check(!(u >= 0xd800 && u <= 0xdfff));
        if (u == '"')
            check(literal[i - 1] == QLatin1Char('\\'));
        if (u == '\\') // an escape: skip what it escapes
            ++i;
    }
    check(unescaped(literal) == text);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0:
        anyQuery(text);
        break;
    case 1: {
        QString ascii = text;
        for (QChar& c : ascii)
            c = QChar(c.unicode() & 0x7f);
        escapedPairs(ascii);
        break;
    }
    default:
        scriptLiteral(text);
        break;
    }
    return 0;
}
