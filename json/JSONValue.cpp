/*
 * Implements JSONValue on top of slots and arena nodes. Constructors and builders size a new
 * JSONArena exactly for what they store. Copy and move keep each value's arena reference count
 * balanced. Builders record the arenas of their element values as dependencies, so that the nodes
 * those slots point to live as long as the container. Accessors wrap child slots with the parent's
 * arena. Lookups and equality encode keys to WTF-8 and hash them just as stored keys are hashed.
 */
#include "JSONValue.h"

#include "JSONArena.h"
#include "JSONArrayNode.h"
#include "JSONObjectNode.h"
#include "JSONStringNode.h"
#include "Utf8.h"

#include <QVarLengthArray>

#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// The WTF-8 bytes of a key, for lookups.
class KeyBytes {
public:
    // Three bytes per UTF-16 unit always suffice: a lone unit takes at most three WTF-8 bytes and
    // a surrogate pair takes four for two units. For example, "ab" reserves 6 bytes and uses 2.
    explicit KeyBytes(QStringView key)
        : m_bytes(key.size() * 3)
    {
        m_length = Utf8::encodeWtf8(key, m_bytes.data());
        // This must be the same hash that object() stores with each key, or find would never
        // match.
        m_hash = JSONStringNode::hashBytes(m_bytes.data(), m_length);
    }
    const char* data() const { return m_bytes.data(); }
    size_t length() const { return m_length; }
    quint32 hash() const { return m_hash; }

private:
    QVarLengthArray<char, 128> m_bytes;
    size_t m_length = 0;
    quint32 m_hash = 0;
};


// Hashes are not compared because non-key strings all carry 0; pointer identity is checked first
// as a shortcut.
bool stringsEqual(const JSONStringNode* a, const JSONStringNode* b)
{
    return a == b || (a->length == b->length && std::memcmp(a->bytes(), b->bytes(), a->length) == 0);
}

