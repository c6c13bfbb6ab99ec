// tavo-json: reads a file (or standard input with "-") with the project's
// JSON reader and prints one line: the value as the project's serializer
// writes it, "nothing" when the text names no value, or
// "error <domain> <code> <message>" (exit status 1).

#include "json/CJSONDeserializer.h"
#include "json/CJSONSerializer.h"

#include "platform/base/Error.h"

#include <QByteArray>
#include <QFile>

#include <cstdio>
#include <cstring>

namespace {

int usage()
{
    std::fputs("usage: tavo-json [--dictionary] FILE|-\n"
               "Reads FILE (or standard input) as JSON and prints the value, \"nothing\",\n"
               "or \"error <domain> <code> <message>\". --dictionary reads it as a\n"
               "dictionary that starts at the first byte, as ad replies are read.\n",
        stderr);
    return 2;
}

// Writes the line's UTF-8 bytes with fwrite, so the text is passed through unchanged, and then
// ends it with a newline.
void printLine(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

} // namespace

int main(int argc, char** argv)
{
    bool asDictionary = false;
    const char* path = nullptr;
    // Each argument may be used once. A second --dictionary, a second path, or any other word that
    // starts with '-' (except "-" alone) prints the usage text and exits with status 2; for
    // example, "tavo-json a b" gets the usage text.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dictionary") == 0 && !asDictionary)
            asDictionary = true;
        else if (!path && (std::strcmp(argv[i], "-") == 0 || argv[i][0] != '-'))
            path = argv[i];
        else
            return usage();
    }
    if (!path)
        return usage();

    QFile file;
    // A path of "-" wraps standard input in the QFile; any other path is converted from the local
    // 8-bit encoding and then opened. Failure to open exits with status 2, which keeps it apart
    // from the status 1 of a reader error.
    const bool opened = std::strcmp(path, "-") == 0 ? file.open(stdin, QIODevice::ReadOnly)
                                                    : (file.setFileName(QString::fromLocal8Bit(path)), file.open(QIODevice::ReadOnly));
    if (!opened) {
        std::fprintf(stderr, "tavo-json: cannot read %s: %s\n", path, qPrintable(file.errorString()));
        return 2;
    }
    const QByteArray data = file.readAll();

    const CJSONDeserializer deserializer = CJSONDeserializer::deserializer();
    Error error;
    const std::optional<JSONValue> value
        = asDictionary ? deserializer.deserializeAsDictionary(data, &error) : deserializer.deserialize(data, &error);
    if (value) {
        printLine(CJSONSerializer::serializer().serializeObject(*value));
        return 0;
    }
    // When no value comes back, an empty error domain means the text named nothing rather than
    // failing, so the tool prints "nothing" and exits with status 0.
    if (error.domain().isEmpty()) {
        printLine(QStringLiteral("nothing"));
        return 0;
    }
    printLine(QStringLiteral("error %1 %2 %3").arg(error.domain()).arg(error.code()).arg(error.localizedDescription()));
    return 1;
}
