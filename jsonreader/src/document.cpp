// SPDX-License-Identifier: Apache-2.0
#include "jsonreader/document.h"

#include "jsonreader/jsonerror.h"
#include "wording.h"

#include <algorithm>
#include <string>
#include <vector>

namespace jsonreader {

namespace {
// Builds the document from the parser's events, as nlohmann's own builder
// does, but refuses what that one silently accepts (a repeated member, whose
// last value would win) and names the place of what it refuses.
class DocumentBuilder final : public nlohmann::json::json_sax_t
{
public:
    DocumentBuilder(std::string_view text, const Phrases &phrases) : text_(text), phrases_(phrases)
    {
    }

    nlohmann::json take() { return std::move(root_); }
    const std::string &problem() const { return problem_; }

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

    bool key(string_t &name) override
    {
        Open &object = open_.back();
        if (object.value->contains(name))
            return refuse(placed(pathOf(open_.size() - 1), fill(phrases_.repeatedMember, {name})));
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
                placed(pathOf(open_.size()), fill(phrases_.numberTooLarge, {shortened(token)})));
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
        return refuse(
            fill(phrases_.notJson, {std::to_string(line), std::to_string(end - lineStart + 1)}));
    }

private:
    // An object or array being read, and for an object the member being read.
    struct Open
    {
        nlohmann::json *value;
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
        if (open_.size() >= kMaxJsonDepth)
            return refuse(fill(phrases_.nestedTooDeep, {std::to_string(kMaxJsonDepth)}));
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
                const std::size_t index = i + 1 < open_.size() ? items - 1 : items;
                path.append("[").append(std::to_string(index)).append("]");
            } else {
                path += (path.empty() ? "" : ".") + each.name;
            }
        }
        return path;
    }

    static std::string shortened(const std::string &token)
    {
        constexpr std::size_t kLongest = 40;
        return token.size() <= kLongest ? token : token.substr(0, kLongest) + "...";
    }

    std::string_view text_;
    const Phrases &phrases_;
    nlohmann::json root_;
    std::vector<Open> open_;
    std::string problem_;
};
} // namespace

nlohmann::json readJson(std::string_view text, const Phrases &phrases)
{
    DocumentBuilder builder(text, phrases);
    if (!nlohmann::json::sax_parse(text, &builder))
        throw JsonError(builder.problem());
    return builder.take();
}

} // namespace jsonreader
