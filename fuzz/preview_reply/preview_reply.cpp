// A reply file read as tavo-preview reads it: whatever object comes out is
// checked, its picture URLs listed and the copy to serve made; the copy must
// be an object that the reader reads back, with the preview's own click URL.

#include "PreviewReply.h"

#include "json/CJSONDeserializer.h"
#include "json/CJSONSerializer.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), qsizetype(size));
    const std::optional<JSONValue> reply = CJSONDeserializer::deserializer().deserializeAsDictionary(data);
    if (!reply)
        return 0;
    PreviewReply::problem(*reply);
    PreviewReply::pictureURLs(*reply, QStringLiteral("http://127.0.0.1:1"));
    const JSONValue served = PreviewReply::prepared(*reply, QStringLiteral("http://127.0.0.1:1"),
                                                    QStringLiteral("http://127.0.0.1:2"));
    const QString text = CJSONSerializer::serializer().serializeObject(served);
    const std::optional<JSONValue> again = CJSONDeserializer::deserializer().deserializeAsDictionary(text.toUtf8());
    if (!again || again->value(u"jsonp_url") != JSONValue(QStringLiteral("http://127.0.0.1:1/click")))
        std::abort();
    return 0;
}
