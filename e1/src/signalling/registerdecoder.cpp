#include "e1/signalling/registerdecoder.h"

#include "e1/signalling/mfsignal.h"

namespace e1 {

namespace {
constexpr int kLastDigit = 10;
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
        appendDigit(result_.dnis, signal);
        break;
    case Expect::Category:
    case Expect::RepeatedCategory:
        if (!result_.category)
            result_.category = signal;
        break;
    case Expect::CallingDigit:
        if (signal == mf::CallingNumberRestricted)
            result_.aniRestricted = true;
        else if (signal <= kLastDigit) // I-15, the end, adds nothing
            appendDigit(result_.ani, signal);
        break;
    }
}

void RegisterDecoder::backwardGroupA(int signal)
{
    switch (signal) {
    case mf::NextDigit:
        expect_ = Expect::DialledDigit;
        break;
    case mf::StartAgain:
        result_.dnis.clear();
        expect_ = Expect::DialledDigit;
        break;
    case mf::DigitBeforeLastAgain:
        // The last two digits come again: n−1 now, n after the next A-1.
        result_.dnis.resize(result_.dnis.size() >= 2 ? result_.dnis.size() - 2 : 0);
        expect_ = Expect::DialledDigit;
        break;
    case mf::ChangeToGroupB:
        expect_ = Expect::RepeatedCategory;
        groupB_ = true;
        break;
    case mf::Congestion:
        result_.result = signal;
        finished_ = true;
        break;
    case mf::CategoryThenCallingDigit:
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
