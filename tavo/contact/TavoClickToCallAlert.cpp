/*
 * Builds the click-to-call action from the click response and decides how it dials.
 * initWithPhoneNumber checks the link, then derives the number shown in the title and the URL to
 * open. showOrCall either asks first through the base class's question or calls at once.
 * startClickToCall runs the optional acquisition fetch before call opens the URL and ends the
 * alert.
 */
#include "TavoClickToCallAlert.h"

#include "platform/device/Device.h"
#include "platform/view/Application.h"
#include "tavo/service/TavoLocalizer.h"
#include "tavo/service/TavoLogCategories.h"

#include <algorithm>
#include <limits>

namespace {

// The value of the digits at the start of text after blanks and a sign, as
// a system version's major number is read; 0 without digits, clamped to int.
int leadingInteger(QStringView text)
{
    // For example, "  -3abc" gives -3, "abc" gives 0, and "99999999999" gives INT_MAX.
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<qint64>(value * 10 + (text[i].unicode() - u'0'), qint64(std::numeric_limits<int>::max()) + 1);
    value = negative ? -value : value;
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

std::shared_ptr<TavoClickToCallAlert> TavoClickToCallAlert::initWithPhoneNumber(
    const std::optional<QString>& phoneNumberLink, const std::optional<QString>& acquisitionURL)
{
    const QUrl url = phoneNumberLink ? QUrl(*phoneNumberLink, QUrl::StrictMode) : QUrl();
    if (!url.isValid() || url.isEmpty()) {
        qCWarning(lcTavoLanding).noquote() << QStringLiteral("No phone number in click response.");
        return nullptr;
    }
    const QString number = phoneNumber(*phoneNumberLink);
    if (number.isEmpty()) {
        qCWarning(lcTavoLanding).noquote() << QStringLiteral("Empty phone number in click response.");
        return nullptr;
    }
    const QString title = localizedFormat(QStringLiteral("Call %@?"), number);
    // The constructor is private, so the shared pointer is made with new rather than make_shared.
    return std::shared_ptr<TavoClickToCallAlert>(
        new TavoClickToCallAlert(title, callURL(url, *phoneNumberLink), acquisitionURL));
}

QUrl TavoClickToCallAlert::callURL(const QUrl& url, const QString& phoneNumberLink)
{
    // "tel://NUMBER" is parsed with the number as a host name, which the
    // parser rewrites (an IP address): the desktop gets the link without
    // the "//" instead, the number as written.
    const QString authorityStart = url.scheme() + QStringLiteral("://");
    if (url.authority().isEmpty() || !phoneNumberLink.startsWith(authorityStart, Qt::CaseInsensitive))
        return url;
    const QUrl withoutSlashes(url.scheme() + u':' + phoneNumberLink.mid(authorityStart.size()), QUrl::StrictMode);
    // If the rewritten link does not parse strictly, the original URL is kept.
    return withoutSlashes.isValid() ? withoutSlashes : url;
}

TavoClickToCallAlert::TavoClickToCallAlert(QString title, QUrl phoneNumberURL, std::optional<QString> acquisitionURL)
    : TavoConfirmationAlert(std::move(title),
                            TavoLocalizer::sharedLocalizer().localizedStringForKey(QStringLiteral("Call")),
                            std::move(acquisitionURL))
    , m_phoneNumberURL(std::move(phoneNumberURL))
{
}

QString TavoClickToCallAlert::phoneNumber(const QString& phoneNumberLink)
{
    return QString(phoneNumberLink).remove(QStringLiteral("tel:")).remove(QStringLiteral("//"));
}

bool TavoClickToCallAlert::asksBeforeCalling(const QString& systemVersion)
{
    const qsizetype dot = systemVersion.indexOf(u'.');
    // "2.2.1" reads as 2 and asks; "3.0" reads as 3 and calls at once. An empty or non-numeric
    // version reads as 0 and asks.
    const QStringView major = dot < 0 ? QStringView(systemVersion) : QStringView(systemVersion).first(dot);
    return leadingInteger(major) <= 2;
}

void TavoClickToCallAlert::showOrCall()
{
    showOrCall(Device::current().systemVersion());
}

void TavoClickToCallAlert::showOrCall(const QString& systemVersion)
{
    if (asksBeforeCalling(systemVersion))
        show();
    else
        startClickToCall();
}

void TavoClickToCallAlert::questionAnswered(Answer answer)
{
    if (answer == Answer::Confirm)
        startClickToCall();
    else
        end();
}

void TavoClickToCallAlert::startClickToCall()
{
    // An acquisition URL that is present, even if empty, sends the call through the fetch.
    if (acquisitionEventURL())
        startAcquisition(); // the call follows its answer
    else
        call();
}

void TavoClickToCallAlert::acquisitionDidEnd(bool succeeded)
{
    if (!succeeded)
        qCWarning(lcTavoLanding).noquote() << QStringLiteral("Failed to record click-to-call acquisition.");
    call();
}

void TavoClickToCallAlert::call()
{
    Application::sharedApplication().openURL(m_phoneNumberURL);
    // Ending drops the alert's hold on itself, so this may be the last thing it does.
    end();
}
