#pragma once

#include <QString>

// Where the application keeps its files.
class Paths {
public:
    // The documents directory: the folder given to setDocumentsDirectory(),
    // else the environment variable BOING_DOCUMENTS_DIR, else the
    // application's data folder (QStandardPaths::AppDataLocation). The folder
    // is not created here; whoever writes below it creates what it needs.
    static QString documentsDirectory();

    // Overrides the documents directory for the rest of the process (tests
    // and programs that embed the ad component); an empty path removes the
    // override. Returns the override it replaces (empty for none).
    static QString setDocumentsDirectory(const QString& path);
};
