// The symbol table's part of a run: the slots, the records they hold, the
// index from names to slots, and the string space spent. The run owns it
// (driver/run_state.h); only symbols/ reads it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lex/dialect.h"
#include "symbols/symbol_table.h"

namespace koral {

// Name -> slots of the live records of that name, oldest first. The byte
// sum hash piles names made of the same letters onto one home slot, so
// probe runs grow long; every record of one name lies on that name's probe
// run, which never holds an empty slot, and the first match along it is the
// oldest live record. This index gives the same answer without the walk.
// At most one entry per slot can ever exist, so a fixed power-of-two bucket
// array of twice the slot count keeps probing short.
// The slots of one name, oldest first. Nearly every name has one live
// record, kept inline; only redefinitions (SET, DUPSYM, DEFINE over a
// keyword) spill into the vector.
class SlotList {
public:
    bool empty() const { return count_ == 0; }
    uint32_t front() const { return first_; }
    void push_back(uint32_t slot)
    {
        if (count_ == 0)
            first_ = slot;
        else
            more_.push_back(slot);
        ++count_;
    }
    void pop_front()
    {
        if (--count_ != 0) {
            first_ = more_.front();
            more_.erase(more_.begin());
        }
    }

private:
    uint32_t first_ = 0;
    uint32_t count_ = 0;
    std::vector<uint32_t> more_;
};

// With folding (a language whose names are written in any case) every name is keyed by its upper-case form: the
// stored names are folded and a folded lookup folds eight bytes at a step,
// never copying the name. A name written in upper case is found by find.
class NameIndex {
public:
    // Most names are shorter than eight bytes: their key is their bytes,
    // so a match needs no further comparison, and the longer names take
    // their own path so that this one stays small.
    SlotList* find(std::string_view name)
    {
        if (name.size() >= 8) return find_long(name);
        return find_short(name.size(), load_tail(name.data(), name.size()));
    }

    // Whether folding changes name (it holds an ASCII lower-case letter):
    // else a folded lookup finds what find found.
    static bool has_lower(std::string_view name)
    {
        const char* p = name.data();
        size_t n = name.size();
        for (; n >= 8; p += 8, n -= 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            if (fold_word(w) != w) return true;
        }
        const uint64_t tail = load_tail(p, n);
        return fold_word(tail) != tail;
    }

    [[gnu::noinline]] SlotList* find_long(std::string_view name)
    {
        return find_keyed<false>(make_key<false>(name), name);
    }

    SlotList* find_folded(std::string_view name)
    {
        // As find: a short name's key is its folded bytes.
        if (name.size() < 8)
            return find_short(name.size(), fold_word(load_tail(name.data(), name.size())));
        return find_keyed<true>(make_key<true>(name), name);
    }

    // The slots of a name as find_or_add keys it, or nullptr.
    template <bool Fold>
    SlotList* find_keyed_as_stored(std::string_view name)
    {
        return find_keyed<Fold>(make_key<Fold>(name), name);
    }

    template <bool Fold>
    SlotList& find_or_add(std::string_view name)
    {
        const Key key = make_key<Fold>(name);
        uint32_t i = key.hash & MASK;
        for (;; i = (i + 1) & MASK) {
            uint32_t e = buckets_[i];
            if (e == 0) break;
            Entry& entry = entries_[e - 1];
            if (matches<Fold>(entry, key, name)) return entry.slots;
        }
        if (entries_.capacity() == 0) entries_.reserve(INITIAL_ENTRIES);
        buckets_[i] = static_cast<uint32_t>(entries_.size() + 1);
        std::string stored(name);
        if constexpr (Fold)
            for (char& c : stored) c = fold_upper(c);
        entries_.push_back({key, std::move(stored), {}});
        return entries_.back().slots;
    }

    void clear()
    {
        if (entries_.empty()) return;
        buckets_.fill(0);
        entries_.clear();
    }

    // A copy of other with room for the names a run adds, so that the
    // first of them does not move every entry.
    void copy_from(const NameIndex& other)
    {
        buckets_ = other.buckets_;
        entries_.clear();
        entries_.reserve(std::max(other.entries_.size() * 2, INITIAL_ENTRIES));
        entries_.insert(entries_.end(), other.entries_.begin(), other.entries_.end());
    }

private:
    static constexpr uint32_t BUCKETS = 4096;  // a power of two above 2 x 2083
    static constexpr uint32_t MASK = BUCKETS - 1;
    static constexpr uint64_t MULTIPLIER = 0x9E3779B97F4A7C15ull;
    static constexpr size_t INITIAL_ENTRIES = 1024;  // the built-in names and some

