// Indices found by a hash of what they stand for, in four bytes apiece: for
// the pieces of a split, which may be hundreds of thousands, where a table of
// their keys would take many times the room. The owner keeps the keys, or
// what gives them, and tells two keys of one hash apart; the table keeps no
// more than the indices, at most seven eighths of its slots filled.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace quillan {

class IndexTable {
public:
    // The first index under `hash` that `hashOf` gives `hash` and `matches`
    // takes, if any.
    template <class HashOf, class Matches>
    std::optional<std::uint32_t> Find(std::uint32_t hash, const HashOf& hashOf,
                                      const Matches& matches) const {
        if (m_slots.empty()) return std::nullopt;
        for (std::size_t at = hash & Mask();; at = (at + 1) & Mask()) {
            const std::uint32_t slot = m_slots[at];
            if (slot == kEmpty) return std::nullopt;
            if (hashOf(slot - 1) == hash && matches(slot - 1)) return slot - 1;
        }
    }

    // Keeps `index` under `hash`; `hashOf` gives the hash of any index kept.
    template <class HashOf>
    void Add(std::uint32_t index, std::uint32_t hash, const HashOf& hashOf) {
        if ((m_nFilled + 1) * 8 > m_slots.size() * 7) Grow(hashOf);
        Place(index, hash);
        ++m_nFilled;
    }

    // Gives up `index`, kept under `hash`; the indices after it in its run
    // of slots move back, so that every one stays where a search finds it.
    template <class HashOf>
    void Remove(std::uint32_t index, std::uint32_t hash, const HashOf& hashOf) {
        if (m_slots.empty()) return;
        std::size_t at = hash & Mask();
        while (m_slots[at] != index + 1) {
            if (m_slots[at] == kEmpty) return;
            at = (at + 1) & Mask();
        }
        m_slots[at] = kEmpty;
        --m_nFilled;
        for (std::size_t next = (at + 1) & Mask(); m_slots[next] != kEmpty;
             next = (next + 1) & Mask()) {
            const std::uint32_t moved = m_slots[next];
            m_slots[next] = kEmpty;
            Place(moved - 1, hashOf(moved - 1));
        }
    }

private:
    static constexpr std::uint32_t kEmpty = 0;  // a slot holds its index + 1
    static constexpr std::size_t kFirstSize = 1024;

    std::size_t Mask() const { return m_slots.size() - 1; }

    void Place(std::uint32_t index, std::uint32_t hash) {
        std::size_t at = hash & Mask();
        while (m_slots[at] != kEmpty) at = (at + 1) & Mask();
        m_slots[at] = index + 1;
    }

    template <class HashOf>
    void Grow(const HashOf& hashOf) {
        std::vector<std::uint32_t> old(m_slots.empty() ? kFirstSize : 2 * m_slots.size(), kEmpty);
        old.swap(m_slots);
        for (const std::uint32_t slot : old) {
            if (slot != kEmpty) Place(slot - 1, hashOf(slot - 1));
        }
    }

    std::vector<std::uint32_t> m_slots;
    std::size_t m_nFilled = 0;
};

}  // namespace quillan
