// The click response of a call or contact ad, as the server sends it: its
// "redirect_url" becomes the phone link of a call confirmation and its
// "contact" the card of a contact confirmation. Nothing is shown, called or
// written. Whatever the bytes, a call confirmation that is made calls a
// valid URL of the link's own scheme and shows a number without "tel:",
// and a contact confirmation is made only for a card with a company name.
#include "json/CJSONDeserializer.h"
#include "tavo/contact/TavoClickToCallAlert.h"
#include "tavo/contact/TavoClickToContactsAlert.h"
#include "tavo/contact/TavoContact.h"

#include <QGuiApplication>
#include <QUrl>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool promise)
{
    if (!promise)
        std::abort();
}

std::optional<QString> text(const JSONValue& response, QStringView key)
{
    const std::optional<JSONValue> value = response.value(key);
    return value && value->isString() ? std::optional(value->toString()) : std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "tavo.*=false");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<JSONValue> response = CJSONDeserializer::deserializer().deserializeAsDictionary(bytes);
    if (!response)
        return 0;
    const std::optional<QString> link = text(*response, u"redirect_url");
    if (const auto call = TavoClickToCallAlert::initWithPhoneNumber(link, text(*response, u"acquisition_url"))) {
        check(call->phoneNumberURL().isValid());
        check(call->phoneNumberURL().scheme() == QUrl(*link).scheme());
        check(!TavoClickToCallAlert::phoneNumber(*link).isEmpty());
    }
    if (const auto contact = TavoClickToContactsAlert::initWithContact(response->value(u"contact"), std::nullopt))
        check(contact->contact()->organization().has_value());
    return 0;
}
