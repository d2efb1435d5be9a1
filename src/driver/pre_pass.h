// The C preprocessor as a step of the line loop, in a language that has
// one (c_preprocessor): every line the loop cannot pass straight on goes
// through it before the assembler reads it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace koral {

// The start of each pass: no definitions, no open #if block.
void c_preprocessor_start_pass();
// Each file (the source and every include file) has its own #if blocks;
// leaving one reports those it left open.
void c_preprocessor_enter_file();
void c_preprocessor_leave_file();

// One line as read (with its line feed). True when the assembler is to
// read it: text is then the line itself or its substituted copy, kept in
// expanded (the preprocessor's own copy changes with the next line, and an
// include file's lines come before this line is done). False when the
// line was the preprocessor's alone: a directive or a line of a false
// #if branch, listed here, or an #include, listed and read.
bool c_preprocess_line(std::string_view line, std::string_view& text, std::string& expanded,
                       int pass, uint32_t number);

}  // namespace koral
