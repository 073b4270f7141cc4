/*
 * Turns JSON text into a document and gives checked access to its values, reporting each refusal
 * with the place where it happened. readJson feeds the parser's events to a builder that keeps a
 * stack of the open containers; the stack says both where the next value goes and what path an
 * error names. JsonNode then pairs a value with its path, and member and item extend that path on
 * the way down. Its typed readers check kind and range before converting, and end in fail, which
 * throws ConfigError.
 */
#include "config/jsonreader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

namespace ambaro {

namespace {
std::string inQuotes(std::string_view name)
{
    std::string text(1, '"');
    text.append(name);
    text.push_back('"');
    return text;
}

// A stream prints up to six significant digits without trailing zeros, so a limit of 0.5 reads
// "0.5", where std::to_string would give "0.500000".
std::string describe(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

std::string placed(const std::string &path, const std::string &problem)
{
    return path.empty() ? problem : path + ": " + problem;
}

// Builds the document from the parser's events, as nlohmann's own builder
// does, but refuses what that one silently accepts (a repeated member, whose
// last value would win) and names the place of what it refuses.
class DocumentBuilder final : public nlohmann::json::json_sax_t
{
public:
    // Only a view is kept, so the text must outlive the builder; parse_error reads it again to
    // count lines.
    explicit DocumentBuilder(std::string_view text) : text_(text) {}

    // Moves the document out, so it is to be called once, after a parse that succeeded.
    nlohmann::json take() { return std::move(root_); }
    const std::string &problem() const { return problem_; }

    // In all these handlers true lets the parser go on and false stops it; only refuse returns
    // false, after storing the problem.
    bool null() override { return add(nullptr); }
    bool boolean(bool value) override { return add(value); }
    bool number_integer(number_integer_t value) override { return add(value); }
    bool number_unsigned(number_unsigned_t value) override { return add(value); }
    bool number_float(number_float_t value, const string_t &) override { return add(value); }
    bool string(string_t &value) override { return add(std::move(value)); }
    bool binary(binary_t &value) override { return add(nlohmann::json::binary(std::move(value))); }
    bool start_object(std::size_t) override { return open(nlohmann::json::object()); }
    bool start_array(std::size_t) override { return open(nlohmann::json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    // A key arrives only inside an object, so the stack is not empty here. The depth passed to
    // pathOf leaves that object out, because its name still holds an earlier member: for
    // {"a":{"b":1,"b":2}} the message begins with "a", not "a.b".
    bool key(string_t &name) override
    {
        Open &object = open_.back();
        if (object.value->contains(name))
            return refuse(placed(pathOf(open_.size() - 1), "membro repetido \"" + name + "\""));
        // Creates the member as null at once and keeps its slot; place overwrites it when the
        // value arrives.
        object.member = &(*object.value)[name];
        object.name = name;
        return true;
    }

    bool parse_error(std::size_t position, const std::string &token,
                     const nlohmann::json::exception &error) override
    {
        // 406: a number too large for a double, such as 1e400.
        if (error.id == 406)
            return refuse(
                placed(pathOf(open_.size()), "o número " + shortened(token) + " é grande demais"));
        // Tell the line and column of the byte where reading stopped.
        const std::size_t end = std::min(position > 0 ? position - 1 : 0, text_.size());
        int line = 1;
        std::size_t lineStart = 0;
        for (std::size_t i = 0; i < end; ++i) {
            if (text_[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
        }
        return refuse("JSON inválido na linha " + std::to_string(line) + ", coluna " +
                      std::to_string(end - lineStart + 1));
    }

private:
    // An object or array being read, and for an object the member being read.
    struct Open
    {
        // Points into the document being built. It stays valid because only the innermost
        // container grows: an array may move its items when it does, but none of them is open at
        // that moment.
        nlohmann::json *value;
        // Null until the first key, and unused for arrays.
        nlohmann::json *member = nullptr;
        std::string name;
    };

    // The place of the value read next: the slot of the innermost open
    // object's member, or the end of the innermost open array.
    nlohmann::json *place(nlohmann::json value)
    {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Open &parent = open_.back();
        if (parent.value->is_array()) {
            // May move the earlier items, so the address is taken only after the insertion.
            parent.value->push_back(std::move(value));
            return &parent.value->back();
        }
        *parent.member = std::move(value);
        return parent.member;
    }

    bool add(nlohmann::json value)
    {
        place(std::move(value));
        return true;
    }

    bool open(nlohmann::json container)
    {
        // A configuration is a few levels deep; thousands would only cost
        // memory and time.
        if (open_.size() >= kMaxJsonDepth)
            return refuse("JSON aninhado em mais de " + std::to_string(kMaxJsonDepth) + " níveis");
        // The entry must point at the container where place put it, not at the argument, which has
        // been moved from.
        open_.push_back(Open{place(std::move(container)), nullptr, {}});
        return true;
    }

    bool close()
    {
        open_.pop_back();
        return true;
    }

    bool refuse(std::string problem)
    {
        problem_ = std::move(problem);
        return false;
    }

    // The place, as JsonNode names it, of the value inside the first depth
    // open containers: "script[2].call".
    std::string pathOf(std::size_t depth) const
    {
        std::string path;
        for (std::size_t i = 0; i < depth; ++i) {
            const Open &each = open_[i];
            if (each.value->is_array()) {
                // The value inside is the array's last item, or the next one.
                const std::size_t items = each.value->size();
                // With "script" holding two finished steps and a third open, the array has 3 items
                // and the index is 2. For a bad number straight inside [1, 1e400] nothing has been
                // added yet, so the index is the size, 1.
                const std::size_t index = i + 1 < open_.size() ? items - 1 : items;
                path += "[" + std::to_string(index) + "]";
            } else {
                path += (path.empty() ? "" : ".") + each.name;
            }
        }
        return path;
    }

    static std::string shortened(const std::string &token)
    {
        // Keeps a number of hundreds of digits from flooding the message.
        constexpr std::size_t kLongest = 40;
        return token.size() <= kLongest ? token : token.substr(0, kLongest) + "...";
    }

    std::string_view text_;
    nlohmann::json root_;
    std::vector<Open> open_;
    std::string problem_;
};
} // namespace

nlohmann::json readJson(std::string_view text)
{
    DocumentBuilder builder(text);
    // The parse is strict by default, so text after the document is an error too. A false result
    // comes from refuse, hence the problem is set.
    if (!nlohmann::json::sax_parse(text, &builder))
        throw ConfigError(builder.problem());
    return builder.take();
}

JsonNode::JsonNode(const nlohmann::json &value, std::string path)
    : value_(value), path_(std::move(path))
{
}

void JsonNode::fail(const std::string &problem) const
{
    throw ConfigError(path_.empty() ? problem : path_ + ": " + problem);
}

// Answers false for a value that is not an object, where member and allowMembers would throw.
bool JsonNode::has(std::string_view name) const
{
    return value_.is_object() && value_.contains(name);
}

void JsonNode::expectObject() const
{
    if (!value_.is_object())
        fail("deve ser um objeto");
}

void JsonNode::allowMembers(std::initializer_list<std::string_view> names) const
{
    expectObject();
    // One name outside the list is enough to refuse the object, so a misspelt optional member is
    // reported instead of being ignored.
    for (const auto &[name, _] : value_.items()) {
        bool known = false;
        for (const std::string_view allowed : names)
            known = known || name == allowed;
        if (!known)
            fail("membro desconhecido " + inQuotes(name));
    }
}

JsonNode JsonNode::member(std::string_view name) const
{
    expectObject();
    const auto found = value_.find(name);
    const std::string path = path_.empty() ? std::string(name) : path_ + "." + std::string(name);
    // The temporary node only lends its path to the message, which names the absent member rather
    // than its parent. fail throws, so the iterator is not dereferenced at the end.
    if (found == value_.end())
        JsonNode(value_, path).fail("membro obrigatório ausente");
    return JsonNode(*found, path);
}

JsonNode JsonNode::item(std::size_t index) const
{
    // An index out of range throws the JSON library's exception, not ConfigError; callers should
    // stay below size().
    return JsonNode(value_.at(index), path_ + "[" + std::to_string(index) + "]");
}

std::size_t JsonNode::size() const
{
    if (!value_.is_array())
        fail("deve ser uma lista");
    return value_.size();
}

std::int64_t JsonNode::integer(std::int64_t low, std::int64_t high) const
{
    const std::string range = "de " + std::to_string(low) + " a " + std::to_string(high);
    // True for signed and unsigned integers alike, but not for 3.0, which is parsed as a
    // floating-point number.
    if (!value_.is_number_integer())
        fail("deve ser um inteiro " + range);
    // Compared before the conversion to a signed type: 18446744073709551615 would turn into -1
    // there and could pass a range that includes -1.
    if (value_.is_number_unsigned() &&
        value_.get<std::uint64_t>() > static_cast<std::uint64_t>(high))
        fail("deve ser um inteiro " + range);
    const auto number = value_.get<std::int64_t>();
    if (number < low || number > high)
        fail("deve ser um inteiro " + range);
    return number;
}

std::int16_t JsonNode::int16() const
{
    return static_cast<std::int16_t>(integer(std::numeric_limits<std::int16_t>::min(),
                                             std::numeric_limits<std::int16_t>::max()));
}

// Takes the full range of 64 bits, signed or unsigned. A negative value wraps modulo 2^64, so -1
// gives 18446744073709551615; distinct negative seeds stay distinct.
std::uint64_t JsonNode::seed() const
{
    if (value_.is_number_unsigned())
        return value_.get<std::uint64_t>();
    if (!value_.is_number_integer())
        fail("deve ser um inteiro");
    return static_cast<std::uint64_t>(value_.get<std::int64_t>());
}

double JsonNode::number(double low, double high) const
{
    const std::string range = "de " + describe(low) + " a " + describe(high);
    if (!value_.is_number())
        fail("deve ser um número " + range);
    const auto number = value_.get<double>();
    // Written as a negation so that NaN, for which both comparisons are false, would be refused as
    // well.
    if (!(number >= low && number <= high))
        fail("deve ser um número " + range);
    return number;
}

std::string JsonNode::text() const
{
    if (!value_.is_string())
        fail("deve ser um texto");
    return value_.get<std::string>();
}

// Reads an object's key as a 16-bit number, with nullopt for anything else: "-5" gives -5, while
// "", "-", "+5" and "5a" give nothing. Leading zeros are accepted, so "7" and "07" are different
// keys with the same number.
std::optional<std::int16_t> decimalKey(std::string_view key)
{
    const std::string_view digits = key.starts_with('-') ? key.substr(1) : key;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::int16_t value = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), value);
    // The digits are already checked, so what fails here is the range: "32767" passes and "32768"
    // does not.
    if (error != std::errc() || end != key.data() + key.size())
        return std::nullopt;
    return value;
}

} // namespace ambaro
