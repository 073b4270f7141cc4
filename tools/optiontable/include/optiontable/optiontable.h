// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

// A program's options as one table: each option's name, its argument's name,
// its explanation in --help and what it sets. The parser and the option lines
// of --help are both made from the table, so that no option is listed and not
// read, or read and not listed.
namespace optiontable {

// Thrown by an option's setter for a value it does not take; the message is
// the one the user reads.
class Refused : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// `Parsing` is what the program's options fill in as the command line is
// read: its options, and whatever its checks after the reading need.
template <typename Parsing> using Setter = std::function<void(Parsing &, const std::string &value)>;

template <typename Parsing> struct Option
{
    // "--record".
    std::string name;
    // What --help calls its value ("DIR"); empty for an option without one.
    std::string argument;
    // Its explanation, lines apart by '\n', each begun at the help's column.
    // Empty: the option is listed on the next one's line ("--from T, --to T").
    std::string help;
    // What it does with its value (an empty one for an option without);
    // throws Refused.
    Setter<Parsing> set;
    // What its value is, said when the command line ends before it
    // ("--record needs a folder").
    std::string needs = "a value";
    // --help and --version: the rest of the command line is not read, and
    // the program answers instead of running.
    bool endsReading = false;
};

// An option such as --help or --version, after which nothing is read.
template <typename Parsing>
Option<Parsing> ending(std::string name, std::string help, Setter<Parsing> set)
{
    return {std::move(name), {}, std::move(help), std::move(set), {}, true};
}

// An option as its program's --help lists it, and as a test reads the table.
struct Listing
{
    std::string name;
    std::string argument;
    std::string help;
    bool endsReading = false;
};

template <typename Parsing> std::vector<Listing> listings(const std::vector<Option<Parsing>> &table)
{
    std::vector<Listing> listed;
    for (const Option<Parsing> &option : table)
        listed.push_back({option.name, option.argument, option.help, option.endsReading});
    return listed;
}

// The option lines of --help: two spaces, the name and its argument, then the
// explanation from `column` on, or from the next line when the name leaves no
// space before it.
std::string helpText(const std::vector<Listing> &options, std::size_t column);

template <typename Parsing>
std::string helpText(const std::vector<Option<Parsing>> &table, std::size_t column)
{
    return helpText(listings(table), column);
}

// Text made of lines of at most `width` characters, apart by '\n', broken at
// a space outside parentheses and not before one, so that "ph (the
// Philippines)" stays on one line.
std::string wrapped(const std::string &text, std::size_t width);

// A program's last step once every argument is read: what of the options
// does not go together, as the message the user reads, or empty.
template <typename Parsing> using Finish = std::function<std::string(Parsing &)>;

// Whether a word that is no option of the table is one the user meant as an
// option: a lone "-" is left to be a name.
bool looksLikeOption(const std::string &argument);

// "-h" is read as --help, as by the window.
bool isNamed(const std::string &argument, const std::string &name);

// Reads the arguments into `parsing` by the table, in their order, then
// finishes, unless an option such as --help ended the reading; the first
// problem, or empty. A word that is no option goes to `operand` (e1decode's
// files); without one it is an "unexpected argument".
template <typename Parsing>
std::string read(const std::vector<Option<Parsing>> &table,
                 const std::vector<std::string> &arguments, Parsing &parsing,
                 const std::type_identity_t<Finish<Parsing>> &finish,
                 const std::type_identity_t<Setter<Parsing>> &operand = {})
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        const auto option = std::find_if(table.begin(), table.end(), [&](const auto &candidate) {
            return isNamed(argument, candidate.name);
        });
        try {
            if (option == table.end()) {
                if (looksLikeOption(argument))
                    return "unknown option " + argument;
                if (!operand)
                    return "unexpected argument " + argument;
                operand(parsing, argument);
                continue;
            }
            if (option->argument.empty())
                option->set(parsing, std::string());
            else if (i + 1 == arguments.size())
                return option->name + " needs " + option->needs;
            else
                option->set(parsing, arguments[++i]);
        } catch (const Refused &refusal) {
            return refusal.what();
        }
        if (option->endsReading)
            return {};
    }
    return finish(parsing);
}

// The options a command line gives, or the message that says why it makes
// no sense (and then the options' defaults).
template <typename Options> struct Parsed
{
    Options options;
    std::string error;
};

// Reads a command line into a new `Parsing`, whose member `options` is what
// the program is given.
template <typename Parsing>
Parsed<decltype(Parsing::options)> parse(const std::vector<Option<Parsing>> &table,
                                         const std::vector<std::string> &arguments,
                                         const std::type_identity_t<Finish<Parsing>> &finish,
                                         const std::type_identity_t<Setter<Parsing>> &operand = {})
{
    Parsing parsing;
    if (std::string error = read(table, arguments, parsing, finish, operand); !error.empty())
        return {{}, std::move(error)};
    return {std::move(parsing.options), {}};
}

} // namespace optiontable
