#pragma once

#include <QStringView>
#include <QtGlobal>

#include <array>

// A set of characters as the byte scanner uses it: a byte is looked up as the
// character of the same code, so only the codes 0-255 can ever match and the
// set keeps just those.
class CharacterSet {
public:
    constexpr CharacterSet() = default;
    // The set of the given characters (codes above 255 are left out).
    explicit CharacterSet(QStringView characters)
    {
        for (QChar character : characters)
            add(character.unicode());
    }
    // The set of the characters of a Latin-1 text.
    static constexpr CharacterSet fromLatin1(const char* characters)
    {
        CharacterSet set;
        for (; *characters; ++characters)
            set.add(static_cast<unsigned char>(*characters));
        return set;
    }

    constexpr void add(char16_t character)
    {
        if (character < 256)
            m_bits[character >> 6] |= quint64(1) << (character & 63);
    }
    constexpr bool contains(char16_t character) const
    {
        return character < 256 && containsByte(static_cast<unsigned char>(character));
    }
    constexpr bool containsByte(unsigned char byte) const { return (m_bits[byte >> 6] >> (byte & 63)) & 1; }

    constexpr bool operator==(const CharacterSet&) const = default;

private:
    std::array<quint64, 4> m_bits {};
};