    // The hash, the length, the first eight bytes and the eight after them:
    // names are rarely longer than sixteen bytes, so they compare as words
    // without a memcmp.
    struct Key {
        uint32_t hash;
        uint32_t length;
        uint64_t head;
        uint64_t rest = 0;
    };

    struct Entry {
        Key key;
        std::string name;
        SlotList slots;
    };

    // A name of n < 8 bytes, given as its key word.
    SlotList* find_short(size_t n, uint64_t tail)
    {
        const auto hash = static_cast<uint32_t>(((n * MULTIPLIER) ^ tail) * MULTIPLIER >> 32);
        for (uint32_t i = hash & MASK;; i = (i + 1) & MASK) {
            uint32_t e = buckets_[i];
            if (e == 0) return nullptr;
            Entry& entry = entries_[e - 1];
            if (entry.key.head == tail && entry.key.length == n) return &entry.slots;
        }
    }

    template <bool Fold>
    SlotList* find_keyed(const Key& key, std::string_view name)
    {
        for (uint32_t i = key.hash & MASK;; i = (i + 1) & MASK) {
            uint32_t e = buckets_[i];
            if (e == 0) return nullptr;
            Entry& entry = entries_[e - 1];
            if (matches<Fold>(entry, key, name)) return &entry.slots;
        }
    }

    // The ASCII lower-case letters of eight bytes made upper case.
    static uint64_t fold_word(uint64_t w)
    {
        constexpr uint64_t ONES = 0x0101010101010101ull;
        const uint64_t low7 = w & (0x7F * ONES);
        const uint64_t from_a = low7 + (0x80 - 'a') * ONES;      // bit 7: byte >= 'a'
        const uint64_t past_z = low7 + (0x80 - 'z' - 1) * ONES;  // bit 7: byte > 'z'
        const uint64_t lower = from_a & ~past_z & ~w & (0x80 * ONES);
        return w ^ (lower >> 2);
    }

    template <bool Fold>
    static bool matches(const Entry& entry, const Key& key, std::string_view name)
    {
        if (entry.key.hash != key.hash || entry.key.length != key.length ||
            entry.key.head != key.head || entry.key.rest != key.rest)
            return false;
        if (name.size() <= 16) return true;
        if constexpr (Fold) {
            for (size_t i = 16; i < name.size(); ++i)
                if (entry.name[i] != fold_upper(name[i])) return false;
            return true;
        } else {
            return std::memcmp(entry.name.data() + 16, name.data() + 16, name.size() - 16) == 0;
        }
    }

    // The last n < 8 bytes at p as a little-endian word, read with two
    // overlapping loads instead of a byte loop: the bytes both loads see
    // land on the same bits.
    static uint64_t load_tail(const char* p, size_t n)
    {
        if (n >= 4) {
            uint32_t low, high;
            std::memcpy(&low, p, 4);
            std::memcpy(&high, p + n - 4, 4);
            return uint64_t{low} | uint64_t{high} << (8 * (n - 4));
        }
        if (n == 0) return 0;
        const auto byte = [p](size_t i) { return uint64_t{static_cast<unsigned char>(p[i])}; };
        return byte(0) | byte(n / 2) << (8 * (n / 2)) | byte(n - 1) << (8 * (n - 1));
    }

