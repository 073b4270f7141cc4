// SPDX-License-Identifier: Apache-2.0
#include "e1/writer/registerexchanges.h"

#include "e1/signalling/mfsignal.h"

#include <stdexcept>
#include <string>

namespace e1 {

namespace {
int digitSignal(char digit)
{
    const auto value = mfSignal(digit);
    if (!value || *value > 10)
        throw std::invalid_argument(std::string("not a digit: ") + digit);
    return *value;
}

// The variant's signal of the first of the meanings it carries; throws
// when it carries none.
template <typename... Meanings> int signal(const R2Variant &variant, Meanings... meanings)
{
    if (const auto found = variant.signalForAny(meanings...))
        return *found;
    throw std::invalid_argument("the R2 variant " + std::string(variant.name) +
                                " has no signal for a step of this call");
}
} // namespace

std::vector<RegisterExchange> registerExchanges(const CallPlan &call, const R2Variant &variant)
{
    std::vector<int> dialled;
    for (const char digit : call.dialledNumber)
        dialled.push_back(digitSignal(digit));
    if (dialled.empty())
        throw std::invalid_argument("a call needs a dialled number");
    if (call.congestion)
        return {{dialled[0], signal(variant, GroupA::Congestion)}};

    // The backward register's requests in this variant. Where the request
    // for the category changes to group C, the calling number is asked for
    // there, and group C hands back to group A or on to group B.
    const int nextDigit = signal(variant, GroupA::NextDialledDigit, GroupA::NextDigit);
    const int askCategory = signal(variant, GroupA::CategoryThenCallingDigit, GroupA::Category,
                                   GroupA::CategoryThenGroupC);
    const bool groupC = variant.meaningA(askCategory) == GroupA::CategoryThenGroupC;
    const int askCalling = groupC ? signal(variant, GroupC::NextCallingDigit)
                                  : signal(variant, GroupA::NextCallingDigit,
                                           GroupA::CategoryThenCallingDigit, GroupA::NextDigit);
    const int nextDigitAfterCalling =
        groupC ? signal(variant, GroupC::NextDialledDigit) : nextDigit;
    const int addressComplete = signal(variant, GroupA::AddressComplete);
    const int addressCompleteAfterCalling =
        groupC ? signal(variant, GroupC::AddressComplete) : addressComplete;

    std::vector<RegisterExchange> callingNumber{{call.category, askCalling}};
    if (!call.callingNumberRestricted) {
        for (const char digit : call.callingNumber)
            callingNumber.push_back({digitSignal(digit), askCalling});
    }
    const auto endOfCalling = call.callingNumberRestricted ? variant.callingNumberRestricted()
                                                           : variant.endOfCallingNumber();
    if (!endOfCalling)
        throw std::invalid_argument("the R2 variant " + std::string(variant.name) +
                                    " cannot end the calling number");
    // Where dialling ends by time-out, the last digit is asked for the next
    // one; the forward register answers with the end of the dialled number
    // where the variant has it, else the backward one pulses its next request.
    const auto endOfDialling = [&](int next) {
        return RegisterExchange{variant.endOfDialledNumber().value_or(0), next};
    };

    std::vector<RegisterExchange> exchanges;
    if (call.callingNumberFirst) {
        exchanges.push_back({dialled[0], askCategory});
        exchanges.insert(exchanges.end(), callingNumber.begin(), callingNumber.end());
        const bool moreDigits = dialled.size() > 1 || call.pulsedEnd;
        exchanges.push_back(
            {*endOfCalling, moreDigits ? nextDigitAfterCalling : addressCompleteAfterCalling});
        for (std::size_t i = 1; i < dialled.size(); ++i) {
            const bool last = i + 1 == dialled.size();
            exchanges.push_back(
                {dialled[i], last && !call.pulsedEnd ? addressComplete : nextDigit});
        }
        if (call.pulsedEnd)
            exchanges.push_back(endOfDialling(addressComplete));
    } else {
        for (std::size_t i = 0; i < dialled.size(); ++i) {
            const bool last = i + 1 == dialled.size();
            exchanges.push_back({dialled[i], last && !call.pulsedEnd ? askCategory : nextDigit});
        }
        if (call.pulsedEnd)
            exchanges.push_back(endOfDialling(askCategory));
        exchanges.insert(exchanges.end(), callingNumber.begin(), callingNumber.end());
        exchanges.push_back({*endOfCalling, addressCompleteAfterCalling});
    }
    exchanges.push_back({call.category, call.bSignal});
    return exchanges;
}

} // namespace e1
