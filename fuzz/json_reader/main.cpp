// Reads arbitrary bytes with both entry points of the JSON reader. Besides
// crashes, hangs and leaks it checks that the entry points agree, and that
// valid UTF-8 text re-encoded as UTF-16 or UTF-32 (in either byte order)
// reads exactly as the UTF-8 does whenever the encoding can be detected.

#include "json/CJSONDeserializer.h"

#include "platform/base/Error.h"

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

struct Outcome {
    std::optional<JSONValue> value;
    Error error;

    bool operator==(const Outcome& other) const { return value == other.value && error == other.error; }
};

Outcome read(const QByteArray& data)
{
    Outcome outcome;
    outcome.value = CJSONDeserializer().deserialize(data, &outcome.error);
    return outcome;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Wide forms are detected by the zero bytes that two leading characters in
// U+0001..U+00FF make; the UTF-8 form itself must have no zero byte there.
bool encodingIsDetectable(const QByteArray& utf8, const QString& text)
{
    if (text.size() < 2 || text[0].unicode() == 0 || text[0].unicode() > 0xFF || text[1].unicode() == 0
        || text[1].unicode() > 0xFF)
        return false;
    for (qsizetype i = 0; i < 4 && i < utf8.size(); ++i) {
        if (utf8[i] == 0)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), qsizetype(size));
    const Outcome outcome = read(data);
    check(!(outcome.value && !outcome.error.domain().isEmpty()));

    Error dictionaryError;
    const std::optional<JSONValue> dictionary = CJSONDeserializer().deserializeAsDictionary(data, &dictionaryError);
    check(dictionary.has_value() != !dictionaryError.domain().isEmpty());
    if (dictionary) {
        check(dictionary->isObject());
        check(dictionary == outcome.value);
    }

    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder(data);
    if (decoder.hasError() || !encodingIsDetectable(data, text))
        return 0;
    for (const auto encoding : { QStringConverter::Utf16LE, QStringConverter::Utf16BE, QStringConverter::Utf32LE,
             QStringConverter::Utf32BE }) {
        const QByteArray wide = QStringEncoder(encoding)(text);
        check(read(wide) == outcome);
    }
    return 0;
}