    // Eight bytes a step: names are short, and every word of every
    // statement is looked up.
    template <bool Fold>
    static Key make_key(std::string_view name)
    {
        uint64_t h = name.size() * MULTIPLIER;
        const char* p = name.data();
        size_t n = name.size();
        if (n >= 8 && n < 16) {
            // The common long name, without the loop: one word and a tail.
            uint64_t head;
            std::memcpy(&head, p, 8);
            uint64_t rest = load_tail(p + 8, n - 8);
            if constexpr (Fold) {
                head = fold_word(head);
                rest = fold_word(rest);
            }
            h = (((h ^ head) * MULTIPLIER) ^ rest) * MULTIPLIER;
            return {static_cast<uint32_t>(h >> 32), static_cast<uint32_t>(n), head, rest};
        }
        uint64_t words[2] = {0, 0};  // the key's head and rest
        size_t taken = 0;
        for (; n >= 8; p += 8, n -= 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            if constexpr (Fold) w = fold_word(w);
            if (taken < 2) words[taken++] = w;
            h = (h ^ w) * MULTIPLIER;
        }
        uint64_t tail = load_tail(p, n);
        if constexpr (Fold) tail = fold_word(tail);
        if (taken < 2) words[taken] = tail;
        h = (h ^ tail) * MULTIPLIER;
        return {static_cast<uint32_t>(h >> 32), static_cast<uint32_t>(name.size()), words[0],
                words[1]};
    }

    // Entry number + 1; 0 is an empty bucket, so a fresh index needs no
    // filling.
    std::array<uint32_t, BUCKETS> buckets_{};
    std::vector<Entry> entries_;
};

// Records live for the run at stable addresses (the slots and every caller
// keep pointers), allocated a chunk at a time.
class RecordStore {
public:
    Symbol& add()
    {
        if (used_ == CHUNK) {
            chunks_.push_back(std::make_unique<Symbol[]>(CHUNK));
            used_ = 0;
        }
        return chunks_.back()[used_++];
    }

    void clear()
    {
        chunks_.clear();
        used_ = CHUNK;
    }
    bool empty() const { return chunks_.empty(); }
    size_t size() const { return chunks_.empty() ? 0 : (chunks_.size() - 1) * CHUNK + used_; }

    // A copy of other's records at addresses of its own; the records
    // after the last one used are left as made.
    void copy_from(const RecordStore& other)
    {
        chunks_.clear();
        for (size_t k = 0; k < other.chunks_.size(); ++k) {
            const size_t used = k + 1 == other.chunks_.size() ? other.used_ : CHUNK;
            chunks_.push_back(std::make_unique<Symbol[]>(CHUNK));
            std::copy(other.chunks_[k].get(), other.chunks_[k].get() + used, chunks_.back().get());
        }
        used_ = other.used_;
    }
    // The record's number in the store, counted from its first record.
    size_t number_of(const Symbol* record) const
    {
        for (size_t k = 0; k < chunks_.size(); ++k) {
            const Symbol* base = chunks_[k].get();
            if (record >= base && record < base + CHUNK)
                return k * CHUNK + static_cast<size_t>(record - base);
        }
        return SIZE_MAX;
    }
    Symbol* record(size_t number) const { return chunks_[number / CHUNK].get() + number % CHUNK; }

private:
    static constexpr size_t CHUNK = 512;
    std::vector<std::unique_ptr<Symbol[]>> chunks_;
    size_t used_ = CHUNK;
};

// Where the table grows (DialectRules::growing_tables): the records past
// the fixed slots. They take slot numbers from SYMBOL_TABLE_SIZE on, in the
// order entered, and their names are found here, never in the fixed
// index: the fixed table and its lookups stay as they are, and a name only
// comes here once the fixed slots are all taken.
struct GrownSlots {
    std::vector<Symbol*> records;  // slot SYMBOL_TABLE_SIZE + i
    // Name (folded where names are) -> its slots. A name whose slots were
    // in the fixed index when it needed another is moved here whole, and
    // its fixed entry left empty.
    std::unordered_map<std::string, SlotList> names;
    std::vector<Symbol*> all;  // the fixed slots and the records, for the reports
};

struct TableState {
    SymbolSlots slots{};
    RecordStore records;
    NameIndex index;
    uint16_t next_id = 0;
    int used_slots = 0;       // slots are never given back
    size_t string_bytes = 0;  // charged against SYMBOL_STRING_SPACE
    bool fold = false;
    bool register_aliases = false;
    // With folding: names entered from now on are kept as written and found
    // only so; the first case_free_records records are found in any case.
    bool exact_names = false;
    size_t case_free_records = SIZE_MAX;
    bool grows = false;
    std::unique_ptr<GrownSlots> grown;  // made when the fixed slots are full
};


struct SymbolsState {
    TableState table;
    // Whether any DEFINE was made in the run: lines are then substituted.
    bool definitions_present = false;
};

SymbolsState& symbols_state();

}  // namespace koral
