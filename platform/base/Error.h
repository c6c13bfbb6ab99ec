#pragma once

#include <QString>

#include <optional>
#include <utility>

// An error as the system reports it: the domain of the component that failed
// (for example "CJSONScannerErrorDomain"), an integer code within that domain
// and, where the component gives one, a message for people. Failing
// operations hand one back through an optional out argument.
//
// In the small base target (tavo_base) that json/ links as well, so that
// libraries below the rest of the platform layer can report errors.
class Error {
public:
    Error() = default;
    Error(QString domain, int code, std::optional<QString> message = std::nullopt)
        : m_domain(std::move(domain))
        , m_code(code)
        , m_message(std::move(message))
    {
    }

    const QString& domain() const { return m_domain; }
    int code() const { return m_code; }
    // The message the component attached, if any.
    const std::optional<QString>& message() const { return m_message; }

    // The message, or for an error without one a generic sentence naming the
    // domain and code.
    QString localizedDescription() const
    {
        if (m_message)
            return *m_message;
        return QStringLiteral("The operation couldn't be completed. (%1 error %2.)").arg(m_domain).arg(m_code);
    }

    bool operator==(const Error&) const = default;

private:
    QString m_domain;
    int m_code = 0;
    std::optional<QString> m_message;
};
