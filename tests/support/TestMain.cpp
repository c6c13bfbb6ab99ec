#include "platform/core/Bundle.h"
#include "platform/core/Log.h"

#include <QApplication>
#include <QtGlobal>

#include <gtest/gtest.h>

// Every test program runs inside a QApplication on the offscreen platform
// unless the environment chooses another one, with the build's bundle folder
// as the resources, and logs through the program's message handler so that
// Log::Capture sees every message.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Log::install();
    QApplication::setApplicationName(QStringLiteral("tavo-tests"));
    Bundle::main().setResourcePath(QStringLiteral(TAVO_BUNDLE_DIR));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
