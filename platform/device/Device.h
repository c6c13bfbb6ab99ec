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

    // How the identifier of this installation comes about; whoever reports
    // it chooses.
    struct IdentifierRule {
        enum class Kind {
            Kept,  // made once and kept (the default)
            Fixed, // a value given from above
            None,  // no identifier at all
        };
        Kind kind = Kind::Kept;
        QString value; // the identifier of a Fixed rule

        static IdentifierRule kept() { return {}; }
        static IdentifierRule fixed(const QString& value) { return {Kind::Fixed, value}; }
        static IdentifierRule none() { return {Kind::None, {}}; }
    };

    // The identifier of this installation under rule. Kept: 40 random
    // hexadecimal digits made once and kept in "Preferences/device-identifier"
    // under the documents directory. Fixed: the value without surrounding
    // white space, or nothing when that is empty or holds a control character
    // (it could not travel in a header). None: nothing. No hardware serial
    // is used.
    std::optional<QString> uniqueIdentifier(const IdentifierRule& rule) const;

private:
    Device();
    std::optional<QString> keptIdentifier() const;
    QString storedIdentifier(const QString& path) const;

    QString m_systemName;
    QString m_systemVersion;
    QString m_machine;
    mutable std::mutex m_mutex;
    mutable QString m_identifierPath; // the file m_identifier was read from
    mutable QString m_identifier;
};
