// SPDX-License-Identifier: Apache-2.0
#include "archiveanswers.h"

#include "jsonreader/document.h"
#include "jsonreader/jsonerror.h"
#include "jsonreader/jsonnode.h"

#include <limits>

namespace archivesender {

namespace {

using jsonreader::kEnglish;

nlohmann::json answerJson(const Reply &reply)
{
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
    std::set<std::int64_t> ids;
    for (std::size_t i = 0; i < taken.size(); ++i)
        ids.insert(taken.item(i).integer(0, std::numeric_limits<std::int64_t>::max()));
    return ids;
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
    return reply.body.substr(0, 200);
}

} // namespace archivesender
