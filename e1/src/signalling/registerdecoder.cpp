// SPDX-License-Identifier: Apache-2.0
#include "signalling/registerdecoder.h"

#include "e1/signalling/mfsignal.h"

#include <algorithm>

namespace e1 {

namespace {
// A numbering plan never needs more; a runaway exchange stops here.
constexpr std::size_t kMaxDigits = 32;

void appendDigit(std::string &number, int signal)
{
    if (number.size() < kMaxDigits)
        number += mfCharacter(signal);
}
} // namespace

// Reads the signal by what the last backward signal asked for. expect_ is not changed here, so any
// further forward signal is read the same way until a backward one moves it on.
void RegisterDecoder::forwardSignal(int signal)
{
    if (finished_)
        return;
    switch (expect_) {
    case Expect::DialledDigit:
        if (variant_->meaningI(signal) != GroupI::EndOfNumber)
            appendDigit(result_.dialledNumber, signal);
        break;
    case Expect::Category:
    case Expect::RepeatedCategory:
        // The first category stays: the one repeated after address complete fills the field only
        // when none came earlier.
        if (!result_.category)
            result_.category = signal;
        break;
    case Expect::CallingDigit:
        forwardCallingDigit(signal);
        break;
    }
}

void RegisterDecoder::forwardCallingDigit(int signal)
{
    switch (variant_->meaningI(signal)) {
    case GroupI::Digit:
        appendDigit(result_.callingNumber, signal);
        break;
    case GroupI::CallingNumberRestricted:
        result_.callingNumberRestricted = true;
        callingNumberEnded_ = true;
        break;
    case GroupI::EndOrRestrictedCallingNumber:
        // The one signal has two meanings, told apart by what came before it: with no calling
        // digit yet the number is restricted, after "55" it merely ends.
        result_.callingNumberRestricted = result_.callingNumber.empty();
        callingNumberEnded_ = true;
        break;
    case GroupI::EndOfCallingNumber:
    case GroupI::EndOfNumber:
        callingNumberEnded_ = true;
        break;
    case GroupI::Unused:
        break;
    }
}

void RegisterDecoder::nextCallingDigit()
{
    expect_ = callingNumberEnded_ ? Expect::DialledDigit : Expect::CallingDigit;
}

void RegisterDecoder::repeatLast(std::size_t count)
{
    std::string &dialled = result_.dialledNumber;
    // The minimum keeps the subtraction from wrapping below zero: "1234" less 2 leaves "12", while
    // "123" less 4 leaves an empty number.
    dialled.erase(dialled.size() - std::min(count, dialled.size()));
    expect_ = Expect::DialledDigit;
}

void RegisterDecoder::addressComplete()
{
    // From here the next backward signal is stored as the B signal whatever its value, since group
    // B looks up no meaning.
    expect_ = Expect::RepeatedCategory;
    group_ = Group::B;
}

void RegisterDecoder::endAs(GroupB meaning, int signal)
{
    // When the variant has no B signal of this meaning, the group A or C signal that ended the
    // exchange is stored instead.
    result_.bSignal = variant_->signalFor(meaning).value_or(signal);
    finished_ = true;
}

void RegisterDecoder::backwardGroupA(int signal)
{
    switch (variant_->meaningA(signal)) {
    case GroupA::NextDialledDigit:
        expect_ = Expect::DialledDigit;
        break;
    case GroupA::NextCallingDigit:
        nextCallingDigit();
        break;
    case GroupA::NextDigit:
        // One signal asks for both kinds of digit, so the category marks the border: before it the
        // next digit is a dialled one, after it a calling one.
        if (result_.category)
            nextCallingDigit();
        else
            expect_ = Expect::DialledDigit;
        break;
    case GroupA::DialledNumberAgain:
        result_.dialledNumber.clear();
        expect_ = Expect::DialledDigit;
        break;
    // n−k now, the digits after it on the next requests.
    case GroupA::LastButOneAgain:
        // The digit before the last and the last both come again, so two are dropped: "1234"
        // becomes "12", and 3 and 4 are appended anew.
        repeatLast(2);
        break;
    case GroupA::LastButTwoAgain:
        repeatLast(3);
        break;
    case GroupA::LastButThreeAgain:
        repeatLast(4);
        break;
    case GroupA::AddressComplete:
        addressComplete();
        break;
    case GroupA::AddressCompleteAccepted:
        endAs(GroupB::FreeCharged, signal);
        break;
    case GroupA::Congestion:
        endAs(GroupB::Congestion, signal);
        break;
    case GroupA::CategoryThenCallingDigit:
        // The same signal is sent again for each calling digit: the first asks for the category,
        // and those after it find the category known.
        expect_ = result_.category ? Expect::CallingDigit : Expect::Category;
        break;
    case GroupA::Category:
        expect_ = Expect::Category;
        break;
    case GroupA::CategoryThenGroupC:
        expect_ = Expect::Category;
        group_ = Group::C;
        break;
    case GroupA::Unused:
        break;
    }
}

void RegisterDecoder::backwardGroupC(int signal)
{
    switch (variant_->meaningC(signal)) {
    case GroupC::NextCallingDigit:
        nextCallingDigit();
        break;
    case GroupC::NextDialledDigit:
        // Asking for a dialled digit also leaves group C, so the next backward signal is read by
        // its group A meaning.
        expect_ = Expect::DialledDigit;
        group_ = Group::A;
        break;
    case GroupC::AddressComplete:
        addressComplete();
        break;
    case GroupC::Congestion:
        endAs(GroupB::Congestion, signal);
        break;
    case GroupC::Unused:
        break;
    }
}

void RegisterDecoder::backwardSignal(int signal)
{
    if (finished_)
        return;
    switch (group_) {
    case Group::A:
        backwardGroupA(signal);
        break;
    case Group::C:
        backwardGroupC(signal);
        break;
    case Group::B:
        result_.bSignal = signal;
        finished_ = true;
        break;
    }
}

} // namespace e1
