// SPDX-License-Identifier: Apache-2.0
#include "livestate/errorseconds.h"

namespace livestate {

// Judges a span's seconds one at a time and adds them to quarter-hour counts and running totals.
// CRC errors and slips are added at once, but a second that would turn the availability is held
// back until its run reaches ten or is broken. takeFinished() hands out the quarters that no held
// second can still change. Seconds must come in order of time.
void ErrorSeconds::second(calls::Time start, std::int64_t crcErrors, std::int64_t slips,
                          bool defect)
{
    latest_ = start;
    ErrorCounts &quarter = quarters_[quarterOf(start)];
    quarter.trunk = trunk_;
    quarter.span = span_;
    quarter.quarter = quarterOf(start);
    quarter.crcErrors += crcErrors;
    quarter.slips += slips;
    totals_.crcErrors += crcErrors;
    totals_.slips += slips;

    const Second judged{start, crcErrors > 0 || defect, crcErrors >= kSevereBlocks || defect};
    // A second that keeps the availability as it is settles the run before
    // it; one that would turn it waits with the run.
    if (judged.severe != unavailable_) {
        // Nine severe seconds and then a good one are booked as severely errored; a tenth severe
        // one makes all ten unavailable.
        doubtful_.push_back(judged);
        if (static_cast<int>(doubtful_.size()) == kUnavailabilityRun) {
            unavailable_ = !unavailable_;
            judgeAll(unavailable_);
        }
        return;
    }
    judgeAll(unavailable_);
    judge(judged, unavailable_);
}

void ErrorSeconds::judge(const Second &second, bool unavailable)
{
    ErrorCounts &quarter = quarters_[quarterOf(second.start)];
    std::int64_t ErrorCounts::*counted = nullptr;
    if (unavailable)
        counted = &ErrorCounts::unavailableSeconds;
    else if (second.severe)
        counted = &ErrorCounts::severelyErroredSeconds;
    if (counted) {
        ++(quarter.*counted);
        ++(totals_.*counted);
    }
    if (!unavailable && second.errored) {
        ++quarter.erroredSeconds;
        ++totals_.erroredSeconds;
    }
}

void ErrorSeconds::judgeAll(bool unavailable)
{
    for (const Second &second : doubtful_)
        judge(second, unavailable);
    doubtful_.clear();
}

std::vector<ErrorCounts> ErrorSeconds::takeFinished()
{
    const calls::Time open = quarterOf(latest_);
    // A run begun at 10:14:55 keeps the 10:00 quarter back until it is settled, even after 10:15.
    const calls::Time firstDoubtful = doubtful_.empty() ? open : quarterOf(doubtful_.front().start);
    std::vector<ErrorCounts> finished;
    while (!quarters_.empty() && quarters_.begin()->first < firstDoubtful) {
        finished.push_back(quarters_.begin()->second);
        quarters_.erase(quarters_.begin());
    }
    return finished;
}

void ErrorSeconds::finish()
{
    judgeAll(unavailable_);
    // Moves past the last quarter, so that the next takeFinished() returns it too.
    latest_ += kQuarter;
}

} // namespace livestate
