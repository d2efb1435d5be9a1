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

SlotList* live_slots(std::string_view name)
{
    if (!table().fold) {
        SlotList* slots = table().index.find(name);
        return slots && !slots->empty() ? slots : nullptr;
    }
    if (table().exact_names) {
        SlotList* exact = table().index.find(name);
        if (exact && !exact->empty()) return exact;
    }
    SlotList* slots = table().index.find_folded(name);
    if (!slots || slots->empty()) return nullptr;
    return !table().exact_names || entered_case_free(table().slots[slots->front()]) ? slots
                                                                                   : nullptr;
}

// A name not found as written where names are exact: only a name entered
// before is found in another spelling. Out of the folded lookup, so that
// the common case stays lean.
[[gnu::noinline, gnu::cold]] Symbol* lookup_exact(std::string_view name)
{
    SlotList* slots = live_slots(name);
    return slots ? table().slots[slots->front()] : nullptr;
}

// A name not found as written: with folding, another spelling of it may be.
[[gnu::noinline, gnu::cold]] Symbol* lookup_folded(std::string_view name)
{
    if (!table().fold) return nullptr;
    if (table().exact_names) return lookup_exact(name);
    SlotList* slots = table().index.find_folded(name);
    return slots && !slots->empty() ? table().slots[slots->front()] : nullptr;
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
    if (!slots) return lookup_folded(name);
    return slots->empty() ? nullptr : table().slots[slots->front()];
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
        report_error("Symbol table entry full");
        return nullptr;
    }
    int slot = symbol_hash(name);
    while (table().slots[slot] != nullptr) slot = (slot + 1) % SYMBOL_TABLE_SIZE;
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
    table().slots[slot] = &record;
    ++table().used_slots;
    if (!name.empty()) {
        SlotList& slots = table().fold && !table().exact_names ? table().index.find_or_add<true>(name)
                                                                : table().index.find_or_add<false>(name);
        slots.push_back(static_cast<uint16_t>(slot));
    }
    return &record;
}

void symbol_insert_keyword(std::string_view name, SymbolType type, uint16_t value,
                           SymbolHandler handler)
{
    symbol_insert(name, type, value, handler);
    // Folding finds the one record in every spelling; a second one would
    // come to light when the first is removed.
    if (table().fold) return;
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    symbol_insert(lower, type, value, handler);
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
    table().slots[live->front()]->name.clear();
    live->pop_front();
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

const SymbolSlots& symbol_slots()
{
    return table().slots;
}

}  // namespace koral
