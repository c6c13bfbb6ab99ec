// Reads arbitrary bytes; whatever value comes out is written, encoded as
// UTF-8 (as a click report is sent) and read again: it must give the same
// value, and writing that gives the same text.

#include "json/CJSONDeserializer.h"
#include "json/CJSONSerializer.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), qsizetype(size));
    const std::optional<JSONValue> value = CJSONDeserializer().deserialize(data);
    if (!value)
        return 0;
    const QString text = CJSONSerializer().serializeObject(*value);
    const std::optional<JSONValue> again = CJSONDeserializer().deserialize(text.toUtf8());
    if (!again || !(*again == *value) || CJSONSerializer().serializeObject(*again) != text)
        std::abort();
    return 0;
}
