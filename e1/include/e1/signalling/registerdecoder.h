#pragma once

#include <optional>
#include <string>

namespace e1 {

// Follows a compelled MF register exchange as the two registers do: each
// backward signal says what the next forward signal will mean.
//   A-1 next dialled digit; A-2 start again from the first digit; A-9 send
//   the digit before the last again; A-3 change to group B (the category is
//   repeated, then the B signal); A-4 congestion; A-5 the category the first
//   time, then each digit of the calling number (I-12 restricted, I-15 end).
// Before any backward signal the forward side sends the first dialled digit.
class RegisterDecoder final
{
public:
    struct Result
    {
        std::string dnis;
        std::string ani;
        bool aniRestricted = false;
        std::optional<int> category;
        std::optional<int> result; // the B signal, or 4 after A-4
    };

    void forwardSignal(int signal);
    void backwardSignal(int signal);

    // The B signal (or A-4) has been received: nothing more will follow.
    bool finished() const { return finished_; }
    const Result &result() const { return result_; }

private:
    enum class Expect { DialledDigit, Category, CallingDigit, RepeatedCategory };

    void backwardGroupA(int signal);

    Result result_;
    Expect expect_ = Expect::DialledDigit;
    bool groupB_ = false;
    bool finished_ = false;
};

} // namespace e1
