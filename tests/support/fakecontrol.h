// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ambaro/control.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// A control that records every call made on it and answers from a script.
// Operations answer 0 and properties 0 unless told otherwise.
class FakeControl final : public ambaro::Dispatch
{
public:
    enum class Kind { Invoke, Get, Put, Dll };
    struct Call
    {
        Kind kind;
        int dispid;
        std::vector<ambaro::Variant> args;
    };
    using Answer = std::function<ambaro::Variant(const std::vector<ambaro::Variant> &args)>;

    // Pseudo dispatch ids under which the two DLL functions are journalled.
    static constexpr int kGetE1Number = -1;
    static constexpr int kGetCallerId = -2;

    void answer(int dispid, Answer answer);
    void answer(int dispid, std::int16_t value);
    // Answers by port (the first argument), with a value for the rest.
    void answerByPort(int dispid, std::map<int, std::int16_t> byPort, std::int16_t otherwise);
    void failWith(int dispid, std::string message);

    ambaro::Variant invoke(int dispid, const std::vector<ambaro::Variant> &args) override;
    ambaro::Variant getProperty(int dispid) override;
    void putProperty(int dispid, const ambaro::Variant &value) override;
    void advise(ambaro::EventSink sink) override;

    // Raises an event as the library would, from any thread.
    void raise(int dispid, std::vector<ambaro::Variant> args);
    void journalDll(int pseudoId, std::int32_t port);

    std::vector<Call> calls() const;
    // The calls in a readable form, such as "CreateLogger(1,1)" or
    // "get BoardCount"; with an id, only the calls of that operation.
    std::vector<std::string> journal() const;
    std::vector<std::string> journal(int dispid) const;
    void clearJournal();

    // Writes text into a caller's buffer by the library's own rule (ambaro::writeText): the text
    // and a zero byte, or exactly size bytes when the text does not fit.
    static void writeBuffer(const ambaro::Variant &buffer, std::string_view text, std::size_t size);

private:
    ambaro::Variant answerFor(int dispid, const std::vector<ambaro::Variant> &args);

    mutable std::mutex mutex_;
    std::map<int, Answer> answers_;
    std::map<int, ambaro::Variant> properties_;
    std::vector<Call> calls_;
    ambaro::EventSink sink_;
};

std::string describe(const FakeControl::Call &call);
std::string dispidName(int dispid);
