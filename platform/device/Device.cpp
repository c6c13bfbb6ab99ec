/*
 * Reads the operating system's name, release and hardware name once from uname into a process-wide
 * singleton, and hands out an installation identifier under a chosen rule. The kept identifier is
 * read from, or made and written to, a file under the documents directory. It is cached together
 * with the path it came from, under a mutex, so a changed documents directory leads to a fresh
 * read there.
 */
#include "Device.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <sys/utsname.h>

namespace {

constexpr int identifierBytes = 20;

bool isWellFormedIdentifier(const QString& text)
{
    // Exactly 40 lowercase hexadecimal digits, the form newIdentifier() writes; anything else
    // counts as damaged.
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{40}$"));
    return pattern.match(text).hasMatch();
}

QString newIdentifier()
{
    // 20 random bytes from the system generator become 40 hex digits through toHex, e.g. a byte
    // 0xa3 gives "a3".
    QByteArray bytes(identifierBytes, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(bytes.toHex());
}

bool hasControlCharacters(const QString& text)
{
    // Only C0 controls and DEL count; characters beyond ASCII pass.
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

} // namespace

Device& Device::current()
{
    static Device* const device = new Device; // lives as long as the process
    return *device;
}

Device::Device()
{
    struct utsname names {};
    // If uname fails, the three fields stay empty.
    if (::uname(&names) == 0) {
        m_systemName = QString::fromLatin1(names.sysname);
        m_machine = QString::fromLatin1(names.machine);
        static const QRegularExpression leadingVersion(QStringLiteral("^[0-9]+(\\.[0-9]+)*"));
        const QString release = QString::fromLatin1(names.release);
        const QRegularExpressionMatch match = leadingVersion.match(release);
        // E.g. "5.15.0-91-generic" keeps "5.15.0"; a release that does not start with a digit is
        // kept whole.
        m_systemVersion = match.hasMatch() ? match.captured() : release;
    }
}

QString Device::model() const
{
    return QStringLiteral("Desktop");
}

QString Device::systemName() const
{
    return m_systemName;
}

QString Device::systemVersion() const
{
    return m_systemVersion;
}

QString Device::machine() const
{
    return m_machine;
}

std::optional<QString> Device::uniqueIdentifier(const IdentifierRule& rule) const
{
    switch (rule.kind) {
    case IdentifierRule::Kind::Kept:
        return keptIdentifier();
    case IdentifierRule::Kind::Fixed: {
        const QString value = rule.value.trimmed();
        // A header value cannot hold line breaks; such a value gives none.
        if (value.isEmpty() || hasControlCharacters(value))
            return std::nullopt;
        return value;
    }
    case IdentifierRule::Kind::None:
        break;
    }
    return std::nullopt;
}

std::optional<QString> Device::keptIdentifier() const
{
    const QString path = QDir(Paths::documentsDirectory()).filePath(QStringLiteral("Preferences/device-identifier"));
    std::lock_guard lock(m_mutex);
    if (m_identifierPath != path) {
        m_identifier = storedIdentifier(path);
        m_identifierPath = path;
    }
    return m_identifier;
}

QString Device::storedIdentifier(const QString& path) const
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        // Only the first 256 bytes are read, and trimming removes the newline that
        // storedIdentifier writes after the digits.
        const QString text = QString::fromLatin1(existing.read(256)).trimmed();
        if (isWellFormedIdentifier(text))
            return text;
    }
    // Missing or damaged: make a new one. When it cannot be written it still
    // serves this process.
    const QString identifier = newIdentifier();
    QDir().mkpath(QFileInfo(path).absolutePath());
    AtomicFile::write(path, identifier.toLatin1() + '\n');
    return identifier;
}
