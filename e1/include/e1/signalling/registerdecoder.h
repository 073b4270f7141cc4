// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/signalling/r2variant.h"

#include <optional>
#include <string>

namespace e1 {

// Follows a compelled MF register exchange as the two registers do: each
// backward signal says, by its meaning in the variant, what the next forward
// signal will mean: the next dialled digit, the dialled number again or its
// last two digits again, the category then each calling-number digit (the
// calling number ends with its end signal or its restriction), address
// complete (the category is repeated, then the B signal), or congestion.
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
        std::optional<int> bSignal; // congestion's after A-4
    };

    void forwardSignal(int signal);
    void backwardSignal(int signal);

    // The B signal (or A-4) has been received: nothing more will follow.
    bool finished() const { return finished_; }
    const Result &result() const { return result_; }

private:
    enum class Expect { DialledDigit, Category, CallingDigit, RepeatedCategory };

    void backwardGroupA(int signal);

    const R2Variant *variant_;
    Result result_;
    Expect expect_ = Expect::DialledDigit;
    bool groupB_ = false;
    bool finished_ = false;
};

} // namespace e1
