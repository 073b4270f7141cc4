// SPDX-License-Identifier: Apache-2.0
#include "archiveanswers.h"

#include "jsonreader/document.h"
#include "jsonreader/jsonerror.h"
#include "jsonreader/jsonnode.h"

#include "callrecord/utctime.h"

#include <limits>

namespace archivesender {

namespace {

using jsonreader::kEnglish;

// Every reader below parses through here, so an oversized answer and a malformed one both reach
// the caller as a JsonError.
nlohmann::json answerJson(const Reply &reply)
{
    // Checked before parsing: a cut body is only the start of the JSON, and the parser would blame
    // its syntax instead of its size. The limit of 1024 * 1024 bytes prints as "1 MB".
    if (reply.cutShort)
        throw jsonreader::JsonError("the answer is larger than " +
                                    std::to_string(kLargestAnswer / (1024 * 1024)) + " MB");
    return jsonreader::readJson(reply.body, kEnglish);
}

} // namespace

std::set<std::int64_t> takenIds(const Reply &reply)
{
    const nlohmann::json answer = answerJson(reply);
    const jsonreader::JsonNode taken = jsonreader::JsonNode(answer, kEnglish).member("taken");
    // A set, so an id named twice counts once; an empty list gives an empty set, not an error.
    std::set<std::int64_t> ids;
    for (std::size_t i = 0; i < taken.size(); ++i)
        ids.insert(taken.item(i).integer(0, std::numeric_limits<std::int64_t>::max()));
    return ids;
}

namespace {

// A missing member and a null both give nullopt, an open bound. Text that is no UTC time is an
// error instead, so a garbled bound cannot pass for an open one.
std::optional<calls::Time> optionalTime(const jsonreader::JsonNode &node, std::string_view name)
{
    if (!node.has(name) || node.member(name).value().is_null())
        return std::nullopt;
    const jsonreader::JsonNode member = node.member(name);
    const auto time = calls::parseUtc(member.text());
    if (!time)
        member.fail("must be a UTC time");
    return time;
}

} // namespace

std::vector<DeletionOrder> deletionOrders(const Reply &reply)
{
    const nlohmann::json answer = answerJson(reply);
    const jsonreader::JsonNode list = jsonreader::JsonNode(answer, kEnglish).member("deletions");
    std::vector<DeletionOrder> orders;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const jsonreader::JsonNode item = list.item(i);
        DeletionOrder order;
        order.id = item.member("id").integer(1, std::numeric_limits<std::int64_t>::max());
        order.number = item.member("number").text();
        order.from = optionalTime(item, "from");
        const auto to = optionalTime(item, "to");
        // Unlike "from", an order's end is required, so the nullopt that a null gives is refused
        // here.
        if (!to)
            item.member("to").fail("must be a UTC time");
        order.to = *to;
        const jsonreader::JsonNode kept = item.member("kept");
        for (std::size_t k = 0; k < kept.size(); ++k) {
            // Either end of a kept number's period may be open.
            const jsonreader::JsonNode hold = kept.item(k);
            order.kept.push_back({hold.member("number").text(), optionalTime(hold, "from"),
                                  optionalTime(hold, "to")});
        }
        orders.push_back(std::move(order));
    }
    return orders;
}

std::string archivesWords(const Reply &reply)
{
    try {
        const nlohmann::json answer = answerJson(reply);
        const jsonreader::JsonNode root(answer, kEnglish);
        if (root.has("error") && root.member("error").isText())
            return root.member("error").text();
    } catch (const jsonreader::JsonError &) {
        // Not the archive's own JSON (a proxy's page, say): its start tells
        // more than the reader's reason.
    }
    // Also reached when the JSON holds no "error" text. With status 0 the body is the connection's
    // error, which comes back this way; a body under 200 bytes is returned whole.
    return reply.body.substr(0, 200);
}

} // namespace archivesender
