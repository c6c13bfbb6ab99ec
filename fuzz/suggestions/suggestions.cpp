// Fuzzes the reader of suggestion replies with arbitrary bytes: it must
// never crash, leak or hang, and must give back at most the bounded number
// of suggestions.

#include "tavo/landing/TavoSuggestionReply.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList suggestions = TavoSuggestionReply::suggestionsFromData(bytes);
    qsizetype total = 0;
    for (const QString& suggestion : suggestions)
        total += suggestion.size();
    return suggestions.size() > TavoSuggestionReply::maximumSuggestionCount || total < 0 ? 1 : 0;
}