// == already makes 0 equal -0; the isnan test makes NaN equal NaN.
bool numbersEqual(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

JSONValue::JSONValue(QStringView text)
{
    // Same three-bytes-per-unit bound as in KeyBytes.
    QVarLengthArray<char, 256> bytes(text.size() * 3);
    const size_t length = Utf8::encodeWtf8(text, bytes.data());
    // The empty string uses the shared static node, and m_arena stays nullptr.
    if (length == 0) {
        m_slot = JSONSlot::string(&JSONStringNode::empty);
        return;
    }
    m_arena = JSONArena::create(JSONStringNode::bytesFor(length));
    // Hash 0 because this string is not an object key.
    m_slot = JSONSlot::string(JSONStringNode::create(m_arena, bytes.data(), length, 0));
}

JSONValue::JSONValue(const char* text)
    : JSONValue(QString::fromUtf8(text))
{
}

// Shares an existing arena, so it takes a reference of its own, unlike adopt.
JSONValue::JSONValue(JSONSlot slot, JSONArena* arena)
    : m_slot(slot)
    , m_arena(arena)
{
    JSONArena::retain(m_arena);
}

// No retain here: the reference the caller already holds, such as a fresh arena from the builders
// below, becomes this value's. Retaining here would leave one reference that is never released.
JSONValue JSONValue::adopt(JSONSlot slot, JSONArena* arena)
{
    JSONValue value;
    value.m_slot = slot;
    value.m_arena = arena;
    return value;
}

JSONValue::JSONValue(const JSONValue& other)
    : m_slot(other.m_slot)
    , m_arena(other.m_arena)
{
    JSONArena::retain(m_arena);
}

JSONValue::JSONValue(JSONValue&& other) noexcept
    : m_slot(other.m_slot)
    , m_arena(std::exchange(other.m_arena, nullptr))
{
    // The source is left as null with no arena, so its destructor has nothing to release.
    other.m_slot = JSONSlot::null();
}

JSONValue& JSONValue::operator=(const JSONValue& other)
{
    // Retaining before releasing keeps the count above zero when both values share one arena, as
    // in self-assignment.
    JSONArena::retain(other.m_arena);
    JSONArena::release(m_arena);
    m_slot = other.m_slot;
    m_arena = other.m_arena;
    return *this;
}

JSONValue& JSONValue::operator=(JSONValue&& other) noexcept
{
    // Without this check, a self-move would release the arena and then keep using it.
    if (this != &other) {
        JSONArena::release(m_arena);
        m_slot = std::exchange(other.m_slot, JSONSlot::null());
        m_arena = std::exchange(other.m_arena, nullptr);
    }
    return *this;
}

JSONValue::~JSONValue()
{
    JSONArena::release(m_arena);
}

JSONValue JSONValue::array(const QList<JSONValue>& elements)
{
    // An empty array uses the shared static node and needs no arena.
    if (elements.isEmpty())
        return adopt(JSONSlot::array(&JSONArrayNode::empty), nullptr);
    JSONArena* arena = JSONArena::create(JSONArrayNode::bytesFor(size_t(elements.size())));
    auto* node = static_cast<JSONArrayNode*>(arena->allocate(JSONArrayNode::bytesFor(size_t(elements.size()))));
    node->count = quint32(elements.size());
    node->unused = 0;
    auto* stored = const_cast<JSONSlot*>(node->elements());
    std::vector<JSONArena*> dependencies;
    for (qsizetype i = 0; i < elements.size(); ++i) {
        stored[i] = elements[i].m_slot;
        // Scalar elements carry a null arena; every element's arena is recorded so that the nodes
        // its slot points to outlive this array.
        dependencies.push_back(elements[i].m_arena);
    }
    arena->addDependencies(std::move(dependencies));
    return adopt(JSONSlot::array(node), arena);
}

JSONValue JSONValue::array(std::initializer_list<JSONValue> elements)
{
    return array(QList<JSONValue>(elements));
}

JSONValue JSONValue::object(const QList<Member>& members)
{
    if (members.isEmpty())
        return adopt(JSONSlot::object(&JSONObjectNode::empty), nullptr);
    // The keys' bytes first, so that the arena can be sized exactly.
    std::string keyBytes;
    std::vector<size_t> keyEnds;
    for (const Member& member : members) {
        const size_t start = keyBytes.size();
        keyBytes.resize(start + size_t(member.first.size()) * 3);
        keyBytes.resize(start + Utf8::encodeWtf8(member.first, keyBytes.data() + start));
        keyEnds.push_back(keyBytes.size());
    }
    // Later duplicates replace the value in place.
    std::vector<JSONObjectNode::Entry> entries;
    std::unordered_map<std::string_view, size_t> positions;
    // start becomes the previous key's end. The string_views point into keyBytes, which is not
    // resized from here on.
    for (size_t i = 0, start = 0; i < size_t(members.size()); start = keyEnds[i++]) {
        const std::string_view key(keyBytes.data() + start, keyEnds[i] - start);
        // A duplicate key finds its first position, so the entry keeps that place and takes the
        // later value. For example, a:1, b:2, a:3 gives entries [a:3, b:2] with count 2.
        const auto [position, inserted] = positions.try_emplace(key, entries.size());
        if (inserted) {
            entries.push_back({ nullptr, members[qsizetype(i)].second.m_slot });
        } else {
            entries[position->second].value = members[qsizetype(i)].second.m_slot;
        }
    }
    const size_t count = entries.size();
    const quint32 indexSlots = JSONObjectNode::indexSlotsFor(count);
    size_t bytes = JSONObjectNode::bytesFor(count, indexSlots);
    for (const auto& [key, position] : positions)
        bytes += (JSONStringNode::bytesFor(key.size()) + 7) & ~size_t(7);
    JSONArena* arena = JSONArena::create(bytes);
    auto* node = static_cast<JSONObjectNode*>(arena->allocate(JSONObjectNode::bytesFor(count, indexSlots)));
    node->count = quint32(count);
    // indexSlots is a power of two, so the mask is one less. For example, 9 entries give
    // bit_ceil(18) = 32 slots and mask 31; 8 or fewer entries give 0 and a linear scan.
    node->indexMask = indexSlots ? indexSlots - 1 : 0;
    // The map visits keys in no set order, but each key node goes to its own entry position, so
    // the entries keep insertion order.
    for (const auto& [key, position] : positions)
        entries[position].key = JSONStringNode::create(arena, key.data(), key.size(), JSONStringNode::hashBytes(key.data(), key.size()));
    // Entries are copied in only after every key is set, because buildIndex reads each key's hash
    // from the entries in place.
    std::memcpy(const_cast<JSONObjectNode::Entry*>(node->entries()), entries.data(), count * sizeof(JSONObjectNode::Entry));
    if (indexSlots)
        JSONObjectNode::buildIndex(node);
    std::vector<JSONArena*> dependencies;
    // Every member's arena is recorded, including those of values a later duplicate replaced.
    for (const Member& member : members)
        dependencies.push_back(member.second.m_arena);
    arena->addDependencies(std::move(dependencies));
    return adopt(JSONSlot::object(node), arena);
}

JSONValue JSONValue::object(std::initializer_list<Member> members)
{
    return object(QList<Member>(members));
}

JSONValue::Kind JSONValue::kind() const
{
    // Numbers are checked first because their bits hold no tag; Null, Absent and any other tag
    // fall to the default case.
    if (m_slot.isNumber())
        return Kind::Number;
    switch (m_slot.tag()) {
    case JSONSlot::Tag::False:
    case JSONSlot::Tag::True:
        return Kind::Boolean;
    case JSONSlot::Tag::String:
        return Kind::String;
    case JSONSlot::Tag::Array:
        return Kind::Array;
    case JSONSlot::Tag::Object:
        return Kind::Object;
    default:
        return Kind::Null;
    }
}

bool JSONValue::toBool(bool defaultValue) const
{
    if (isBool())
        return m_slot.boolean();
    if (isNumber())
        return m_slot.number() != 0;
    return defaultValue;
}

double JSONValue::toDouble(double defaultValue) const
{
    if (isNumber())
        return m_slot.number();
    if (isBool())
        return m_slot.boolean() ? 1 : 0;
    return defaultValue;
}

QString JSONValue::toString(const QString& defaultValue) const
{
    if (!isString())
        return defaultValue;
    const JSONStringNode* node = m_slot.string();
    // Decoding WTF-8 gives back the original UTF-16 units, lone surrogates included.
    return Utf8::decodeWtf8(node->bytes(), node->length);
}

qsizetype JSONValue::size() const
{
    if (isArray())
        return m_slot.array()->count;
    if (isObject())
        return m_slot.object()->count;
    return 0;
}

JSONValue JSONValue::at(qsizetype index) const
{
    if (!isArray() || index < 0 || index >= qsizetype(m_slot.array()->count))
        return {};
    // The element keeps the parent's arena, which holds the element's storage through the
    // dependencies a builder records.
    return JSONValue(m_slot.array()->elements()[index], m_arena);
}

std::optional<JSONValue> JSONValue::value(QStringView key) const
{
    if (!isObject())
        return std::nullopt;
    // The key is encoded and hashed exactly as stored keys are; find then scans linearly or probes
    // the index, depending on indexMask.
    const KeyBytes bytes(key);
    const JSONObjectNode::Entry* entry = m_slot.object()->find(bytes.data(), bytes.length(), bytes.hash());
    if (!entry)
        return std::nullopt;
    return JSONValue(entry->value, m_arena);
}

QStringList JSONValue::keys() const
{
    QStringList keys;
    if (!isObject())
        return keys;
    const JSONObjectNode* node = m_slot.object();
    keys.reserve(node->count);
    for (quint32 i = 0; i < node->count; ++i)
        keys.append(Utf8::decodeWtf8(node->entries()[i].key->bytes(), node->entries()[i].key->length));
    return keys;
}

QString JSONValue::keyAt(qsizetype index) const
{
    if (!isObject() || index < 0 || index >= qsizetype(m_slot.object()->count))
        return {};
    // Entries are in insertion order, so index follows the order of keys().
    const JSONStringNode* key = m_slot.object()->entries()[index].key;
    return Utf8::decodeWtf8(key->bytes(), key->length);
}

JSONValue JSONValue::valueAt(qsizetype index) const
{
    if (!isObject() || index < 0 || index >= qsizetype(m_slot.object()->count))
        return {};
    return JSONValue(m_slot.object()->entries()[index].value, m_arena);
}

bool operator==(const JSONValue& a, const JSONValue& b)
{
    // Pairs still to compare, instead of recursion.
    std::vector<std::pair<JSONSlot, JSONSlot>> pending { { a.m_slot, b.m_slot } };
    while (!pending.empty()) {
        const auto [left, right] = pending.back();
        pending.pop_back();
        // Number bits carry no tag, so a number paired with a non-number must be rejected before
        // the tags are compared.
        if (left.isNumber() || right.isNumber()) {
            if (!left.isNumber() || !right.isNumber() || !numbersEqual(left.number(), right.number()))
                return false;
            continue;
        }
        if (left.tag() != right.tag())
            return false;
        // Equal bits with equal tags mean the same node, or the same null or boolean.
        if (left == right)
            continue; // the same node, or the same scalar
        switch (left.tag()) {
        case JSONSlot::Tag::String:
            if (!stringsEqual(left.string(), right.string()))
                return false;
            break;
        case JSONSlot::Tag::Array: {
            const JSONArrayNode* x = left.array();
            const JSONArrayNode* y = right.array();
            if (x->count != y->count)
                return false;
            for (quint32 i = 0; i < x->count; ++i)
                pending.emplace_back(x->elements()[i], y->elements()[i]);
            break;
        }
        case JSONSlot::Tag::Object: {
            const JSONObjectNode* x = left.object();
            const JSONObjectNode* y = right.object();
            // Keys are unique within an object, so equal counts plus every key of x found in y
            // means both have the same key set. For example, {a:1, b:2} equals {b:2, a:1}.
            if (x->count != y->count)
                return false;
            for (quint32 i = 0; i < x->count; ++i) {
                const JSONStringNode* key = x->entries()[i].key;
                const JSONObjectNode::Entry* match = y->find(key->bytes(), key->length, key->hash);
                if (!match)
                    return false;
                pending.emplace_back(x->entries()[i].value, match->value);
            }
            break;
        }
        default:
            return false;
        }
    }
    return true;
}
