#include "driver/depfile.h"

namespace koral {

namespace {

std::string make_escaped(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == ' ' || c == '\t' || c == '#') out.push_back('\\');
        if (c == '$') out.push_back('$');
        out.push_back(c);
    }
    return out;
}

void append_names(std::string& out, std::span<const std::string> names)
{
    for (const std::string& name : names) {
        out.push_back(' ');
        out += make_escaped(name);
    }
}

}  // namespace

std::string dependency_rule(std::span<const std::string> targets,
                            std::span<const std::string> prerequisites)
{
    std::string rule;
    append_names(rule, targets);
    rule.erase(0, 1);
    rule += ":";
    append_names(rule, prerequisites);
    rule += "\n";
    for (size_t i = 1; i < prerequisites.size(); ++i) {
        rule += "\n";
        rule += make_escaped(prerequisites[i]);
        rule += ":\n";
    }
    return rule;
}

}  // namespace koral
