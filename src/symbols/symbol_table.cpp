#include "symbols/symbol_table.h"

#include <memory>
#include <string>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lex/dialect.h"
#include "symbols/symbols_state.h"
#include "output/messages.h"

namespace koral {

namespace {
TableState& table()
{
    return symbols_state().table;
}


constexpr std::string_view TYPE_NAMES[] = {
    "ILLEGAL", "MNEMONIC", "PSUDOOP", "OPERATOR", "LABEL",       "CONST",
    "BIT",     "MACRO",    "DEFINE",  "STRUCT",   "ADDRESSMODE", "SEGNAME",
    "REGISTER",
};

// Whether a name found in another spelling stands, where names are exact:
// only the names entered before are found so.
bool entered_case_free(const Symbol* symbol)
{
    return table().records.number_of(symbol) < table().case_free_records;
}

// The fixed slot a record was just entered in (it lies on the probe run
// from its name's hash), or -1.
int fixed_slot_of(const Symbol* record)
{
    int slot = symbol_hash(record->name);
    for (int step = 0; step < SYMBOL_TABLE_SIZE; ++step, slot = (slot + 1) % SYMBOL_TABLE_SIZE) {
        if (table().slots[slot] == record) return slot;
        if (table().slots[slot] == nullptr) return -1;
    }
    return -1;
}

// A keyword's lower-case spelling indexed beside its folded name holds the
// same slots; the record removed goes from both.
void drop_lower_spelling(std::string_view name, uint32_t slot)
{
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lower == name) return;
    SlotList* spelling = table().index.find_keyed_as_stored<false>(lower);
    if (spelling != nullptr && !spelling->empty() && spelling->front() == slot) spelling->pop_front();
}

Symbol* record_at(uint32_t slot)
{
    if (slot < SYMBOL_TABLE_SIZE) return table().slots[slot];
    return table().grown->records[slot - SYMBOL_TABLE_SIZE];
}

// The key of a name among the grown slots' names.
std::string grown_key(std::string_view name)
{
    std::string key(name);
    if (table().fold)
        for (char& c : key) c = fold_upper(c);
    return key;
}

// Out of line: the folded lookup that comes first is on ASM51's path for
// every name written in lower case.
[[gnu::noinline]] SlotList* grown_slots_of(std::string_view name)
{
    if (!table().grown) return nullptr;
    auto& names = table().grown->names;
    const auto found = names.find(grown_key(name));
    return found == names.end() ? nullptr : &found->second;
}

SlotList* live_slots(std::string_view name)
{
    SlotList* slots = nullptr;
    if (!table().fold) {
        slots = table().index.find(name);
    } else {
        if (table().exact_names) {
            SlotList* exact = table().index.find(name);
            if (exact && !exact->empty()) return exact;
        }
        slots = table().index.find_folded(name);
        if (slots && !slots->empty() && table().exact_names &&
            !entered_case_free(table().slots[slots->front()]))
            slots = nullptr;
    }
    if (slots && !slots->empty()) return slots;
    slots = grown_slots_of(name);
    return slots && !slots->empty() ? slots : nullptr;
}

// A name not found as written where names are exact: only a name entered
// before is found in another spelling. Out of the folded lookup, so that
// the common case stays lean.
[[gnu::noinline, gnu::cold]] Symbol* lookup_exact(std::string_view name)
{
    SlotList* slots = live_slots(name);
    return slots ? record_at(slots->front()) : nullptr;
}

// A name not found as written: with folding, another spelling of it may
// be; where the table grows, it may lie past the fixed slots.
// Each step out of line: the folded one is on ASM51's path for every new
// name, and must not pay for the other.
[[gnu::noinline]] Symbol* lookup_folded(std::string_view name)
{
    if (table().exact_names) return lookup_exact(name);
    SlotList* slots = table().index.find_folded(name);
    return slots && !slots->empty() ? table().slots[slots->front()] : nullptr;
}

[[gnu::noinline, gnu::cold]] Symbol* lookup_grown(std::string_view name)
{
    SlotList* slots = grown_slots_of(name);
    return slots && !slots->empty() ? record_at(slots->front()) : nullptr;
}

[[gnu::noinline, gnu::cold]] Symbol* lookup_further(std::string_view name)
{
    // A name written in upper case was looked up as its folded form already.
    if (table().fold && NameIndex::has_lower(name)) {
        if (Symbol* symbol = lookup_folded(name)) return symbol;
    }
    return table().grown ? lookup_grown(name) : nullptr;
}

// The slot list a record of name past the fixed slots joins: the name's
// own there, or its fixed entry's slots moved over (the fixed index keeps
// only fixed slots, so that its lookups need no test for grown ones).
SlotList& grown_list(std::string_view name)
{
    GrownSlots& grown = *table().grown;
    SlotList& list = grown.names[grown_key(name)];
    SlotList* fixed = table().fold ? table().index.find_keyed_as_stored<true>(name)
                                   : table().index.find_keyed_as_stored<false>(name);
    if (fixed && !fixed->empty()) {
        SlotList moved;
        while (!fixed->empty()) {
            moved.push_back(fixed->front());
            fixed->pop_front();
        }
        while (!list.empty()) {
            moved.push_back(list.front());
            list.pop_front();
        }
        list = std::move(moved);
    }
    return list;
}

// A new record, its name and text counted against the string space;
// nullptr (reported) when they do not fit.
Symbol* new_record(std::string_view name, SymbolType type, uint16_t value, SymbolHandler handler,
                   std::string_view text)
{
    const size_t bytes = name.size() + 1 + text.size();
    if (bytes > SYMBOL_STRING_SPACE - table().string_bytes) {
        report_error("No symbol space left for strings");
        return nullptr;
    }
    table().string_bytes += bytes;
    Symbol& record = table().records.add();
    record.name = std::string(name);
    record.text = std::string(text);
    record.value = value;
    record.type = type;
    record.handler = handler;
    record.id = table().next_id++;
    return &record;
}

// A record past the fixed slots, once they are all taken.
Symbol* insert_grown(std::string_view name, SymbolType type, uint16_t value,
                     SymbolHandler handler, std::string_view text)
{
    if (!table().grown) table().grown = std::make_unique<GrownSlots>();
    GrownSlots& grown = *table().grown;
    Symbol* made = new_record(name, type, value, handler, text);
    if (!made) return nullptr;
    Symbol& record = *made;
    const auto slot = static_cast<uint32_t>(SYMBOL_TABLE_SIZE + grown.records.size());
    grown.records.push_back(&record);
    if (!name.empty()) grown_list(name).push_back(slot);
    return &record;
}

}  // namespace

