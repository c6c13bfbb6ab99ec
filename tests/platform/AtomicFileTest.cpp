/*
 * Checks AtomicFile::write under both durabilities. A write must replace the whole target file,
 * leave no scratch files in the folder, and replace a symbolic link at the path instead of writing
 * into the link's target. When the path cannot hold a file, the write must fail without creating
 * folders. The fixture gives each test its own temporary folder, and the suite runs once for each
 * durability value.
 */
#include "platform/core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns a marker instead of empty data when the file cannot be opened, so a missing file never
// compares equal to empty expected contents.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Every case holds for the synced and the unsynced write.
class AtomicFileTest : public testing::TestWithParam<AtomicFile::Durability> {
protected:
    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }
    // Hidden and system entries are listed too, so a leftover dot-named scratch file would fail
    // the check that only the target remains.
    QStringList entries() const { return QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System); }

    bool write(const QString& path, const QByteArray& data) const { return AtomicFile::write(path, data, GetParam()); }

    QTemporaryDir folder;
};

TEST_P(AtomicFileTest, ReplacesTheWholeFileAndLeavesNothingElse)
{
    // The first content is longer than the second, so a write that overwrote in place without
    // truncating would leave a tail behind.
    ASSERT_TRUE(write(path("entry"), "a much longer first content"));
    ASSERT_TRUE(write(path("entry"), "second"));
    EXPECT_EQ(contents(path("entry")), "second");
    EXPECT_EQ(entries(), QStringList{"entry"});
}

TEST_P(AtomicFileTest, ReplacesASymbolicLinkInsteadOfWritingThroughIt)
{
    QTemporaryDir outside;
    const QString target = QDir(outside.path()).filePath("target");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("outside");
    }
    // The path is made a link to a file in another folder; after the write the path must be a
    // plain file, and the outside file must keep its bytes.
    ASSERT_TRUE(QFile::link(target, path("entry")));

    ASSERT_TRUE(write(path("entry"), "inside"));
    EXPECT_FALSE(QFileInfo(path("entry")).isSymLink());
    EXPECT_EQ(contents(path("entry")), "inside");
    EXPECT_EQ(contents(target), "outside");
}

TEST_P(AtomicFileTest, FailsWhenThePathCannotHoldAFile)
{
    EXPECT_FALSE(write(path("missing/entry"), "data"));
    EXPECT_FALSE(QFileInfo::exists(path("missing"))) << "no folder is made";

    ASSERT_TRUE(QDir(folder.path()).mkdir("folder"));
    // Writing over an existing directory must fail and must leave it a directory.
    EXPECT_FALSE(write(path("folder"), "data"));
    EXPECT_TRUE(QFileInfo(path("folder")).isDir());
}

INSTANTIATE_TEST_SUITE_P(Durabilities, AtomicFileTest,
                         testing::Values(AtomicFile::Durability::Synced, AtomicFile::Durability::Unsynced),
                         [](const auto& info) {
                             return info.param == AtomicFile::Durability::Synced ? "Synced" : "Unsynced";
                         });

} // namespace
