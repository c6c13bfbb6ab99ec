#pragma once

#include "TavoConfirmationAlert.h"

#include <QUrl>

// The "call" action: dials the ad's phone link, after asking "Call
// NUMBER?" on systems of version 2 or less and at once on later ones. With
// an acquisition URL the call waits for that fetch to answer, and is placed
// whether it succeeded or not. The phone link goes to the desktop
// (Application::openURL) as written, except that a link written with "//"
// ("tel://5550100") goes as "tel:5550100": read as a URL, its number would
// be a host name, which the URL parser rewrites ("0.84.176.20").
class TavoClickToCallAlert : public TavoConfirmationAlert {
public:
    // An alert for the phone link (the click response's "redirect_url");
    // nothing, with one log line, when there is no link, it is not a URL, or
    // the number in it is empty.
    static std::shared_ptr<TavoClickToCallAlert> initWithPhoneNumber(const std::optional<QString>& phoneNumberLink,
                                                                     const std::optional<QString>& acquisitionURL);

    // The number shown: the link's text without any "tel:" and then without
    // any "//".
    static QString phoneNumber(const QString& phoneNumberLink);
    // Whether a system of that version asks before calling: the integer at
    // the start of the text before its first "." is 2 or less.
    static bool asksBeforeCalling(const QString& systemVersion);

    // The URL the call opens.
    const QUrl& phoneNumberURL() const { return m_phoneNumberURL; }

    // Asks or calls at once, by this device's system version.
    void showOrCall();
    void showOrCall(const QString& systemVersion);
    void show() { showQuestion(); }
    // Records the acquisition (when there is a URL) and then calls.
    void startClickToCall();

private:
    TavoClickToCallAlert(QString title, QUrl phoneNumberURL, std::optional<QString> acquisitionURL);

    static QUrl callURL(const QUrl& url, const QString& phoneNumberLink);
    void questionAnswered(Answer answer) override;
    void acquisitionDidEnd(bool succeeded) override;
    void call();

    QUrl m_phoneNumberURL;
};
