#pragma once

#include "platform/view/AlertView.h"
#include "platform/view/AlertViewDelegate.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class TavoURLDownload;

// What the call and the contact confirmations share: a question with
// "Cancel" and one confirm button, and the acquisition fetch that tells the
// ad server the action was carried out (its reply is not looked at).
//
// Lifetime: whoever makes an alert need not keep it. From the moment it
// shows its question or starts its work it holds a reference on itself, and
// it lets go of it when the work ends (end()): after a cancel, or once the
// acquisition fetch has answered. An alert whose question goes away without
// an answer (the application closing) ends too. Main thread only.
class TavoConfirmationAlert : public AlertViewDelegate, public std::enable_shared_from_this<TavoConfirmationAlert> {
public:
    ~TavoConfirmationAlert() override;
    TavoConfirmationAlert(const TavoConfirmationAlert&) = delete;
    TavoConfirmationAlert& operator=(const TavoConfirmationAlert&) = delete;

    const QString& title() const { return m_title; }
    const std::optional<QString>& acquisitionEventURL() const { return m_acquisitionEventURL; }
    // The question on screen; nothing before it is shown and once answered.
    AlertView* alertView() const { return m_alertView; }
    // Whether the acquisition fetch is out.
    bool isRecordingAcquisition() const { return m_acquisition != nullptr; }

    // AlertViewDelegate: any button but cancel confirms.
    void alertView(AlertView& alertView, int clickedButtonAtIndex) final;

    // The localized key with its "%@" replaced by argument.
    static QString localizedFormat(const QString& key, const QString& argument);

protected:
    TavoConfirmationAlert(QString title, QString confirmButtonTitle, std::optional<QString> acquisitionEventURL);

    // Shows the question (cancel is index 0) and keeps the alert alive.
    void showQuestion();
    // Keeps the alert alive until end().
    void keepAlive();
    // Fetches the acquisition URL; acquisitionDidEnd() follows, possibly
    // before this returns. The caller touches nothing of the alert after it.
    void startAcquisition();
    virtual void acquisitionDidEnd(bool succeeded) = 0;
    // The user answered the question.
    enum class Answer { Cancel, Confirm };
    virtual void questionAnswered(Answer answer) = 0;
    // Lets go of the alert's own reference: it may be gone when this returns.
    void end();

private:
    void acquisitionDidFinish(bool succeeded);
    void questionDidGo();

    QString m_title;
    QString m_confirmButtonTitle;
    std::optional<QString> m_acquisitionEventURL;
    QPointer<AlertView> m_alertView;
    QMetaObject::Connection m_alertViewGone;
    std::shared_ptr<TavoURLDownload> m_acquisition;
    std::shared_ptr<TavoConfirmationAlert> m_self;
};
