#include "e1/signalling/registerdecoder.h"

#include "e1/signalling/mfsignal.h"

namespace e1 {

namespace {
constexpr int kCallingNumberRestricted = 12;
constexpr int kLastDigit = 10;
// A numbering plan never needs more; a runaway exchange stops here.
constexpr std::size_t kMaxDigits = 32;

namespace groupA {
constexpr int NextDigit = 1;
constexpr int StartAgain = 2;
constexpr int ChangeToGroupB = 3;
constexpr int Congestion = 4;
constexpr int CategoryThenCallingDigit = 5;
constexpr int DigitBeforeLastAgain = 9;
} // namespace groupA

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
        appendDigit(result_.dnis, signal);
        break;
    case Expect::Category:
    case Expect::RepeatedCategory:
        if (!result_.category)
            result_.category = signal;
        break;
    case Expect::CallingDigit:
        if (signal == kCallingNumberRestricted)
            result_.aniRestricted = true;
        else if (signal <= kLastDigit) // I-15, the end, adds nothing
            appendDigit(result_.ani, signal);
        break;
    }
}

void RegisterDecoder::backwardGroupA(int signal)
{
    switch (signal) {
    case groupA::NextDigit:
        expect_ = Expect::DialledDigit;
        break;
    case groupA::StartAgain:
        result_.dnis.clear();
        expect_ = Expect::DialledDigit;
        break;
    case groupA::DigitBeforeLastAgain:
        // The last two digits come again: n−1 now, n after the next A-1.
        result_.dnis.resize(result_.dnis.size() >= 2 ? result_.dnis.size() - 2 : 0);
        expect_ = Expect::DialledDigit;
        break;
    case groupA::ChangeToGroupB:
        expect_ = Expect::RepeatedCategory;
        groupB_ = true;
        break;
    case groupA::Congestion:
        result_.result = signal;
        finished_ = true;
        break;
    case groupA::CategoryThenCallingDigit:
        expect_ = result_.category ? Expect::CallingDigit : Expect::Category;
        break;
    default:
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
    result_.result = signal;
    finished_ = true;
}

} // namespace e1
