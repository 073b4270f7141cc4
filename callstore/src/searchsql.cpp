// SPDX-License-Identifier: Apache-2.0
#include "searchsql.h"

#include "callid.h"
#include "columnsql.h"
#include "numberterms.h"
#include "storable.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace calls::detail {

namespace {

// The expression each order sorts on, as its index is made (schema.cpp), by
// SortColumn.
constexpr std::array<const char *, 7> kSortExpressions = {
    "c.id", "c.port", "c.direction", "c.ani", "c.dnis", "coalesce(c.result, 0)", "c.duration"};

const char *sortExpression(SortColumn column)
{
    return kSortExpressions[static_cast<std::size_t>(column)];
}

// How a statement finds the number part. Through the numbers' index, the
// index gives candidates (numberMatch) and instr() checks each.
enum class NumberLookup {
    None,       // no part
    Scan,       // instr() on each call the statement walks
    LeadIndex,  // the numbers' index leads, walked in id order (newest first)
    IndexedIds, // the ids the numbers' index gives, then sorted
};

class Builder
{
public:
    Builder(const CallFilter &filter, NumberLookup lookup, const std::string &numberMatch)
        : idColumn_(lookup == NumberLookup::LeadIndex ? "calls_numbers.rowid" : "c.id")
    {
        switch (lookup) {
        case NumberLookup::None:
        case NumberLookup::Scan:
            break;
        case NumberLookup::LeadIndex:
            from_ = " FROM calls_numbers CROSS JOIN calls AS c";
            where("calls_numbers MATCH ?");
            bind(numberMatch);
            where("c.id = calls_numbers.rowid");
            break;
        case NumberLookup::IndexedIds:
            where("c.id IN (SELECT rowid FROM calls_numbers WHERE calls_numbers MATCH ?)");
            bind(numberMatch);
            break;
        }
        if (lookup != NumberLookup::None) {
            where("(instr(c.ani, ?) > 0 OR instr(c.dnis, ?) > 0)");
            bind(filter.number);
            bind(filter.number);
        }
        if (filter.from) {
            where(idColumn_ + " >= ?");
            bind(firstIdFrom(*filter.from));
        }
        if (filter.to) {
            where(idColumn_ + " < ?");
            bind(firstIdFrom(*filter.to));
        }
        if (filter.port) {
            // A port that is also a channel's number takes the calls heard
            // outside the boards on that channel; any other port keeps its
            // index.
            if (isChannel(*filter.port)) {
                where("(c.port = ? OR (c.board = 0 AND c.channel = ?))");
                bind(std::int64_t{*filter.port});
            } else {
                where("c.port = ?");
            }
            bind(std::int64_t{*filter.port});
        }
        if (filter.direction) {
            where("c.direction = ?");
            bind(std::string(directionName(*filter.direction)));
        }
        if (filter.answeredOnly)
            where("c.answered = 1");
        if (filter.site) {
            where("c.site = ?");
            bind(*filter.site);
        }
    }

    const std::string &idColumn() const { return idColumn_; }
    void where(const std::string &term) { where_.push_back(term); }
    void bind(std::int64_t number)
    {
        sql_.bindings.push_back({Binding::Kind::Integer, number, 0, {}});
    }
    void bind(double number) { sql_.bindings.push_back({Binding::Kind::Real, 0, number, {}}); }
    void bind(const std::string &text)
    {
        sql_.bindings.push_back({Binding::Kind::Text, 0, 0, text});
    }
    void bind(const PageKey::Value &value)
    {
        std::visit([this](const auto &each) { bind(each); }, value);
    }

