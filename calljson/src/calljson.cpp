// SPDX-License-Identifier: Apache-2.0
#include "calljson/calljson.h"

#include "callrecord/utctime.h"
#include "callstore/columns.h"
#include "jsonreader/document.h"
#include "jsonreader/jsonnode.h"

namespace calls {

namespace {

using jsonreader::JsonNode;
using nlohmann::json;

constexpr std::size_t kMostCallsSent = 1000;

// Narrower than the test in callJson, which writes every column not marked No: a column can be
// written and yet not read back.
bool readFromJson(const Column &column)
{
    return column.json == InJson::Required || column.json == InJson::Optional;
}

// Booleans travel as integers, so only the column's kind tells true from 1. A value that is
// neither number nor text becomes null.
json memberValue(const Column &column, const ColumnValue &value)
{
    if (const auto *number = std::get_if<std::int64_t>(&value))
        return column.kind == ColumnKind::Boolean ? json(*number != 0) : json(*number);
    if (const auto *real = std::get_if<double>(&value))
        return *real;
    if (const auto *text = std::get_if<std::string>(&value))
        return *text;
    return nullptr;
}

// A text member, refused with what is wrong with it.
std::string checkedText(const Column &column, const JsonNode &member)
{
    std::string text = member.text();
    // The parsed time is only a check: the text goes on as it was sent, with or without
    // milliseconds.
    if (column.kind == ColumnKind::Time && !parseUtc(text))
        member.fail("not a UTC time such as 2026-12-14T09:31:05.120Z");
    // A column may have no check of its own; an empty answer from one means the text is fine.
    if (column.problem)
        if (const std::string problem = column.problem(text); !problem.empty())
            member.fail(problem);
    return text;
}

ColumnValue readMember(const Column &column, const JsonNode &call)
{
    // Only an optional member may be missing or null, which gives an empty value. has() comes
    // first, so that member() is asked only for one that is there.
    if (column.json == InJson::Optional &&
        (!call.has(column.name) || call.member(column.name).value().is_null()))
        return {};
    const JsonNode member = call.member(column.name);
    switch (column.kind) {
    case ColumnKind::Integer:
        return member.integer(column.lowest, column.highest);
    case ColumnKind::Boolean:
        // The 1 or 0 that memberValue turns back into true or false.
        return std::int64_t{member.boolean() ? 1 : 0};
    case ColumnKind::Real:
        return member.number(static_cast<double>(column.lowest),
                             static_cast<double>(column.highest));
    case ColumnKind::Text:
    case ColumnKind::Time:
        break;
    }
    return checkedText(column, member);
}

// Walks the columns and not the call's members, so a member that no column reads is ignored, not
// refused.
StoredCall readCall(const JsonNode &call)
{
    call.expectObject();
    StoredCall stored;
    for (const Column &column : kColumns)
        if (readFromJson(column))
            column.set(stored, readMember(column, call));
    return stored;
}

} // namespace

json callJson(const StoredCall &stored)
{
    json call = json::object();
    for (const Column &column : kColumns)
        if (column.json != InJson::No)
            call[column.name] = memberValue(column, column.get(stored));
    return call;
}

json callsJson(const std::vector<StoredCall> &calls)
{
    json list = json::array();
    for (const StoredCall &call : calls)
        list.push_back(callJson(call));
    return {{"calls", list}};
}

std::vector<StoredCall> sentCalls(const json &body)
{
    const JsonNode list = JsonNode(body, jsonreader::kEnglish).member("calls");
    const std::size_t count = list.size();
    // Checked before reserve(), so the limit also bounds the memory set aside.
    if (count > kMostCallsSent)
        list.fail("more than " + std::to_string(kMostCallsSent) + " in one request");
    std::vector<StoredCall> sent;
    sent.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        sent.push_back(readCall(list.item(i)));
    return sent;
}

std::vector<StoredCall> readSentCalls(std::string_view body)
{
    // The parsed document is a temporary that lives until sentCalls returns.
    return sentCalls(jsonreader::readJson(body, jsonreader::kEnglish));
}

} // namespace calls
