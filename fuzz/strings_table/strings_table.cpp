// Fuzzes the strings-table reader with arbitrary bytes: it must never crash,
// leak or hang, and must give back a table of strings or an empty one.

#include "tavo/service/TavoStringsTableParser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QHash<QString, QString> table = TavoStringsTableParser::parse(bytes);
    qsizetype total = 0;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        total += it.key().size() + it.value().size();
    return total < 0 ? 1 : 0;
}
