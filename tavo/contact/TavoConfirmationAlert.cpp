/*
 * Base of the confirm-then-act alerts. It shows a title with Cancel and one confirm button, turns
 * the chosen button into an Answer for questionAnswered, and runs the acquisition fetch, whose
 * result goes to acquisitionDidEnd. From showQuestion or startAcquisition until end, the object
 * holds a shared pointer to itself. It must therefore already be owned by a shared pointer, as the
 * subclasses' factories make it.
 */
#include "TavoConfirmationAlert.h"

#include "platform/view/AlertView.h"
#include "tavo/service/TavoLocalizer.h"
#include "tavo/service/TavoURLDownload.h"

TavoConfirmationAlert::TavoConfirmationAlert(QString title, QString confirmButtonTitle,
                                             std::optional<QString> acquisitionEventURL)
    : m_title(std::move(title))
    , m_confirmButtonTitle(std::move(confirmButtonTitle))
    , m_acquisitionEventURL(std::move(acquisitionEventURL))
{
}

TavoConfirmationAlert::~TavoConfirmationAlert()
{
    // Unhooking the alert view and cancelling the fetch stops either from calling back into a
    // destroyed object.
    QObject::disconnect(m_alertViewGone);
    if (m_alertView)
        m_alertView->setDelegate(nullptr);
    if (m_acquisition)
        m_acquisition->cancel();
}

QString TavoConfirmationAlert::localizedFormat(const QString& key, const QString& argument)
{
    QString format = TavoLocalizer::sharedLocalizer().localizedStringForKey(key);
    // Every "%@" in the localized string is replaced, so "Call %@?" with "5550100" gives "Call
    // 5550100?".
    return format.replace(QStringLiteral("%@"), argument);
}

void TavoConfirmationAlert::showQuestion()
{
    keepAlive();
    const QString cancel = TavoLocalizer::sharedLocalizer().localizedStringForKey(QStringLiteral("Cancel"));
    m_alertView = AlertView::show(std::make_unique<AlertView>(m_title, QString(), this, cancel,
                                                              QStringList{m_confirmButtonTitle}));
    // Without an answer (the application closing) the alert ends with its question.
    const std::weak_ptr<TavoConfirmationAlert> weakSelf = weak_from_this();
    // The weak pointer lets a destroyed alert view end the question without keeping the object
    // alive.
    m_alertViewGone = QObject::connect(m_alertView, &QObject::destroyed, [weakSelf] {
        if (const std::shared_ptr<TavoConfirmationAlert> self = weakSelf.lock())
            self->questionDidGo();
    });
}

void TavoConfirmationAlert::questionDidGo()
{
    m_alertView = nullptr;
    end();
}

void TavoConfirmationAlert::alertView(AlertView& alertView, int clickedButtonAtIndex)
{
    // Disconnecting first stops the view's later destruction from ending the alert a second time.
    QObject::disconnect(m_alertViewGone);
    m_alertView = nullptr;
    // Any button other than the cancel button counts as Confirm.
    questionAnswered(clickedButtonAtIndex == alertView.cancelButtonIndex() ? Answer::Cancel : Answer::Confirm);
}

void TavoConfirmationAlert::keepAlive()
{
    m_self = shared_from_this();
}

void TavoConfirmationAlert::startAcquisition()
{
    keepAlive();
    const std::shared_ptr<TavoURLDownload> download = TavoURLDownload::create();
    download->setDelegate(this);
    download->setSuccessSelector([this](TavoURLDownload&) { acquisitionDidFinish(true); });
    download->setFailureSelector([this](TavoURLDownload&) { acquisitionDidFinish(false); });
    // The download is stored before loading, since acquisitionDidFinish uses it and may be reached
    // within the load call.
    m_acquisition = download;
    // A URL that cannot be loaded fails inside this call, and may end the alert.
    download->loadContentsOfURLAtString(m_acquisitionEventURL.value_or(QString()));
}

void TavoConfirmationAlert::acquisitionDidFinish(bool succeeded)
{
    // The download is cancelled and dropped before the subclass hook runs, since that hook may end
    // the alert.
    m_acquisition->cancel();
    m_acquisition.reset();
    acquisitionDidEnd(succeeded);
}

void TavoConfirmationAlert::end()
{
    // The last reference may be this one: the alert may end here.
    const std::shared_ptr<TavoConfirmationAlert> keptUntilReturn = std::move(m_self);
}
