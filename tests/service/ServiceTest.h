#pragma once

#include "support/ManualClockFixture.h"
#include "support/TemporaryDocuments.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <map>
#include <optional>

class TestPositionSource;

// Each test gets a manual clock, a fresh documents directory with the
// single instances of the ad component pointed at it, a test position
// source behind the location manager, and the environment variables of the
// configuration restored afterwards.
class ServiceTest : public ManualClockTest {
protected:
    ServiceTest();
    ~ServiceTest() override;

    // Sets (or, with nothing, unsets) an environment variable for this test.
    void setEnvironment(const char* name, const std::optional<QByteArray>& value);
    // "AppleLanguages" and "AppleLocale" of the user defaults, then the
    // localizer reset so that it reads them.
    void setLanguages(const QVariant& languages, const std::optional<QString>& locale = QStringLiteral("en_US"));
    // Sets the modification time of a file to the manual clock's now minus age.
    void setFileAge(const QString& path, double ageSeconds) const;
    static void writeFile(const QString& path, const QByteArray& content);
    static std::optional<QByteArray> readFile(const QString& path);

    QString documentsPath() const { return m_documents.path(); }

    TestPositionSource* positionSource = nullptr; // owned by the location manager

private:
    void resetSingletons();

    TemporaryDocuments m_documents;
    std::map<QByteArray, std::optional<QByteArray>> m_savedEnvironment;
};
