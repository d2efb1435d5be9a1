#include "lex/line_marks.h"

#include "lex/lex_state.h"

namespace koral {

bool lines_marked()
{
    return lex_state().line_marks.any();
}

bool end_marked()
{
    return lex_state().line_marks.has(LineMarks::END_SEEN);
}

void set_end_marked(bool ended)
{
    lex_state().line_marks.set(LineMarks::END_SEEN, ended);
}

}  // namespace koral
