// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "livestate/spanalarms.h"

#include <deque>
#include <map>
#include <vector>

namespace livestate {

// One span's seconds judged as G.826 judges them, on its CRC-4 blocks
// (1000 a second on an E1): a second with an errored block or a defect is
// errored; one with 30 % of its blocks errored, or a defect, is severely
// errored. Ten severely errored seconds in a row begin unavailable time,
// from the first of them; ten seconds in a row that are not end it, from
// the first of those. Errored and severely errored seconds are counted in
// available time only. The counts are kept per quarter of an hour.
class ErrorSeconds final
{
public:
    static constexpr std::int64_t kSevereBlocks = 300;
    static constexpr int kUnavailabilityRun = 10;

    ErrorSeconds(int trunk, int span) : trunk_(trunk), span_(span) {}

    // The second beginning at `start`, after the one before it.
    void second(calls::Time start, std::int64_t crcErrors, std::int64_t slips, bool defect);
    // The quarters all of whose seconds are judged, oldest first; each once.
    std::vector<ErrorCounts> takeFinished();
    // What is judged so far, every quarter's counts added up.
    const ErrorCounts &totals() const { return totals_; }
    bool unavailable() const { return unavailable_; }
    // Judges the seconds still in doubt as they stand and finishes every
    // quarter, the last one partly heard too.
    void finish();

private:
    struct Second
    {
        calls::Time start;
        bool errored;
        bool severe;
    };
    void judge(const Second &second, bool unavailable);
    void judgeAll(bool unavailable);

    int trunk_;
    int span_;
    bool unavailable_ = false;
    // The run of seconds that may turn the availability, not judged yet.
    std::deque<Second> doubtful_;
    std::map<calls::Time, ErrorCounts> quarters_;
    calls::Time latest_ = 0;
    ErrorCounts totals_;
};

} // namespace livestate
