/*
 * Builds random JSON texts from one seeded Mersenne Twister, and every helper draws from the
 * shared m_random through uniform() or number(). A given seed therefore yields the same corpus
 * only when the same calls are made in the same order. Words, sentences, URLs, hex colours and
 * formatted numbers are nested by animation() and element() into objects. classicReply(),
 * richReply() and largeDocument() then join the pieces into whole documents with add(). No JSON
 * library is used, so every comma, quote and bracket is written by hand.
 */
#include "CorpusGenerator.h"

#include <cstdio>
#include <initializer_list>
#include <string_view>

namespace {

const char* const words[] = { "sound", "board", "boing", "play", "free", "new", "tap", "here", "now", "best",
    "deal", "today", "music", "game", "download", "win", "prize", "city", "pizza", "coffee", "café", "Grüße",
    "naïve", "offer", "limited", "time", "only", "great", "fun", "app" };
const char* const fonts[] = { "Helvetica", "Helvetica-Bold", "Arial", "Georgia-Italic" };
const char* const keyPaths[] = { "opacity", "position", "transform.scale", "bounds", "transform.rotation.z" };
const char* const types[] = { "label", "image", "view", "button", "page" };

// Pieces are views, so temporaries such as word()'s result must outlive the call; they do, since
// they live until the end of the full expression building the list. Elements of a braced list are
// evaluated left to right, which keeps the random draws in a fixed order.
void add(std::string& out, std::initializer_list<std::string_view> pieces)
{
    for (std::string_view piece : pieces)
        out.append(piece);
}

} // namespace

CorpusGenerator::CorpusGenerator(unsigned seed)
    : m_random(seed)
{
}

// Inclusive at both ends: uniform(0, 4) returns one of 0 to 4, which is why array lookups pass the
// last index as high.
int CorpusGenerator::uniform(int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(m_random);
}

std::string CorpusGenerator::word()
{
    return words[uniform(0, int(std::size(words)) - 1)];
}

std::string CorpusGenerator::sentence(int count)
{
    std::string text = word();
    for (int i = 1; i < count; ++i)
        add(text, { " ", word() });
    // Now and then a quote or a line break, which the writer escapes.
    if (uniform(0, 9) == 0)
        add(text, { " \\\"", word(), "\\\"" });
    if (uniform(0, 19) == 0)
        add(text, { "\\n", word() });
    return text;
}

std::string CorpusGenerator::url(bool escapedSlashes)
{
    const std::string_view slash = escapedSlashes ? "\\/" : "/";
    std::string text;
    add(text, { "http:", slash, slash, "ads.example.com", slash, word(), slash, word(), "?id=" });
    add(text, { std::to_string(uniform(100000, 999999)), "&amp;s=", std::to_string(uniform(1000, 9999)) });
    return text;
}

std::string CorpusGenerator::colour()
{
    // Each %02x of a value from 0 to 255 is two hex digits, so a result such as #0a1b2c is seven
    // characters plus the null, filling the eight bytes exactly.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", uniform(0, 255), uniform(0, 255), uniform(0, 255));
    return text;
}

