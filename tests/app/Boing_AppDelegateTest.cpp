/*
 * Checks that Boing_AppDelegate turns the BOING_* environment variables into platform settings:
 * documents folder, resource path, location source and contacts folder. When no variable names the
 * resources, it looks for them in folders beside the program. The fixture saves the global
 * settings when built and restores them in its destructor, so each test starts from the defaults.
 */
#include "Classes/Boing_AppDelegate.h"

#include "platform/contacts/AddressBook.h"
#include "platform/core/Bundle.h"
#include "platform/core/Paths.h"
#include "platform/device/LocationProvider.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Sets the program's variables for one test and puts everything back.
class PlatformConfigurationTest : public testing::Test {
protected:
    // Unsets all four variables, hands back the saved settings and clears the contacts override.
    ~PlatformConfigurationTest() override
    {
        for (const char* name : names)
            qunsetenv(name);
        Paths::setDocumentsDirectory(m_documents);
        Bundle::main().setResourcePath(m_resources);
        LocationProvider::setSystemSource(m_location);
        AddressBook::setSystemDirectory(QString());
    }

    // The four variables every test may set, also used to unset them.
    static constexpr const char* names[] = {"BOING_DOCUMENTS_DIR", "BOING_RESOURCES_DIR", "BOING_LOCATION_SOURCE",
                                             "BOING_CONTACTS_DIR"};

private:
    // Member initialisers run before each test body; the value returned here is what the
    // destructor hands back.
    QString m_documents = Paths::setDocumentsDirectory(QString());
    QString m_resources = Bundle::main().resourcePath();
    QString m_location = LocationProvider::systemSource();
};

TEST_F(PlatformConfigurationTest, TheProgramsVariablesReachThePlatform)
{
    QTemporaryDir documents;
    QTemporaryDir resources;
    // "/./sub/.." must come back normalised to the plain temporary path.
    qputenv("BOING_DOCUMENTS_DIR", (documents.path() + "/./sub/..").toUtf8());
    qputenv("BOING_RESOURCES_DIR", resources.path().toUtf8());
    qputenv("BOING_LOCATION_SOURCE", "none");
    qputenv("BOING_CONTACTS_DIR", "/tmp/cards");
    Boing_AppDelegate::configurePlatformFromEnvironment();
    EXPECT_EQ(AddressBook::systemDirectory(), "/tmp/cards");
    EXPECT_EQ(Paths::documentsDirectory(), documents.path());
    EXPECT_EQ(Bundle::main().resourcePath(), resources.path());
    EXPECT_EQ(LocationProvider::systemSource(), "none");
    // The source "none" yields a provider with location services off.
    EXPECT_FALSE(LocationProvider::createSystemProvider()->locationServicesEnabled());
}

TEST_F(PlatformConfigurationTest, EmptyVariablesLeaveTheDefaults)
{
    const QString defaultDocuments = Paths::documentsDirectory();
    const QString defaultResources = Bundle::main().resourcePath();
    // An empty value leaves documents and resources at their defaults. The location source becomes
    // empty, and contacts default to the Contacts folder inside documents.
    for (const char* name : names)
        qputenv(name, "");
    Boing_AppDelegate::configurePlatformFromEnvironment();
    EXPECT_EQ(Paths::documentsDirectory(), defaultDocuments);
    EXPECT_EQ(Bundle::main().resourcePath(), defaultResources);
    EXPECT_EQ(LocationProvider::systemSource(), "");
    EXPECT_EQ(AddressBook::systemDirectory(), QDir(defaultDocuments).filePath("Contacts"));
}

// Where the program looks for its resources without BOING_RESOURCES_DIR: the
// folders below are made inside a temporary root, the program sits in bin/.
TEST_F(PlatformConfigurationTest, TheResourcesAreFoundRelativeToTheProgram)
{
    // The program sits in root/bin. share/boing wins over resources when both exist, and an
    // unrelated folder gives an empty path.
    struct Case {
        QStringList folders;
        QString expected; // relative to the root; empty: none found
    };
    const Case cases[] = {
        {{"bin", "share/boing"}, "share/boing"},
        {{"bin", "resources"}, "resources"},
        {{"bin", "share/boing", "resources"}, "share/boing"},
        {{"bin", "share/other"}, ""},
    };
    for (const Case& c : cases) {
        QTemporaryDir root;
        for (const QString& folder : c.folders)
            ASSERT_TRUE(QDir(root.path()).mkpath(folder));
        const QString expected = c.expected.isEmpty() ? QString() : root.filePath(c.expected);
        EXPECT_EQ(Boing_AppDelegate::resourcesNextTo(root.filePath("bin")), expected) << c.folders.join(' ').toStdString();
    }
}

TEST_F(PlatformConfigurationTest, TheVariableOverridesTheResourcesNextToTheProgram)
{
    QTemporaryDir root;
    QTemporaryDir chosen;
    ASSERT_TRUE(QDir(root.path()).mkpath("share/boing"));
    // Passing the program folder finds share/boing; setting the variable then overrides that
    // folder.
    Boing_AppDelegate::configurePlatformFromEnvironment(root.filePath("bin"));
    EXPECT_EQ(Bundle::main().resourcePath(), root.filePath("share/boing"));
    qputenv("BOING_RESOURCES_DIR", chosen.path().toUtf8());
    Boing_AppDelegate::configurePlatformFromEnvironment(root.filePath("bin"));
    EXPECT_EQ(Bundle::main().resourcePath(), chosen.path());
}

} // namespace
