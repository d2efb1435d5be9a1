// MPL (macro/mpl.h) in a run: whether it expands the lines now, its state,
// which both passes start afresh so that they read the same text, and the
// host through which it reports and reaches the console.
#pragma once

#include "macro/mpl.h"

namespace koral {

class SourceFile;

// Resets the macros, variables and metacharacter; MPL runs again where the
// language has it.
void mpl_start_pass(int pass);

// Whether MPL expands the lines read now.
bool mpl_enabled();
// $MACRO and $MPL (true), $NOMACRO (false); only where the language has MPL.
void set_mpl_enabled(bool enabled);

// Made on first use, with the language's number format and limits from the
// run's bounds.
mpl::MplState& mpl_state();
mpl::MplHost& mpl_host();
// '%' until %METACHAR changes it.
char mpl_metachar();

// A file read line by line watches for the metacharacter (SourceFile::
// watch_for) while it is on this list; when the metacharacter changes
// under it (an included file says %METACHAR) its watch stops, so that the
// rest of it is looked at for the new one.
void watch_for_metachar(SourceFile& file);
void end_watch(SourceFile& file);
void recheck_watches();

}  // namespace koral
