#pragma once

#include <QHash>
#include <QString>

#include <optional>

// The parameters of a "tavo:" link's query, the way the canvas page writes
// them: "key=value" pieces joined by "&".
class TavoQueryString {
public:
    // The pieces of query as a dictionary. A piece without "=", or one that
    // begins with "=", is skipped; the key is the text before the first
    // "=", the value the rest (possibly empty). Percent escapes in both are
    // replaced by the ASCII characters they stand for ("+" stays a plus).
    // A piece whose escapes do not decode to ASCII (an escaped byte above
    // 0x7F, a "%" without two hex digits after it) is skipped. A later
    // piece with the same key replaces an earlier one. Any text is accepted;
    // the worst outcome is an empty dictionary.
    static QHash<QString, QString> dictionaryWithQueryString(const QString& query);

    // text with its percent escapes replaced, decoded as ASCII; nothing when
    // an escape is malformed or stands for a byte outside ASCII. Characters
    // that are not escaped stay as they are.
    static std::optional<QString> replacingPercentEscapes(const QString& text);
};
