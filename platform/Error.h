#pragma once

#include <QString>

#include <optional>
#include <utility>

// A failure reported as a value: a domain naming the kind of failure, a code
// within that domain and, where one exists, a message for people.
class Error {
public:
    Error(QString domain, int code, std::optional<QString> message = std::nullopt)
        : m_domain(std::move(domain))
        , m_code(code)
        , m_message(std::move(message))
    {
    }

    const QString& domain() const { return m_domain; }
    int code() const { return m_code; }
    const std::optional<QString>& message() const { return m_message; }

    friend bool operator==(const Error&, const Error&) = default;

private:
    QString m_domain;
    int m_code;
    std::optional<QString> m_message;
};