    SearchSql select(const std::string &columns, const std::string &tail)
    {
        std::string text = "SELECT " + columns + from_;
        for (std::size_t i = 0; i < where_.size(); ++i)
            text += (i == 0 ? " WHERE " : " AND ") + where_[i];
        sql_.text = text + tail;
        return std::move(sql_);
    }

private:
    std::string idColumn_;
    std::string from_ = " FROM calls AS c";
    std::vector<std::string> where_;
    SearchSql sql_;
};

// Newest (or oldest) first: the primary key is the order, and with a number
// part the numbers' index leads in the same order, so that the walk stops
// at the limit however many calls match.
SearchSql byTime(const CallQuery &query, const std::string &numberMatch)
{
    const char *order = query.descending ? " DESC" : " ASC";
    Builder builder(query.filter,
                    !numberMatch.empty()          ? NumberLookup::LeadIndex
                    : query.filter.number.empty() ? NumberLookup::None
                                                  : NumberLookup::Scan,
                    numberMatch);
    if (query.after) {
        builder.where(builder.idColumn() + (query.descending ? " < ?" : " > ?"));
        builder.bind(query.after->id);
    }
    return builder.select(callColumnsSql(), " ORDER BY " + builder.idColumn() + order + " LIMIT ?");
}

enum class KeysetPart {
    All,       // a first page: the whole order
    SameValue, // the calls with the key's value, after its id
    Beyond,    // the calls past the key's value
};

SearchSql byColumn(const CallQuery &query, NumberLookup lookup, const std::string &numberMatch,
                   KeysetPart part)
{
    const char *order = query.descending ? " DESC" : " ASC";
    const char *past = query.descending ? " < ?" : " > ?";
    const std::string key = sortExpression(query.sortBy);
    Builder builder(query.filter, lookup, numberMatch);
    if (part == KeysetPart::SameValue) {
        builder.where(key + " = ?");
        builder.bind(query.after->value);
        builder.where(std::string("c.id") + past);
        builder.bind(query.after->id);
        return builder.select(callColumnsSql(), std::string(" ORDER BY c.id") + order + " LIMIT ?");
    }
    if (part == KeysetPart::Beyond) {
        builder.where(key + past);
        builder.bind(query.after->value);
    }
    return builder.select(callColumnsSql(),
                          " ORDER BY " + key + order + ", c.id" + order + " LIMIT ?");
}

} // namespace

bool indexesNumber(const CallFilter &filter)
{
    if (!std::all_of(filter.number.begin(), filter.number.end(),
                     [](char c) { return c >= '0' && c <= '9'; }))
        throw std::invalid_argument("a number part is digits only: " + filter.number);
    // A part shorter than a trigram is looked for row by row.
    return filter.number.size() >= kTrigramLength;
}

bool countsNumberMatches(const CallQuery &query)
{
    return indexesNumber(query.filter) && query.sortBy != SortColumn::Start;
}

SearchSql numberMatchesSql(const std::string &numberMatch)
{
    return {"SELECT count(*) FROM (SELECT 1 FROM calls_numbers WHERE calls_numbers MATCH ?1 "
            "LIMIT ?2)",
            {{Binding::Kind::Text, 0, 0, numberMatch}}};
}

std::vector<SearchSql> searchSql(const CallQuery &query, const std::string &numberMatch,
                                 bool fewNumberMatches)
{
    if (query.sortBy == SortColumn::Start)
        return {byTime(query, numberMatch)};
    const NumberLookup lookup = query.filter.number.empty() ? NumberLookup::None
                                : !numberMatch.empty() && fewNumberMatches
                                    ? NumberLookup::IndexedIds
                                    : NumberLookup::Scan;
    if (!query.after)
        return {byColumn(query, lookup, numberMatch, KeysetPart::All)};
    return {byColumn(query, lookup, numberMatch, KeysetPart::SameValue),
            byColumn(query, lookup, numberMatch, KeysetPart::Beyond)};
}

SearchSql countSql(const CallFilter &filter, const std::string &numberMatch)
{
    Builder builder(filter,
                    !numberMatch.empty()    ? NumberLookup::LeadIndex
                    : filter.number.empty() ? NumberLookup::None
                                            : NumberLookup::Scan,
                    numberMatch);
    SearchSql sql = builder.select("1", " LIMIT ?");
    sql.text = "SELECT count(*) FROM (" + sql.text + ")";
    return sql;
}

} // namespace calls::detail

namespace calls {

PageKey pageKey(const StoredCall &stored, SortColumn column)
{
    const CallRecord &call = stored.call;
    switch (column) {
    case SortColumn::Start:
        break;
    case SortColumn::Port:
        return {std::int64_t{call.port}, stored.id};
    case SortColumn::Direction:
        return {std::string(directionName(call.direction)), stored.id};
    case SortColumn::CallingNumber:
        return {call.callingNumber, stored.id};
    case SortColumn::DialledNumber:
        return {call.dialledNumber, stored.id};
    case SortColumn::Result:
        return {std::int64_t{call.bSignal.value_or(0)}, stored.id};
    case SortColumn::Duration:
        return {durationSeconds(call), stored.id};
    }
    return {stored.id, stored.id};
}

} // namespace calls
