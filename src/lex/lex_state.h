// The lexical subsystem's part of a run: the language's rules, the number
// base, whether a "/*" is open, and the evaluator's state. The run owns it
// (driver/run_state.h); only lex/ reads it. (The tokenizer's cursor is no
// part of it: each statement sets it anew, and the word readers, inlined
// everywhere, address it directly.)
#pragma once

#include <cstdint>
#include <memory>

#include "lex/dialect.h"
#include "lex/dialect_koral.h"
#include "lex/expression.h"
#include "lex/pass_scoped.h"
#include "lex/preprocessor.h"
#include "lex/source_file.h"
#include "lex/tokenizer.h"

namespace koral {

struct Symbol;

// Brackets and unary operators recurse, so their depth is counted.
struct ExpressionNesting {
    int brackets = 0;        // brackets open around the term being read
    int unary = 0;           // unary operators waiting for their term
    bool abandoned = false;  // too deep: the rest of the expression is skipped
};

struct EvaluatorState {
    // The expression being read: what it has shown so far, its value put in
    // at the end. One record, so that a call starts and returns it whole.
    ExpressionValue result;
    bool final_pass = false;
    uint16_t (*location)() = nullptr;  // where '$' comes from; none: 0
    // The operator read after the last term and not yet applied.
    Symbol* pending_operator = nullptr;
    ExpressionNesting nesting;
    // While set, a name not defined yet takes its value from here; a name
    // missing there sets forward_missing.
    const ForwardValues* forward = nullptr;
    bool forward_missing = false;
};

// What sends every line of the file being read the long way through the
// line loop, kept side by side so that the loop tests them in one step: an
// END that ended the file, an open "/*", and a pre-pass (the C
// preprocessor) that must see each line.
struct LineMarks {
    static constexpr uint8_t END_SEEN = 1;
    static constexpr uint8_t BLOCK_COMMENT = 2;
    static constexpr uint8_t PRE_PASS = 4;
    uint8_t bits = 0;
    bool any() const { return bits != 0; }
    bool has(uint8_t mark) const { return (bits & mark) != 0; }
    void set(uint8_t mark, bool on) { bits = static_cast<uint8_t>(on ? bits | mark : bits & ~mark); }
};

struct LexState {
    const DialectRules* rules = &KORAL_RULES;
    const SyntaxRules* syntax = &KORAL_SYNTAX;
    // What continues a word, after the syntax's rules (tokenizer.h).
    WordCharacters word_characters = make_word_characters(KORAL_SYNTAX.question_mark_names);
    uint16_t number_base = 10;
    LineMarks line_marks;
    // The C preprocessor of a language that has one, made at its first pass.
    PassScoped<Preprocessor> preprocessor;
    // A run held in memory reads these texts instead of files.
    const MemorySources* memory_sources = nullptr;
    EvaluatorState evaluator;
};

LexState& lex_state();

}  // namespace koral
