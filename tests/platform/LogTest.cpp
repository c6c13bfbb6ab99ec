/*
 * Tests the Log output for the platform category. Log::Capture records message texts while it
 * lives, and an inner capture takes messages away from the outer one. Without a capture, or with
 * an echoing one, each message goes to stderr as one dated line. stderrOf captures that output by
 * pointing file descriptor 2 at a temporary file while the given callable runs, then restoring it.
 * Messages from other categories go to Qt's own handler untouched.
 */
#include "platform/core/Log.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

using namespace testing;

// A category outside the platform's own, used to show what Log leaves to Qt.
Q_LOGGING_CATEGORY(lcQtPart, "qt.logtest")

namespace {
// What the process writes to stderr while `write` runs.
template <typename Write>
QByteArray stderrOf(Write write)
{
    QTemporaryFile file;
    // On failure the returned text makes the caller's comparisons fail instead of aborting the
    // test.
    if (!file.open())
        return "cannot open a temporary file";
    // Flushing before the swap keeps earlier buffered output out of the file; flushing again
    // before restoring makes sure everything `write` produced lands in it.
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file.handle(), STDERR_FILENO);
    write();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // The shared descriptor's offset sits at the end after the writes, so the file is reopened by
    // name to read it from the start.
    QFile written(file.fileName());
    return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray("cannot read it back");
}
}

TEST(LogTest, CaptureSeesMessagesInOrderAndNestsCleanly)
{
    Log::Capture outer;
    qCInfo(lcPlatform) << "one";
    {
        Log::Capture inner;
        qCWarning(lcPlatform) << "two";
        // "two" reaches only the innermost capture, which is why the outer one sees just "one" and
        // "three".
        EXPECT_THAT(inner.messages(), ElementsAre("two"));
    }
    qCInfo(lcPlatform) << "three";
    EXPECT_THAT(outer.messages(), ElementsAre("one", "three"));
}

// Each message is one line "date name[pid] message", whatever its category
// and level: no category name or level is added.
TEST(LogTest, WritesOneDatedLineWithProcessNameAndPid)
{
    const QByteArray written = stderrOf([] {
        qCWarning(lcPlatform).noquote() << QStringLiteral("Could not save the screenshot shot.png");
        qCInfo(lcPlatform).noquote() << QStringLiteral("first frame drawn after 0.250 s");
    });
    const QString pid = QString::number(::getpid());
    const QRegularExpression line(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} tavo-tests\\[%1\\] (.*)$").arg(pid));
    const QStringList lines = QString::fromLocal8Bit(written).split(QLatin1Char('\n'));
    // The trailing newline makes split yield an empty third entry.
    ASSERT_EQ(lines.size(), 3) << written.constData();
    EXPECT_EQ(lines[2], QString()) << "the last line ends in a newline";
    const QStringList messages = {QStringLiteral("Could not save the screenshot shot.png"),
                                  QStringLiteral("first frame drawn after 0.250 s")};
    for (int i = 0; i < 2; ++i) {
        const QRegularExpressionMatch match = line.match(lines[i]);
        ASSERT_TRUE(match.hasMatch()) << qPrintable(lines[i]);
        EXPECT_EQ(match.captured(1), messages[i]);
    }
}

TEST(LogTest, EchoingCaptureStillWritesTheLine)
{
    Log::Capture quiet;
    // A non-echoing capture keeps its messages off stderr entirely.
    EXPECT_EQ(stderrOf([] { qCWarning(lcPlatform) << "kept in the capture"; }), QByteArray());
    Log::Capture echoing(Log::Capture::Echo::Yes);
    EXPECT_THAT(stderrOf([] { qCWarning(lcPlatform) << "written too"; }).constData(), EndsWith("] written too\n"));
    EXPECT_THAT(echoing.messages(), ElementsAre("written too"));
}

TEST(LogTest, LeavesQtsOwnMessagesToTheirHandler)
{
    Log::Capture log(Log::Capture::Echo::Yes);
    const QByteArray written = stderrOf([] { qCWarning(lcQtPart) << "from Qt"; });
    // Qt's default format applies, with the category name prefixed, and the capture records
    // nothing.
    EXPECT_EQ(written.toStdString(), "qt.logtest: from Qt\n");
    EXPECT_THAT(log.messages(), IsEmpty());
}