uint16_t no_action(Statement&)
{
    return 0;
}

void set_symbol_case_folding(bool on)
{
    table().fold = on;
}

void set_symbol_table_growth(bool on)
{
    table().grows = on;
}

bool symbol_case_folding()
{
    return table().fold;
}

void set_source_names_exact(bool on)
{
    if (!table().fold) return;
    // The names before the first switch are the case-free ones for the
    // whole run: later passes switch again at the same place.
    if (on && table().case_free_records == SIZE_MAX) table().case_free_records = table().records.size();
    table().exact_names = on;
}

bool source_names_exact()
{
    return table().exact_names;
}

void note_register_alias()
{
    table().register_aliases = true;
}

bool register_aliases_exist()
{
    return table().register_aliases;
}

void symbol_table_clear()
{
    table().register_aliases = false;
    table().exact_names = false;
    table().case_free_records = SIZE_MAX;
    // Start-up clears a table that is still empty; the slots are 16 KB.
    if (table().records.empty()) return;
    table().slots.fill(nullptr);
    table().index.clear();
    table().records.clear();
    table().used_slots = 0;
    table().string_bytes = 0;
    table().grown.reset();
}

int symbol_hash(std::string_view name)
{
    uint16_t sum = 0;
    for (char c : name) sum = static_cast<uint16_t>(sum + static_cast<int8_t>(c));
    uint16_t t = static_cast<uint16_t>(29u * sum);
    return t % SYMBOL_TABLE_SIZE;
}

Symbol* symbol_lookup(std::string_view name)
{
    if (name.empty()) return nullptr;
    // With folding the index holds upper-case names only, so a name written
    // in upper case is found as it stands; only other spellings are folded.
    SlotList* slots = table().index.find(name);
    if (!slots || slots->empty()) return lookup_further(name);
    return table().slots[slots->front()];
}

uint16_t symbol_value_of(std::string_view name)
{
    Symbol* symbol = symbol_lookup(name);
    return symbol ? symbol->value : 0;
}

Symbol* symbol_insert(std::string_view name, SymbolType type, uint16_t value,
                      SymbolHandler handler, std::string_view text)
{
    // A full table is known without walking it: a source can try many
    // thousands of names more.
    if (table().used_slots == SYMBOL_TABLE_SIZE) {
        if (table().grows) return insert_grown(name, type, value, handler, text);
        report_error("Symbol table entry full");
        return nullptr;
    }
    int slot = symbol_hash(name);
    while (table().slots[slot] != nullptr) slot = (slot + 1) % SYMBOL_TABLE_SIZE;
    Symbol* made = new_record(name, type, value, handler, text);
    if (!made) return nullptr;
    Symbol& record = *made;
    table().slots[slot] = &record;
    ++table().used_slots;
    if (!name.empty()) {
        SlotList& slots = table().fold && !table().exact_names ? table().index.find_or_add<true>(name)
                                                                : table().index.find_or_add<false>(name);
        slots.push_back(static_cast<uint32_t>(slot));
    }
    return &record;
}

