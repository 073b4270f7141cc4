// SPDX-License-Identifier: Apache-2.0
#include "callstore/columns.h"

#include "callrecord/utctime.h"
#include "e1/signalling/r2variants.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace calls {

namespace {

// Describes the columns of a stored call in one constexpr table: an entry gives a column's name,
// its SQL types and kind, its limits, its place in JSON and CSV, and, where the call itself holds
// the value, lambdas that carry it between a StoredCall and a ColumnValue. The small helpers above
// the table do those conversions in pairs, one out of the call and one back in. Table order
// matters when a call is read back, because a setter may rely on a field set by an earlier one.
// Static assertions check names and order at compile time. Other code gets at the table through
// kColumns or columnNamed.
constexpr std::int64_t kMostInt = std::numeric_limits<int>::max();
// The id is read back as 64 bits with no narrowing, so its limit is that of the full type, while
// columns stored in an int stop at kMostInt or lower.
constexpr std::int64_t kMostInt64 = std::numeric_limits<std::int64_t>::max();
// Boards and ports are counted from 1, a few of them; this bounds a lie.
constexpr std::int64_t kMostBoards = 1'000'000;

// Taking an int64 parameter widens an int field before the ColumnValue is built, so the value sits
// in the int64 alternative, the one wholeIn looks for. Booleans pass through here too, as 1 or 0.
ColumnValue whole(std::int64_t value)
{
    return value;
}

// An absent number becomes the default-constructed ColumnValue and not 0, so a category of 0 stays
// distinct from no category. optionalIntIn is the way back.
ColumnValue optionalWhole(const std::optional<int> &value)
{
    return value ? whole(*value) : ColumnValue();
}

// Times travel as the text formatUtc makes, whatever the database, and timeIn parses that text
// again. A change of format has to be made on both sides.
ColumnValue optionalTime(const std::optional<Time> &time)
{
    return time ? ColumnValue(formatUtc(*time)) : ColumnValue();
}

// Used for the recording's name and hash, where an empty string in the call means there is none.
// Reading back through textIn turns the absent value into an empty string again, so the round trip
// holds.
ColumnValue unlessEmpty(const std::string &text)
{
    return text.empty() ? ColumnValue() : ColumnValue(text);
}

// Only the int64 alternative counts as a number. Nothing is converted: the text "7" or the double
// 7.0 gives nullopt, just as an absent value does.
std::optional<std::int64_t> wholeIn(const ColumnValue &value)
{
    if (const auto *number = std::get_if<std::int64_t>(&value))
        return *number;
    return std::nullopt;
}

// Gives 0 when the value is absent or of another kind, which suits fields that have no absent
// state, such as the pulse count. The restricted flag then reads as false.
int intIn(const ColumnValue &value)
{
    // The cast does not check the range. The Integer columns read this way therefore declare a
    // highest of kMostInt or less, and raising one above that would let the number change silently
    // here.
    return static_cast<int>(wholeIn(value).value_or(0));
}

// Unlike intIn, keeps an absent value absent, so the call's optional category and result are
// cleared and not set to 0. The narrowing relies on the same kMostInt limit.
std::optional<int> optionalIntIn(const ColumnValue &value)
{
    const auto number = wholeIn(value);
    return number ? std::optional(static_cast<int>(*number)) : std::nullopt;
}

// Moves the string out, so the caller's value must not be read afterwards. The setters take their
// ColumnValue by value, which means that only their own copy is emptied. A value that is not text
// gives an empty string.
std::string textIn(ColumnValue &value)
{
    auto *text = std::get_if<std::string>(&value);
    return text ? std::move(*text) : std::string();
}

// Gives nullopt both when the value is not text and when parseUtc finds no time in it. The
// optional times keep that as absent, while the start, which must hold a time, falls back to 0.
std::optional<Time> timeIn(const ColumnValue &value)
{
    const auto *text = std::get_if<std::string>(&value);
    return text ? parseUtc(*text) : std::nullopt;
}

// An empty result means the text is acceptable, otherwise it is the wording of the complaint; the
// other problem functions work the same way. The accepted words come from directionName, which
// also writes the column, so what is written passes the check.
std::string directionProblem(const std::string &text)
{
    if (text == directionName(Direction::Incoming) || text == directionName(Direction::Outgoing))
        return {};
    return "incoming or outgoing, not " + text;
}

// Both the test and the list in the message come from the signalling code, so a variant added
// there is accepted and named here with no change to this function.
std::string variantProblem(const std::string &text)
{
    if (e1::variantNamed(text))
        return {};
    return "one of " + e1::variantNames() + ", not " + text;
}

// The hash is 256 bits, or 32 bytes at two digits each, hence 64 digits. Capitals are refused, so
// one hash has one spelling and can be compared as plain text.
std::string sha256Problem(const std::string &text)
{
    const bool hex = std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
    // The length test also rejects empty text, for which all_of is true.
    return text.size() == 64 && hex ? std::string() : "not 64 lowercase hexadecimal digits";
}

// `duration` comes after `answer`: its value read back sets the clear, the
// answer plus the conversation.
constexpr std::array kTable = {
    Column{.name = "id",
           .sqliteType = "INTEGER",
           .postgresType = "bigint",
           .kind = ColumnKind::Integer,
           .get = [](const StoredCall &s) { return whole(s.id); },
           .set = [](StoredCall &s, ColumnValue v) { s.id = wholeIn(v).value_or(0); },
           .json = InJson::Required,
           .highest = kMostInt64,
           .csvHeader = "id"},
    Column{.name = "site",
           .sqliteType = "TEXT",
           .postgresType = "text",
           .kind = ColumnKind::Text,
           .get = [](const StoredCall &s) { return ColumnValue(s.site); },
           .set = [](StoredCall &s, ColumnValue v) { s.site = textIn(v); },
           .json = InJson::Written,
           .csvHeader = "site"},
    Column{.name = "start",
           .sqliteType = "TEXT",
           .postgresType = "text",
           .kind = ColumnKind::Time,
           .get = [](const StoredCall &s) { return ColumnValue(formatUtc(s.call.seizure)); },
           .set = [](StoredCall &s, ColumnValue v) { s.call.seizure = timeIn(v).value_or(0); },
           .json = InJson::Required,
           .csvHeader = "start"},
    Column{.name = "answer",
           .sqliteType = "TEXT",
           .postgresType = "text",
           .kind = ColumnKind::Time,
           .get = [](const StoredCall &s) { return optionalTime(s.call.answer); },
           .set = [](StoredCall &s, ColumnValue v) { s.call.answer = timeIn(v); },
           .json = InJson::Optional,
           .csvHeader = "answer"},
    Column{.name = "end",
           .sqliteType = "TEXT",
           .postgresType = "text",
           .kind = ColumnKind::Time,
           .get = [](const StoredCall &s) { return optionalTime(s.call.end); },
           .set = [](StoredCall &s, ColumnValue v) { s.call.end = timeIn(v); },
           .json = InJson::Optional,
           .csvHeader = "end"},
    Column{.name = "board",
           .sqliteType = "INTEGER",
           .postgresType = "integer",
           .kind = ColumnKind::Integer,
           .get = [](const StoredCall &s) { return whole(s.call.board); },
           .set = [](StoredCall &s, ColumnValue v) { s.call.board = intIn(v); },
           .json = InJson::Required,
           .highest = kMostBoards,
           .csvHeader = "board"},
    Column{.name = "port",
           .sqliteType = "INTEGER",
           .postgresType = "integer",
           .kind = ColumnKind::Integer,
           .get = [](const StoredCall &s) { return whole(s.call.port); },
           .set = [](StoredCall &s, ColumnValue v) { s.call.port = intIn(v); },
           .json = InJson::Required,
           .highest = kMostBoards,
           .csvHeader = "port"},
    Column{.name = "channel",
           .sqliteType = "INTEGER",
           .postgresType = "integer",
           .kind = ColumnKind::Integer,
           .get = [](const StoredCall &s) { return whole(s.call.channel); },
           .set = [](StoredCall &s, ColumnValue v) { s.call.channel = intIn(v); },
           .json = InJson::Required,
           .lowest = 1,
           .highest = 30,
           .csvHeader = "channel"},
    Column{.name = "direction",
           .sqliteType = "TEXT",
           .postgresType = "text",
           .kind = ColumnKind::Text,
           .get = [](const StoredCall &s) { return ColumnValue(directionName(s.call.direction)); },
           .set =
               [](StoredCall &s, ColumnValue v) {
                   // Text other than the outgoing name, or no text at all, reads as Incoming. The
                   // setter reports nothing; telling a wrong word apart is left to
                   // directionProblem.
                   s.call.direction = textIn(v) == directionName(Direction::Outgoing)
                                          ? Direction::Outgoing
                                          : Direction::Incoming;
               },
           .json = InJson::Required,
           .problem = directionProblem,
           .csvHeader = "direction"},
    Column{.name = "category",
           .sqliteType = "INTEGER",
           .postgresType = "integer",
           .kind = ColumnKind::Integer,
           .get = [](const StoredCall &s) { return optionalWhole(s.call.category); },
           .set = [](StoredCall &s, ColumnValue v) { s.call.category = optionalIntIn(v); },
           .json = InJson::Optional,
           .highest = kMostInt,
           .csvHeader = "category"},
    Column{.name = "ani",
           .sqliteType = "TEXT",
           .postgresType = "text",
           .kind = ColumnKind::Text,
           .get = [](const StoredCall &s) { return ColumnValue(s.call.callingNumber); },
           .set = [](StoredCall &s, ColumnValue v) { s.call.callingNumber = textIn(v); },
           .json = InJson::Required,
           .csvHeader = "ani",
           // As e1decode writes a withheld number.
           .csvText =
               [](const StoredCall &s) {
                   // Only the CSV text is replaced. The column's get still gives the number
                   // itself, with the restriction carried separately by ani_restricted, so a
                   // restricted call can be stored and read back whole.
                   return s.call.callingNumberRestricted ? std::string("restricted")
                                                         : s.call.callingNumber;
               }},
    Column{
        .name = "ani_restricted",
        .sqliteType = "INTEGER",
        .postgresType = "integer",
        .kind = ColumnKind::Boolean,
        .get = [](const StoredCall &s) { return whole(s.call.callingNumberRestricted ? 1 : 0); },
        .set = [](StoredCall &s, ColumnValue v) { s.call.callingNumberRestricted = intIn(v) != 0; },
        .json = InJson::Required},
    Column{.name = "dnis",
           .sqliteType = "TEXT",
           .postgresType = "text",
           .kind = ColumnKind::Text,
           .get = [](const StoredCall &s) { return ColumnValue(s.call.dialledNumber); },
           .set = [](StoredCall &s, ColumnValue v) { s.call.dialledNumber = textIn(v); },
           .json = InJson::Required,
           .csvHeader = "dnis"},
    Column{.name = "result",
           .sqliteType = "INTEGER",
           .postgresType = "integer",
           .kind = ColumnKind::Integer,
           .get = [](const StoredCall &s) { return optionalWhole(s.call.bSignal); },
           .set = [](StoredCall &s, ColumnValue v) { s.call.bSignal = optionalIntIn(v); },
           .json = InJson::Optional,
           .highest = kMostInt,
           .csvHeader = "result"},
    Column{.name = "answered",
           .sqliteType = "INTEGER",
           .postgresType = "integer",
           .kind = ColumnKind::Boolean,
           .get = [](const StoredCall &s) { return whole(s.call.answered() ? 1 : 0); },
           .json = InJson::Written,
           .csvHeader = "answered"},
    // Declared INTEGER by the store's first version, which kept
    // milliseconds; since the second its values are seconds, as REAL.
    Column{
        .name = "duration",
        .sqliteType = "INTEGER",
        .postgresType = "double precision",
        .kind = ColumnKind::Real,
        .get = [](const StoredCall &s) { return ColumnValue(durationSeconds(s.call)); },
        .set =
            [](StoredCall &s, ColumnValue v) {
                // Only a double is taken as seconds; a value held as an int64 or as text leaves
                // the clear as it was.
                const auto *seconds = std::get_if<double>(&v);
                // Without an answer there is no moment to count from, so the clear is left alone.
                // Rounding matters because a decimal fraction is seldom exact in binary: 12.345
                // times 1000 may land just under 12345, and truncating would lose a millisecond.
                // The clear is then the answer plus 12345 ms.
                if (s.call.answer && seconds)
                    s.call.clear = *s.call.answer + milliseconds(std::llround(*seconds * 1000));
            },
        .json = InJson::Required,
        .highest = 1'000'000'000,
        .csvHeader = "duration",
        .csvText = [](const StoredCall &s) { return formatSeconds(s.call.talkTime()); }},
    Column{.name = "recording",
           .sqliteType = "TEXT",
           .postgresType = "text",
           .kind = ColumnKind::Text,
           .get = [](const StoredCall &s) { return unlessEmpty(s.call.recording); },
           .set = [](StoredCall &s, ColumnValue v) { s.call.recording = textIn(v); },
           .json = InJson::Optional,
           .csvHeader = "recording"},
    Column{.name = "recording_sha256",
           .sqliteType = "TEXT",
           .postgresType = "text",
           .kind = ColumnKind::Text,
           .get = [](const StoredCall &s) { return unlessEmpty(s.recordingSha256); },
           .set = [](StoredCall &s, ColumnValue v) { s.recordingSha256 = textIn(v); },
           .json = InJson::Optional,
           .problem = sha256Problem,
           .changesAfterSending = true},
    Column{.name = "recording_removed",
           .sqliteType = "TEXT",
           .postgresType = "text",
           .kind = ColumnKind::Time,
           .get = [](const StoredCall &s) { return optionalTime(s.recordingRemoved); },
           .set = [](StoredCall &s, ColumnValue v) { s.recordingRemoved = timeIn(v); },
           .json = InJson::Optional,
           .changesAfterSending = true},
    // Sites older than the count send none: their calls had none counted.
    Column{.name = "metering_pulses",
           .sqliteType = "INTEGER",
           .postgresType = "integer",
           .kind = ColumnKind::Integer,
           .get = [](const StoredCall &s) { return whole(s.call.meteringPulses); },
           .set = [](StoredCall &s, ColumnValue v) { s.call.meteringPulses = intIn(v); },
           .json = InJson::Optional,
           .highest = kMostInt,
           .csvHeader = "metering_pulses"},
    // The R2 variant the category and the result are numbered in. Sites
    // older than the column send none: their calls were numbered as
    // Brazil's (the window's logger statuses, e1decode's default).
    Column{
        .name = "variant",
        .sqliteType = "TEXT",
        .postgresType = "text",
        .kind = ColumnKind::Text,
        .get = [](const StoredCall &s) { return ColumnValue(s.call.variant); },
        .set =
            [](StoredCall &s, ColumnValue v) {
                // Looks at the alternative directly and not through textIn, which would turn an
                // absent variant into an empty string and hide the case that needs the default.
                auto *text = std::get_if<std::string>(&v);
                // The default applies only when there is no text. An empty text that is present is
                // stored as it is, and variantProblem is what judges it.
                s.call.variant = text ? std::move(*text) : kBrazilVariant;
            },
        .json = InJson::Optional,
        .problem = variantProblem,
        .csvHeader = "variant"},
    // The store's outbox (CallStore::unsentCalls and the marks after it).
    Column{.name = "sent", .sqliteType = "TEXT", .kind = ColumnKind::Time},
    Column{.name = "recording_sent", .sqliteType = "TEXT", .kind = ColumnKind::Time},
    Column{.name = "recording_refused", .sqliteType = "TEXT", .kind = ColumnKind::Time},
    Column{.name = "refused", .sqliteType = "TEXT", .kind = ColumnKind::Time},
    // Why the call has no recording: its file could not be written.
    Column{.name = "recording_failure", .sqliteType = "TEXT", .kind = ColumnKind::Text},
    // The archive's own: its id of the call, and when it stored the
    // recording's file.
    Column{.name = "archive_id", .postgresType = "bigint", .kind = ColumnKind::Integer},
    Column{.name = "recording_received", .postgresType = "text", .kind = ColumnKind::Time},
};

// Returns the first position with that exact name, or the table's size when there is none, a value
// no real entry can have. It is constexpr so that the assertions below can run it while compiling.
constexpr std::size_t indexOf(std::string_view name)
{
    for (std::size_t i = 0; i < kTable.size(); ++i)
        if (kTable[i].name == name)
            return i;
    return kTable.size();
}

// Since indexOf stops at the first match, a repeated name gives itself away at its later position:
// with the same name at 3 and 7, the check at 7 gets 3 back and fails.
constexpr bool namesAreUnique()
{
    for (std::size_t i = 0; i < kTable.size(); ++i)
        if (indexOf(kTable[i].name) != i)
            return false;
    return true;
}

// A lookup by name returns the first match, so a second entry with the same name could never be
// reached through columnNamed.
static_assert(namesAreUnique(), "a column is named once");
// The variant setter falls back on kBrazilVariant while the signalling code has its own name for
// the same variant. If the two drifted apart, calls read with no variant would carry a name that
// differs from the signalling code's.
static_assert(e1::kBrazil.name == kBrazilVariant, "calls older than their variant are Brazil's");
// Here answer is at 3 and duration at 15. Were they swapped, setters run in table order would
// reach the duration with no answer set, skip it, and leave the clear unset. Moving entries is
// otherwise free as far as these checks go.
static_assert(indexOf("answer") < indexOf("duration"), "the clear is read after the answer");

} // namespace

// constinit makes the compiler prove that the span is ready before any dynamic initialisation, so
// static objects in other source files may use it. It views kTable, which lives as long as the
// program. Entries do not fill in everything: answered has no set, and sent has neither get nor
// set, so code walking the span must be ready for those gaps.
constinit const std::span<const Column> kColumns = kTable;

// The reference points into the static table and stays valid for the whole run, so callers may
// keep it. The search is linear and the match exact, including case.
const Column &columnNamed(std::string_view name)
{
    const auto found =
        std::ranges::find_if(kColumns, [&](const Column &column) { return column.name == name; });
    // An unknown name counts as a mistake in the calling code, hence logic_error. The test must
    // come before the dereference, since the end iterator refers to no column.
    if (found == kColumns.end())
        throw std::logic_error("no column " + std::string(name));
    return *found;
}

} // namespace calls
