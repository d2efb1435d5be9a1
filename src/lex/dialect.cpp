#include "lex/dialect.h"

#include "lex/lex_state.h"
#include "lex/tokenizer.h"

namespace koral {

const DialectRules& dialect_rules()
{
    return *lex_state().rules;
}

const SyntaxRules& syntax_rules()
{
    return *lex_state().syntax;
}

void set_dialect_rules(const DialectRules& rules)
{
    lex_state().rules = &rules;
    lex_state().syntax = &rules.syntax;
    lex_state().word_characters = make_word_characters(rules.syntax.question_mark_names);
}

}  // namespace koral
