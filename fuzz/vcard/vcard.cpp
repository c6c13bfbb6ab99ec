// Reads arbitrary bytes as an address book card, as a folder written by
// any program may hold. The reader must refuse or read without crashing,
// and what it reads must survive the writer: the card written from it
// reads back as an entry that writes the same card again.
#include "platform/contacts/VCard.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<Person> person = VCard::read(bytes);
    if (!person)
        return 0;
    const QByteArray card = VCard::write(*person);
    const std::optional<Person> reread = VCard::read(card);
    if (!reread || VCard::write(*reread) != card)
        std::abort();
    return 0;
}
