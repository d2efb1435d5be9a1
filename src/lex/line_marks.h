// The marks that hold for the file being read and send each of its lines
// the long way through the line loop (END seen, an open "/*", a pre-pass
// engaged): the loop asks for all of them at once.
#pragma once

namespace koral {

bool lines_marked();

// END has ended the file being read (in a language where it does).
bool end_marked();
void set_end_marked(bool ended);

}  // namespace koral