void symbol_insert_keyword(std::string_view name, SymbolType type, uint16_t value,
                           SymbolHandler handler)
{
    const Symbol* record = symbol_insert(name, type, value, handler);
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (!table().fold) {
        symbol_insert(lower, type, value, handler);
        return;
    }
    // Folding finds the one record in every spelling; a second one would
    // come to light when the first is removed. The lower-case spelling,
    // which sources use most after the upper-case one, is indexed as well,
    // so that it is found without folding.
    // Only for the name's first live record: the spelling must find what
    // the folded name finds.
    if (record == nullptr || lower == name) return;
    const int slot = fixed_slot_of(record);
    const SlotList* folded = table().index.find_keyed_as_stored<true>(name);
    if (slot < 0 || folded == nullptr || folded->front() != static_cast<uint32_t>(slot)) return;
    SlotList& spelling = table().index.find_or_add<false>(lower);
    if (spelling.empty()) spelling.push_back(static_cast<uint32_t>(slot));
}

void symbol_duplicate(std::string_view existing, std::string_view new_name)
{
    Symbol* symbol = symbol_lookup(existing);
    if (!symbol) {
        report_error("Unable to Dup symbol '%.*s'", int(existing.size()), existing.data());
        return;
    }
    // Copy first: the insert may not move records, but keep it obvious.
    SymbolType type = symbol->type;
    uint16_t value = symbol->value;
    SymbolHandler handler = symbol->handler;
    std::string text = symbol->text;
    symbol_insert(new_name, type, value, handler, text);
}

void symbol_remove(std::string_view name, bool complain)
{
    SlotList* live = name.empty() ? nullptr : live_slots(name);
    if (!live) {
        if (complain) report_error("Unable to Undef symbol '%.*s'", int(name.size()), name.data());
        return;
    }
    const uint32_t slot = live->front();
    Symbol* record = record_at(slot);
    live->pop_front();
    if (table().fold && slot < SYMBOL_TABLE_SIZE) {
        // Found by its lower-case spelling (names exact) or by its folded
        // name: the record goes from the other list as well.
        SlotList* folded = table().index.find_keyed_as_stored<true>(record->name);
        if (folded != nullptr && folded != live && !folded->empty() && folded->front() == slot)
            folded->pop_front();
        drop_lower_spelling(record->name, slot);
    }
    record->name.clear();
}

std::string_view symbol_type_name(SymbolType type)
{
    auto code = static_cast<size_t>(type);
    return code < std::size(TYPE_NAMES) ? TYPE_NAMES[code] : TYPE_NAMES[0];
}

// The table's records and index as they stood, and which record each used
// slot held, by number.
struct SymbolTableImage {
    TableState table;
    std::vector<std::pair<uint16_t, uint32_t>> slot_records;
};

namespace {

void copy_table(const TableState& from, TableState& to)
{
    to.records.copy_from(from.records);
    to.index.copy_from(from.index);
    to.next_id = from.next_id;
    to.used_slots = from.used_slots;
    to.string_bytes = from.string_bytes;
    to.fold = from.fold;
    to.register_aliases = from.register_aliases;
    to.exact_names = from.exact_names;
    to.case_free_records = from.case_free_records;
    to.grows = from.grows;
    // The image holds the built-in names, which fit the fixed slots.
    to.grown.reset();
}

}  // namespace

std::shared_ptr<const SymbolTableImage> copy_symbol_table()
{
    auto image = std::make_shared<SymbolTableImage>();
    copy_table(table(), image->table);
    for (size_t slot = 0; slot < table().slots.size(); ++slot)
        if (const Symbol* record = table().slots[slot])
            image->slot_records.emplace_back(static_cast<uint16_t>(slot),
                                             static_cast<uint32_t>(table().records.number_of(record)));
    return image;
}

void restore_symbol_table(const SymbolTableImage& image)
{
    TableState& to = table();
    copy_table(image.table, to);
    to.slots.fill(nullptr);
    for (const auto& [slot, number] : image.slot_records) to.slots[slot] = to.records.record(number);
}

std::span<Symbol* const> symbol_slots()
{
    if (!table().grown) return table().slots;
    // The fixed slots are all taken before any record grows past them, and
    // slots are never given back: only records entered since the last call
    // are added.
    GrownSlots& grown = *table().grown;
    if (grown.all.empty()) grown.all.assign(table().slots.begin(), table().slots.end());
    const size_t listed = grown.all.size() - SYMBOL_TABLE_SIZE;
    grown.all.insert(grown.all.end(), grown.records.begin() + static_cast<std::ptrdiff_t>(listed),
                     grown.records.end());
    return grown.all;
}

}  // namespace koral
