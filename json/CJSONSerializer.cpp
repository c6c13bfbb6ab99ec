/*
 * Turns JSON values, raw bytes and Qt variant trees into compact JSON text. Each public operation
 * makes its own JSONWriter, feeds it and takes the finished text, so nothing is kept between
 * calls. JSONValue input goes straight to the writer. Qt values go through VariantWriter, which
 * switches on the variant's type id, recurses into lists and maps, and decodes byte arrays as
 * UTF-8. Typed operations check the value's kind first and raise with a description of the
 * offending value; a variant of an unsupported type raises from the type switch.
 */
#include "CJSONSerializer.h"

#include "JSONWriter.h"
#include "Utf8.h"

#include "platform/base/Exception.h"

#include <QMetaType>
#include <QStringList>

#include <cmath>

namespace {

[[noreturn]] void raiseUnsupportedType(const QVariant& object)
{
    // An invalid variant has no type name, so the message says "invalid" instead.
    const char* name = object.typeName();
    throw Exception(Exception::genericName,
        QStringLiteral("Cannot serialize data of type '%1'").arg(name ? QString::fromLatin1(name) : QStringLiteral("invalid")));
}

[[noreturn]] void raiseUnwritable(const QString& description)
{
    throw Exception(Exception::genericName, QStringLiteral("Could not serialize object '%1'").arg(description));
}

// Raw data described the platform's way: hexadecimal bytes in groups of
// four, in angle brackets.
QString describe(const QByteArray& data)
{
    QString text = QStringLiteral("<");
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (i > 0 && i % 4 == 0)
            text += QLatin1Char(' ');
        // Each byte becomes two lowercase hex digits, with a space before every fourth. For
        // example, the bytes 0a ff 00 01 02 give "<0aff0001 02>".
        text += QString::number(static_cast<unsigned char>(data[i]), 16).rightJustified(2, QLatin1Char('0'));
    }
    return text + QLatin1Char('>');
}

QString describe(const JSONValue& value)
{
    // A value of the wrong kind is described by its own JSON text, made by a fresh serializer.
    return CJSONSerializer().serializeObject(value);
}

class VariantWriter {
public:
    explicit VariantWriter(JSONWriter& writer)
        : m_writer(writer)
    {
    }

    // Nesting is the caller's own (Qt containers); it recurses as deep as
    // they were built.
    void write(const QVariant& object)
    {
        // Cases return as soon as they have written, and the default case raises, so every path
        // either writes one complete value or throws.
        switch (object.typeId()) {
        case QMetaType::Nullptr:
            m_writer.writeAscii("null");
            return;
        case QMetaType::Bool:
            m_writer.writeAscii(object.toBool() ? "true" : "false");
            return;
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            // Char-sized values are passed on as numbers so that writeCharSized can choose between
            // a boolean and an integer.
            writeCharSized(object.toLongLong());
            return;
        case QMetaType::Short:
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::LongLong:
            m_writer.writeInteger(object.toLongLong());
            return;
        case QMetaType::UShort:
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            // Unsigned types are kept apart from signed ones so that a ULongLong above the signed
            // maximum keeps its value.
            m_writer.writeInteger(object.toULongLong());
            return;
        case QMetaType::Float:
        case QMetaType::Double:
            m_writer.writeNumber(object.toDouble());
            return;
        case QMetaType::QString:
            m_writer.writeString(object.toString());
            return;
        case QMetaType::QByteArray:
            writeData(object.toByteArray());
            return;
        // toList turns each string of the list into a string variant, so the list is written as an
        // array of strings.
        case QMetaType::QStringList:
            writeList(object.toList());
            return;
        case QMetaType::QVariantList:
            writeList(object.toList());
            return;
        case QMetaType::QVariantMap:
            writeMap(object.toMap());
            return;
        case QMetaType::QVariantHash:
            // The same writeMap template serves both map kinds. A QVariantMap iterates in key
            // order, and a QVariantHash in an unspecified order.
            writeMap(object.toHash());
            return;
        default:
            // JSONValue is a registered custom type whose id is not a compile-time constant, so it
            // is matched here by its meta type.
            if (object.metaType() == QMetaType::fromType<JSONValue>()) {
                m_writer.writeValue(object.value<JSONValue>());
                return;
            }
            raiseUnsupportedType(object);
        }
    }

