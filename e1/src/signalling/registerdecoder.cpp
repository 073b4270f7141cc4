// SPDX-License-Identifier: Apache-2.0
#include "e1/signalling/registerdecoder.h"

#include "e1/signalling/mfsignal.h"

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

void RegisterDecoder::forwardSignal(int signal)
{
    if (finished_)
        return;
    switch (expect_) {
    case Expect::DialledDigit:
        appendDigit(result_.dialledNumber, signal);
        break;
    case Expect::Category:
    case Expect::RepeatedCategory:
        if (!result_.category)
            result_.category = signal;
        break;
    case Expect::CallingDigit:
        if (variant_->meaningI(signal) == GroupI::CallingNumberRestricted)
            result_.callingNumberRestricted = true;
        else if (variant_->meaningI(signal) == GroupI::Digit)
            appendDigit(result_.callingNumber, signal);
        break;
    }
}

void RegisterDecoder::backwardGroupA(int signal)
{
    switch (variant_->meaningA(signal)) {
    case GroupA::NextDialledDigit:
        expect_ = Expect::DialledDigit;
        break;
    case GroupA::DialledNumberAgain:
        result_.dialledNumber.clear();
        expect_ = Expect::DialledDigit;
        break;
    case GroupA::LastButOneAgain:
        // The last two digits come again: n−1 now, n after the next request.
        result_.dialledNumber.resize(
            result_.dialledNumber.size() >= 2 ? result_.dialledNumber.size() - 2 : 0);
        expect_ = Expect::DialledDigit;
        break;
    case GroupA::AddressComplete:
        expect_ = Expect::RepeatedCategory;
        groupB_ = true;
        break;
    case GroupA::Congestion:
        // Reported as the B signal of the same meaning would be.
        result_.bSignal = variant_->signalFor(GroupB::Congestion).value_or(signal);
        finished_ = true;
        break;
    case GroupA::CategoryThenCallingDigit:
        expect_ = result_.category ? Expect::CallingDigit : Expect::Category;
        break;
    case GroupA::Unused:
        break;
    }
}

void RegisterDecoder::backwardSignal(int signal)
{
    if (finished_)
        return;
    if (!groupB_) {
        backwardGroupA(signal);
        return;
    }
    result_.bSignal = signal;
    finished_ = true;
}

} // namespace e1
