#pragma once

#include <QString>
#include <QTemporaryDir>

// Points the documents directory (platform/Paths.h) at a fresh temporary
// folder for the life of the object, and back to the earlier one afterwards.
class TemporaryDocuments {
public:
    TemporaryDocuments();
    ~TemporaryDocuments();
    TemporaryDocuments(const TemporaryDocuments&) = delete;
    TemporaryDocuments& operator=(const TemporaryDocuments&) = delete;

    QString path() const { return m_directory.path(); }
    QString filePath(const QString& relative) const { return m_directory.filePath(relative); }

private:
    QTemporaryDir m_directory;
    QString m_previous;
};
