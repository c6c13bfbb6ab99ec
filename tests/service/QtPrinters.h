/*
 * Lets GoogleTest show QString and QByteArray values as quoted text in failure messages; byte
 * arrays over 200 bytes are printed by size only.
 */
#pragma once

#include <QByteArray>
#include <QString>

#include <ostream>

// Readable Qt strings in GoogleTest failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    if (bytes.size() > 200)
        *out << bytes.size() << " bytes";
    else
        *out << '"' << bytes.toStdString() << '"';
}
