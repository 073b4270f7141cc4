// SPDX-License-Identifier: Apache-2.0
#include "fakecontrol.h"

#include "ambaro/members.h"
#include "ambaro/textbuffer.h"

#include <stdexcept>

namespace id = ambaro::dispid;

// The two DLL functions are matched first by their pseudo ids, then the member table is asked. An
// id that gives no name, an event's included, is shown as a number, such as "#999".
std::string dispidName(int dispid)
{
    if (dispid == FakeControl::kGetE1Number)
        return std::string(ambaro::exports::GetE1Number);
    if (dispid == FakeControl::kGetCallerId)
        return std::string(ambaro::exports::GetCallerId);
    // The journal holds calls: an event's id is never one of them.
    if (const ambaro::Member *member = ambaro::findMember(dispid);
        member && member->kind != ambaro::Member::Kind::Event)
        return std::string(member->name);
    return std::string("#").append(std::to_string(dispid));
}

namespace {

// The text keeps the types apart: a 16-bit 1 is "1" and a 32-bit 1 is "1L". A buffer's address is
// not shown, as it would differ from run to run. In strings each UTF-16 unit outside ASCII becomes
// one "?".
std::string describeValue(const ambaro::Variant &value)
{
    struct Describe
    {
        std::string operator()(std::monostate) const { return "empty"; }
        std::string operator()(std::int16_t v) const { return std::to_string(v); }
        std::string operator()(std::int32_t v) const { return std::to_string(v) + "L"; }
        std::string operator()(ambaro::PointerInt) const { return "buffer"; }
        std::string operator()(const std::u16string &text) const
        {
            std::string out = "\"";
            for (const char16_t unit : text)
                out += unit < 0x80 ? static_cast<char>(unit) : '?';
            return out + "\"";
        }
    };
    return std::visit(Describe{}, value);
}

} // namespace

std::string describe(const FakeControl::Call &call)
{
    const std::string name = dispidName(call.dispid);
    switch (call.kind) {
    case FakeControl::Kind::Get:
        return "get " + name;
    case FakeControl::Kind::Put:
        // A put is journalled with exactly one argument, the new value; at() throws for a
        // hand-made Call without one.
        return "put " + name + "=" + describeValue(call.args.at(0));
    case FakeControl::Kind::Invoke:
    case FakeControl::Kind::Dll:
        break;
    }
    // Operations and DLL functions share one form: the arguments joined by commas without spaces,
    // and "()" when there are none.
    std::string text = name + "(";
    for (std::size_t i = 0; i < call.args.size(); ++i)
        text.append(i ? "," : "").append(describeValue(call.args[i]));
    return text + ")";
}

// Replaces any earlier script for the id. The other ways of scripting an answer all end here.
void FakeControl::answer(int dispid, Answer answer)
{
    std::lock_guard lock(mutex_);
    answers_[dispid] = std::move(answer);
}

void FakeControl::answer(int dispid, std::int16_t value)
{
    answer(dispid, [value](const auto &) { return ambaro::Variant(value); });
}

// With byPort {2: 5} and otherwise 0, a call for port 2 answers 5 and one for port 3 answers 0.
// The first argument must be a 16-bit integer: std::get throws for another type, and at() when
// there are no arguments.
void FakeControl::answerByPort(int dispid, std::map<int, std::int16_t> byPort,
                               std::int16_t otherwise)
{
    answer(dispid,
           [byPort = std::move(byPort), otherwise](const std::vector<ambaro::Variant> &args) {
               const auto found = byPort.find(std::get<std::int16_t>(args.at(0)));
               return ambaro::Variant(found != byPort.end() ? found->second : otherwise);
           });
}

// The error is thrown when the answer is asked for, after the call has been journalled, so a
// failed call still shows in the journal. Puts ask for no answer and so do not fail.
void FakeControl::failWith(int dispid, std::string message)
{
    answer(dispid, [message = std::move(message)](const auto &) -> ambaro::Variant {
        throw ambaro::DispatchError(message);
    });
}

// The script is copied under the lock and run after it is released. The mutex is not recursive, so
// a script that called back into this control, to raise an event or read the journal, would
// otherwise deadlock.
ambaro::Variant FakeControl::answerFor(int dispid, const std::vector<ambaro::Variant> &args)
{
    Answer answer;
    {
        std::lock_guard lock(mutex_);
        const auto found = answers_.find(dispid);
        if (found != answers_.end())
            answer = found->second;
    }
    if (answer)
        return answer(args);
    return std::int16_t{0};
}

ambaro::Variant FakeControl::invoke(int dispid, const std::vector<ambaro::Variant> &args)
{
    {
        std::lock_guard lock(mutex_);
        calls_.push_back({Kind::Invoke, dispid, args});
    }
    const ambaro::Variant result = answerFor(dispid, args);
    // The script for GetErrorMessage is run for its effect, such as filling a buffer passed in
    // `args`; what it returns is dropped and the caller gets an empty value.
    return dispid == id::GetErrorMessage ? ambaro::Variant{} : result;
}

ambaro::Variant FakeControl::getProperty(int dispid)
{
    {
        std::lock_guard lock(mutex_);
        calls_.push_back({Kind::Get, dispid, {}});
        const auto stored = properties_.find(dispid);
        // A scripted answer wins over a value put earlier; a property with neither reads as 0.
        if (stored != properties_.end() && !answers_.contains(dispid))
            return stored->second;
    }
    return answerFor(dispid, {});
}

void FakeControl::putProperty(int dispid, const ambaro::Variant &value)
{
    std::lock_guard lock(mutex_);
    calls_.push_back({Kind::Put, dispid, {value}});
    properties_[dispid] = value;
}

void FakeControl::advise(ambaro::EventSink sink)
{
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

// Runs the sink on the calling thread, after the lock is released, so the handler may use the
// control in turn. Throws when no sink was advised.
void FakeControl::raise(int dispid, std::vector<ambaro::Variant> args)
{
    ambaro::EventSink sink;
    {
        std::lock_guard lock(mutex_);
        sink = sink_;
    }
    if (!sink)
        throw std::logic_error("no event sink: the control was never used");
    sink(dispid, std::move(args));
}

void FakeControl::journalDll(int pseudoId, std::int32_t port)
{
    std::lock_guard lock(mutex_);
    // The port is narrowed to 16 bits so that the journal shows it as "1" and not "1L".
    calls_.push_back({Kind::Dll, pseudoId, {static_cast<std::int16_t>(port)}});
}

std::vector<FakeControl::Call> FakeControl::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::string> FakeControl::journal() const
{
    std::vector<std::string> out;
    // Works on the copy that calls() returns, so the text is built without holding the lock.
    for (const Call &call : calls())
        out.push_back(describe(call));
    return out;
}

// Matches on the id alone, so for a property both its gets and its puts are listed, in the order
// they were made.
std::vector<std::string> FakeControl::journal(int dispid) const
{
    std::vector<std::string> out;
    for (const Call &call : calls()) {
        if (call.dispid == dispid)
            out.push_back(describe(call));
    }
    return out;
}

void FakeControl::clearJournal()
{
    std::lock_guard lock(mutex_);
    calls_.clear();
}

// The variant carries the buffer's address as an integer. Any other type makes std::get throw, and
// the buffer must have room for `size` bytes.
void FakeControl::writeBuffer(const ambaro::Variant &buffer, std::string_view text,
                              std::size_t size)
{
    ambaro::writeText(reinterpret_cast<char *>(std::get<ambaro::PointerInt>(buffer).value), size,
                      text);
}
