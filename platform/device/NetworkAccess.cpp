#include "NetworkAccess.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>

namespace {

QPointer<QNetworkAccessManager> manager;
QCoreApplication* endingApplication = nullptr;

// Runs first in the application's destructor, while Qt still works. A child
// of the application alone would be deleted only after the application had
// stopped its event machinery, and the replies it aborts then leave their
// halves on the manager's connection thread behind (with the manager's own
// state). A manager is not made anew after this point.
void deleteManager()
{
    endingApplication = QCoreApplication::instance();
    delete manager.data();
}

} // namespace

QNetworkAccessManager* NetworkAccess::mainThreadManager()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread() || app == endingApplication)
        return nullptr;
    if (!manager) {
        manager = new QNetworkAccessManager(app);
        manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        qAddPostRoutine(deleteManager);
    }
    return manager;
}
