#pragma once

#include <QByteArray>
#include <QStringList>

// The reply of a suggestion service: a JSON object whose "data" holds the
// suggestions as an array of strings, in display order.
//
// Lenient and bounded, as the reply comes from a server that may be
// hostile: elements that are not strings are skipped,
// and at most maximumSuggestionCount suggestions are kept. A body that is
// not such an object, or holds none, gives an empty list. The texts are
// kept as they are (they are shown as plain text).
class TavoSuggestionReply {
public:
    static constexpr qsizetype maximumSuggestionCount = 100;

    static QStringList suggestionsFromData(const QByteArray& data);
};
