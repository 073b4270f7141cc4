// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/signalling/r2variants.h"

#include <optional>
#include <string>

namespace e1 {

// Follows a compelled MF register exchange as the two registers do: each
// backward signal says, by its meaning in the variant, what the next forward
// signal will mean: a digit of the dialled or of the calling number, the
// dialled number again or its last digits again, the category, address
// complete (the category is repeated, then the B signal), or the end of the
// call's setup (congestion, or a call accepted in group A). A request for
// the category may change to group C, whose requests last until it hands
// back to group A or to group B. The calling number ends with its end
// signal or its restriction; a dialled number's end signal is no digit.
// Before any backward signal the forward side sends the first dialled digit.
class RegisterDecoder final
{
public:
    explicit RegisterDecoder(const R2Variant &variant = kBrazil) : variant_(&variant) {}

    struct Result
    {
        std::string dialledNumber;
        std::string callingNumber;
        bool callingNumberRestricted = false;
        std::optional<int> category;
        // The B signal; after congestion or an acceptance in group A, the
        // variant's B signal of the same meaning.
        std::optional<int> bSignal;
    };

    void forwardSignal(int signal);
    void backwardSignal(int signal);

    // The B signal (or its stand-in) has been received: nothing more will follow.
    bool finished() const { return finished_; }
    const Result &result() const { return result_; }

private:
    enum class Expect { DialledDigit, Category, CallingDigit, RepeatedCategory };
    enum class Group { A, B, C };

    void forwardCallingDigit(int signal);
    void backwardGroupA(int signal);
    void backwardGroupC(int signal);
    // A request for the next calling-number digit, which once the calling
    // number has ended can only be answered with a dialled digit.
    void nextCallingDigit();
    // The last count digits of the dialled number come again.
    void repeatLast(std::size_t count);
    void addressComplete();
    // The exchange ends as the B signal of the meaning would end it.
    void endAs(GroupB meaning, int signal);

    const R2Variant *variant_;
    Result result_;
    Expect expect_ = Expect::DialledDigit;
    Group group_ = Group::A;
    bool callingNumberEnded_ = false;
    bool finished_ = false;
};

} // namespace e1
