#pragma once

#include <QString>

#include <mutex>
#include <optional>

// Facts about the machine the application runs on, as the ad component
// reports them.
class Device {
public:
    static Device& current();

    // "Desktop": the kind of device.
    QString model() const;
    // The operating system's name from uname, e.g. "Linux".
    QString systemName() const;
    // The leading dotted numbers of the operating system's release from
    // uname, e.g. "6.1.0" for "6.1.0-18-amd64".
    QString systemVersion() const;
    // The hardware name from uname, e.g. "x86_64".
    QString machine() const;

    // The identifier of this installation: 40 random hexadecimal digits made
    // once and kept in "Preferences/device-identifier" under the documents
    // directory. The environment variable TAVO_DEVICE_ID replaces it; set but
    // empty, the device gives no identifier. No hardware serial is used.
    std::optional<QString> uniqueIdentifier() const;

private:
    Device();
    QString storedIdentifier(const QString& path) const;

    QString m_systemName;
    QString m_systemVersion;
    QString m_machine;
    mutable std::mutex m_mutex;
    mutable QString m_identifierPath; // the file m_identifier was read from
    mutable QString m_identifier;
};
