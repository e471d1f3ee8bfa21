// Finding a row of a built-in table by its name: an open-addressed index of the names,
// built at compile time, so that a lookup costs one hash and usually one comparison.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vorl {

// The hash of the names' first `length` bytes (bytes taken as signed, as the tables have
// always hashed them).
constexpr std::uint32_t nameHash(const char* name, std::size_t length) {
    std::uint32_t h = 0;
    for (std::size_t i = 0; i < length; ++i)
        h = h * 31 + std::uint32_t(std::int32_t(static_cast<signed char>(name[i])));
    return h;
}

constexpr std::size_t nameLength(const char* name) {
    std::size_t n = 0;
    while (name[n] != '\0') ++n;
    return n;
}

// Each slot holds a row index + 1 (0: empty); each row's name length is kept beside it,
// so that a lookup compares lengths before bytes.
template <std::size_t Slots, std::size_t Count>
struct NameIndex {
    static_assert(Count < 255, "row indexes are kept in one byte");
    static_assert(Slots >= 2 * Count, "the index stays at most half full");
    std::array<std::uint8_t, Slots> slots{};
    std::array<std::uint8_t, Count> lengths{};
};

template <std::size_t Slots, typename Row, std::size_t Count>
constexpr NameIndex<Slots, Count> buildNameIndex(const Row (&rows)[Count]) {
    NameIndex<Slots, Count> index{};
    for (std::size_t i = 0; i < Count; ++i) {
        const std::size_t length = nameLength(rows[i].name);
        std::size_t slot = nameHash(rows[i].name, length) % Slots;
        while (index.slots[slot] != 0) slot = (slot + 1) % Slots;
        index.slots[slot] = std::uint8_t(i + 1);
        index.lengths[i] = std::uint8_t(length);
    }
    return index;
}

// The row whose name is the `length` bytes at `name`, or null.
template <std::size_t Slots, typename Row, std::size_t Count>
const Row* findByName(const NameIndex<Slots, Count>& index, const Row (&rows)[Count], const char* name,
                      std::size_t length) {
    std::size_t slot = nameHash(name, length) % Slots;
    while (const std::uint8_t entry = index.slots[slot]) {
        if (index.lengths[entry - 1] == length) {
            // Names are a few bytes long: comparing them in place beats a call.
            const char* candidate = rows[entry - 1].name;
            std::size_t i = 0;
            while (i < length && candidate[i] == name[i]) ++i;
            if (i == length) return &rows[entry - 1];
        }
        slot = (slot + 1) % Slots;
    }
    return nullptr;
}

}  // namespace vorl
