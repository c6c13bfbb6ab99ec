/*
 * Tests the application data read from the bundle's Info.json, and the configuration's default and
 * environment-given server addresses.
 */
#include "QtPrinters.h"
#include "ServiceTest.h"

#include "platform/core/Bundle.h"
#include "tavo/service/TavoAppData.h"
#include "tavo/service/TavoConfiguration.h"

#include <QDir>
#include <QTemporaryDir>

using namespace testing;

namespace {

using TavoAppDataTest = ServiceTest;

TEST_F(TavoAppDataTest, ReadsTheApplicationsInformationFile)
{
    const TavoAppData& appData = TavoAppData::sharedAppData();
    // Getting the same address from both calls shows that one shared instance is returned.
    EXPECT_EQ(&appData, &TavoAppData::sharedAppData());
    EXPECT_EQ(appData.bundleDisplayName(), "Boing");
    EXPECT_EQ(appData.bundleName(), "Boing");
    EXPECT_EQ(appData.bundleIdentifier(), "org.boingboard.boing");
}

TEST_F(TavoAppDataTest, MissingKeysLeaveTheirValuesAbsent)
{
    QTemporaryDir bundle;
    writeFile(QDir(bundle.path()).filePath("Info.json"),
              R"({"CFBundleName": "Other", "CFBundleIdentifier": "org.example.other", "CFBundleDisplayName": 7})");
    const QString original = Bundle::main().resourcePath();
    // Pointing the main bundle at a temporary directory and resetting the shared data makes it
    // read the file written there. The original path is set back at the end, so later tests see
    // the real bundle.
    Bundle::main().setResourcePath(bundle.path());
    TavoAppData::resetForTesting();
    const TavoAppData& appData = TavoAppData::sharedAppData();
    EXPECT_EQ(appData.bundleDisplayName(), std::nullopt) << "not a string";
    EXPECT_EQ(appData.bundleName(), "Other");
    EXPECT_EQ(appData.bundleIdentifier(), "org.example.other");

    Bundle::main().setResourcePath(original);
    TavoAppData::resetForTesting();
}

using TavoConfigurationTest = ServiceTest;

TEST_F(TavoConfigurationTest, DefaultsPointAtTheReferenceServerOnLoopback)
{
    EXPECT_EQ(TavoConfiguration::adServerURL(), "http://127.0.0.1:8642/ad_source.php");
    EXPECT_EQ(TavoConfiguration::staticContentURL(), "http://127.0.0.1:8642");

    setEnvironment("TAVO_AD_SERVER_URL", QByteArray("http://127.0.0.2:9000/ads"));
    // Leading and trailing spaces, and the trailing slashes, are removed from the static address.
    setEnvironment("TAVO_STATIC_URL", QByteArray(" http://127.0.0.3:9001// "));
    EXPECT_EQ(TavoConfiguration::adServerURL(), "http://127.0.0.2:9000/ads");
    EXPECT_EQ(TavoConfiguration::staticContentURL(), "http://127.0.0.3:9001");

    // An empty variable counts as unset, and the loopback default comes back.
    setEnvironment("TAVO_STATIC_URL", QByteArray(""));
    EXPECT_EQ(TavoConfiguration::staticContentURL(), "http://127.0.0.1:8642");
}

} // namespace