std::string CorpusGenerator::number(double low, double high, int decimals)
{
    const double value = std::uniform_real_distribution<double>(low, high)(m_random);
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string CorpusGenerator::classicReply()
{
    // Drawn once per reply, so all five URLs share the escaped or plain slash form.
    const bool escaped = uniform(0, 1) == 1;
    std::string json = "{";
    add(json, { "\"ad_id\":\"", std::to_string(uniform(1000000, 9999999)), "\",\"ad_type\":\"text\"," });
    add(json, { "\"headline\":\"", sentence(uniform(3, 6)), "\",\"text\":\"", sentence(uniform(6, 12)), "\"," });
    add(json, { "\"click_url\":\"", url(escaped), "\",\"image_url\":\"", url(escaped), "\"," });
    add(json, { "\"action_icon_url\":\"", url(escaped), "\",\"tracking_pixel\":\"", url(escaped), "\"," });
    add(json, { "\"accounting_pixel\":\"", url(escaped), "\",\"action\":\"url\"," });
    add(json, { "\"background_color\":\"", colour(), "\",\"text_color\":\"", colour(), "\"," });
    add(json, { "\"refresh\":", std::to_string(uniform(30, 120)), ",\"expires\":",
                  std::to_string(uniform(1200000000, 1300000000)), "," });
    add(json, { "\"fullscreen\":", uniform(0, 1) ? "true" : "false", ",\"app_store_id\":null}" });
    return json;
}

std::string CorpusGenerator::animation()
{
    // Times and values are filled in the same loop, so both arrays get the same 2 to 5 entries.
    const int keys = uniform(2, 5);
    std::string times = "[";
    std::string values = "[";
    for (int i = 0; i < keys; ++i) {
        add(times, { i ? "," : "", number(0, 1, 2) });
        add(values, { i ? "," : "", number(0, 320, uniform(0, 3)) });
    }
    std::string json;
    add(json, { "{\"kp\":\"", keyPaths[uniform(0, 4)], "\",\"kt\":", times, "],\"v\":", values, "]," });
    add(json, { "\"d\":", number(0.2, 3, 1), ",\"bt\":", number(0, 2, 1), ",\"rc\":", std::to_string(uniform(0, 3)) });
    add(json, { ",\"ar\":", uniform(0, 1) ? "true" : "false", ",\"tf\":\"easeInEaseOut\"}" });
    return json;
}

std::string CorpusGenerator::element(int depth)
{
    std::string json;
    add(json, { "{\"t\":\"", types[uniform(0, 4)], "\",\"f\":[", std::to_string(uniform(0, 320)), ",",
                  std::to_string(uniform(0, 48)), ",", std::to_string(uniform(10, 320)), ",",
                  std::to_string(uniform(10, 48)), "]," });
    add(json, { "\"bgc\":\"", colour(), "\",\"a\":", number(0, 1, 2), "," });
    if (uniform(0, 1)) {
        add(json, { "\"txt\":\"", sentence(uniform(2, 8)), "\",\"fnt\":\"", fonts[uniform(0, 3)], "\",\"fs\":",
                      std::to_string(uniform(9, 24)), ",\"tc\":\"", colour(), "\"," });
    } else {
        add(json, { "\"img\":\"", url(false), "\"," });
    }
    json += "\"anim\":[";
    const int animations = uniform(0, 3);
    for (int i = 0; i < animations; ++i)
        add(json, { i ? "," : "", animation() });
    json += "]";
    // Children are added only below depth 2, so elements nest at most three levels, each with a 1
    // in 4 chance of 1 to 3 children.
    if (depth < 2 && uniform(0, 3) == 0) {
        json += ",\"sub\":[";
        const int children = uniform(1, 3);
        for (int i = 0; i < children; ++i)
            add(json, { i ? "," : "", element(depth + 1) });
        json += "]";
    }
    json += "}";
    return json;
}

std::string CorpusGenerator::richReply()
{
    // Elements are appended until the text reaches this size, so the reply ends above the target
    // by less than one element plus the closing brackets.
    const size_t target = size_t(uniform(5000, 20000));
    std::string json;
    add(json, { "{\"ad_id\":\"", std::to_string(uniform(1000000, 9999999)), "\",\"ad_type\":\"rich\"," });
    add(json, { "\"click_url\":\"", url(false), "\",\"tracking_pixel\":\"", url(false), "\"," });
    add(json, { "\"markup\":{\"v\":2,\"s\":[320,48],\"bgc\":\"", colour(), "\",\"e\":[" });
    for (bool first = true; json.size() < target; first = false)
        add(json, { first ? "" : ",", element(0) });
    json += "]}}";
    return json;
}

std::string CorpusGenerator::largeDocument(size_t bytes)
{
    std::string json = "{\"ads\":[";
    // Whole replies are appended until bytes is reached, overshooting by up to one reply; a bytes
    // of 8 or less adds none, since the opening text is already 8 characters, giving {"ads":[]}.
    for (bool first = true; json.size() < bytes; first = false)
        add(json, { first ? "" : ",", richReply() });
    json += "]}";
    return json;
}
