#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <utility>

// An exception raised by the system's own code, in the few places where its
// behaviour is to raise one (the JSON writer, for objects it cannot write).
// It carries a name saying what kind of failure it is and a reason for
// people.
//
// In the small base target (tavo_base) that json/ links as well, so that
// libraries below the rest of the platform layer can raise it.
class Exception : public std::exception {
public:
    // The name of the one kind the system raises.
    static inline const QString genericName = QStringLiteral("GenericException");

    Exception(QString name, QString reason)
        : m_name(std::move(name))
        , m_reason(std::move(reason))
        , m_what((m_name + QStringLiteral(": ") + m_reason).toUtf8())
    {
    }

    const QString& name() const { return m_name; }
    const QString& reason() const { return m_reason; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_name;
    QString m_reason;
    QByteArray m_what;
};
