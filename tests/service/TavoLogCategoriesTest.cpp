/*
 * Checks that logging filter rules silence the component's categories separately from the
 * platform's. Each case provokes one warning from each side and captures what the log handler
 * receives. The component warns about a malformed store hosts setting, and the platform warns
 * about a refused file URL.
 */
#include "QtPrinters.h"
#include "ServiceTest.h"

#include "platform/core/Log.h"
#include "platform/view/Application.h"
#include "tavo/service/TavoStoreHosts.h"

#include <QLoggingCategory>
#include <QUrl>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace testing;

namespace {
const QString storeHostsLine =
    QStringLiteral("TAVO_STORE_HOSTS needs five comma-separated host names; the defaults are used.");
const QString refusedURLLine = QStringLiteral("Not opening a URL with the scheme \"file\": only web, mail, phone, "
                                              "message and store links are handed to the desktop.");

// Logging rules as QT_LOGGING_RULES would set them, dropped again at the end.
class LoggingRules {
public:
    // Filter rules apply to the whole process, so the destructor clears them to keep later tests
    // unaffected.
    explicit LoggingRules(const QString& rules) { QLoggingCategory::setFilterRules(rules); }
    ~LoggingRules() { QLoggingCategory::setFilterRules(QString()); }
};
}

class TavoLogCategoriesTest : public ServiceTest {
protected:
    // One line from the component (a bad setting) and one from the platform
    // (a refused URL), as the log handler receives them.
    QStringList logOfComponentAndPlatform()
    {
        // A single host name is fewer than the five required, which makes the component warn and
        // use its defaults.
        setEnvironment("TAVO_STORE_HOSTS", QByteArray("only-one-host"));
        Log::Capture log;
        TavoStoreHosts::current();
        // The platform refuses the file scheme and logs that refusal.
        Application::sharedApplication().openURL(QUrl(QStringLiteral("file:///etc/passwd")));
        return log.messages();
    }
};

TEST_F(TavoLogCategoriesTest, RulesSilenceTheComponentApartFromThePlatform)
{
    struct Case {
        const char* rules;
        bool componentLogs;
        bool platformLogs;
    };
    // The rows place the component's warning under tavo.config and the platform's under platform:
    // tavo.ads leaves both on, and *.warning silences both because each line is a warning.
    const Case cases[] = {
        {"", true, true},
        {"tavo.*=false", false, true},
        {"tavo.config=false", false, true},
        {"tavo.ads=false", true, true},
        {"platform=false", true, false},
        {"*.warning=false", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules);
        const LoggingRules rules(QString::fromUtf8(c.rules));
        QStringList expected;
        if (c.componentLogs)
            expected.append(storeHostsLine);
        if (c.platformLogs)
            expected.append(refusedURLLine);
        EXPECT_EQ(logOfComponentAndPlatform(), expected);
    }
}