    void writeData(const QByteArray& data)
    {
        // When the bytes are not valid UTF-8, decode returns no text, and the error names the data
        // in hex.
        const std::optional<QString> text = Utf8::decode(data.constData(), size_t(data.size()));
        if (!text)
            raiseUnwritable(describe(data));
        m_writer.writeString(*text);
    }

    void writeList(const QVariantList& list)
    {
        m_writer.writeCharacter('[');
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i > 0)
                m_writer.writeCharacter(',');
            write(list[i]);
        }
        m_writer.writeCharacter(']');
    }

    template <typename Map>
    void writeMap(const Map& map)
    {
        m_writer.writeCharacter('{');
        bool first = true;
        // The flag puts a comma before every pair but the first, so an empty map gives "{}".
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!first)
                m_writer.writeCharacter(',');
            first = false;
            m_writer.writeString(it.key());
            m_writer.writeCharacter(':');
            write(it.value());
        }
        m_writer.writeCharacter('}');
    }

private:
    // The platform stores booleans as char-sized numbers, so those with the
    // value 0 or 1 are written as booleans; other values stay numbers.
    void writeCharSized(long long value)
    {
        // Only 0 and 1 become booleans. For example, a quint8 holding 1 is written as true, and
        // one holding 2 is written as 2.
        if (value == 0 || value == 1)
            m_writer.writeAscii(value ? "true" : "false");
        else
            m_writer.writeInteger(value);
    }

    JSONWriter& m_writer;
};

} // namespace

QString CJSONSerializer::serializeObject(const JSONValue& object) const
{
    JSONWriter writer;
    writer.writeValue(object);
    return writer.take();
}

QString CJSONSerializer::serializeObject(const QByteArray& data) const
{
    JSONWriter writer;
    VariantWriter(writer).writeData(data);
    return writer.take();
}

QString CJSONSerializer::serializeObject(const QVariant& object) const
{
    JSONWriter writer;
    VariantWriter(writer).write(object);
    return writer.take();
}

QString CJSONSerializer::serializeNull() const
{
    return QStringLiteral("null");
}

QString CJSONSerializer::serializeNumber(const JSONValue& number) const
{
    // Booleans are accepted as well as numbers, and any other kind raises before anything is
    // written.
    if (!number.isNumber() && !number.isBool())
        raiseUnwritable(describe(number));
    return serializeObject(number);
}

QString CJSONSerializer::serializeString(QStringView text) const
{
    JSONWriter writer;
    // The text is quoted and escaped by the writer's string rules, without going through a
    // JSONValue.
    writer.writeString(text);
    return writer.take();
}

QString CJSONSerializer::serializeArray(const JSONValue& array) const
{
    if (!array.isArray())
        raiseUnwritable(describe(array));
    return serializeObject(array);
}

QString CJSONSerializer::serializeArray(const QVariantList& array) const
{
    JSONWriter writer;
    VariantWriter(writer).writeList(array);
    return writer.take();
}

QString CJSONSerializer::serializeDictionary(const JSONValue& dictionary) const
{
    if (!dictionary.isObject())
        raiseUnwritable(describe(dictionary));
    return serializeObject(dictionary);
}

QString CJSONSerializer::serializeDictionary(const QVariantMap& dictionary) const
{
    JSONWriter writer;
    VariantWriter(writer).writeMap(dictionary);
    return writer.take();
}

QString CJSONSerializer::serializeDictionary(const QVariantHash& dictionary) const
{
    JSONWriter writer;
    VariantWriter(writer).writeMap(dictionary);
    return writer.take();
}
