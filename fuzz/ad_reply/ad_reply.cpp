// An ad reply from the ad server, read as an ad reads it: the bytes as a
// dictionary with the project's reader, then the ad's fields taken from it.
// Besides crashes, hangs and leaks it checks what the fields promise
// whatever the reply: a known medium, a markup only when it is an object,
// a click only with an action and a click URL, and a picture named by path
// kept on the static-content host.
#include "json/CJSONDeserializer.h"
#include "tavo/ads/TavoAdReply.h"
#include "tavo/service/TavoConfiguration.h"

#include <QUrl>

#include <cstddef>
#include <cstdint>

namespace {

bool keepsItsPromises(const JSONValue& json, const TavoAdReply& reply)
{
    if (reply.medium() < TavoAdReply::mediumTextAndImage || reply.medium() > TavoAdReply::mediumSearch)
        return false;
    if (reply.markup() && !reply.markup()->isObject())
        return false;
    if (reply.canBeClicked() != (reply.action() && reply.jsonpUrl()))
        return false;
    // A path ("204") without a complete URL ("banner") stays on the host.
    if (reply.imageURL() && !(json.isObject() && json.contains(u"banner"))) {
        const QUrl image(*reply.imageURL());
        const QUrl host(TavoConfiguration::staticContentURL());
        if (image.host() != host.host() || image.port() != host.port() || !image.userInfo().isEmpty())
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<JSONValue> json = CJSONDeserializer::deserializer().deserializeAsDictionary(bytes);
    const JSONValue value = json.value_or(JSONValue());
    const TavoAdReply reply = TavoAdReply::fromJSON(value);
    if (!keepsItsPromises(value, reply))
        __builtin_trap();
    return 0;
}
