// SPDX-License-Identifier: Apache-2.0
#include "trafficreader.h"

#include "e1/signalling/r2variants.h"

#include <stdexcept>

namespace {

// The window's stores keep its logger statuses as results, which are
// Brazil's B signals of each meaning, whatever the boards' variant.
const e1::R2Variant &kWindowSignals = e1::kBrazil;

} // namespace

std::vector<traffic::Figures> figuresOfRequest(const std::vector<calls::TrunkSlots> &trunks,
                                               const std::vector<traffic::Period> &periods,
                                               bool summed)
{
    if (!summed && trunks.size() == 1)
        return traffic::figuresOf(trunks.front().quarterHours, periods, kWindowSignals,
                                  traffic::kTrunkChannels);
    std::vector<const traffic::SlotSeries *> series;
    for (const calls::TrunkSlots &trunk : trunks)
        series.push_back(&trunk.quarterHours);
    const int channels =
        traffic::kTrunkChannels * static_cast<int>(std::max<std::size_t>(trunks.size(), 1));
    return traffic::figuresOf(traffic::sumOf(series), periods, kWindowSignals, channels,
                              trunks.size() <= 1);
}

TrafficReader::TrafficReader(std::filesystem::path store, Delivery deliver)
    : file_(std::move(store)), deliver_(std::move(deliver)), thread_([this] { run(); })
{
}

TrafficReader::~TrafficReader()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void TrafficReader::read(std::uint64_t ticket, TrafficRequest request)
{
    {
        const std::lock_guard lock(mutex_);
        waiting_.emplace(ticket, std::move(request));
    }
    wake_.notify_all();
}

void TrafficReader::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || waiting_; });
        if (stopping_)
            return;
        auto [ticket, request] = std::move(*waiting_);
        waiting_.reset();
        lock.unlock();
        deliver_(ticket, answer(request));
        lock.lock();
    }
}

TrafficAnswer TrafficReader::answer(const TrafficRequest &request)
{
    TrafficAnswer answer;
    try {
        if (!store_)
            store_.emplace(file_, calls::CallStore::OpenMode::ReadOnly);
        const traffic::Zone zone = traffic::Zone::local();
        const auto periods = traffic::periodsOf(request.from, request.to, request.by, zone);
        const auto hours =
            traffic::periodsOf(request.from, request.to, traffic::PeriodLength::Hour, zone);
        const auto days =
            traffic::periodsOf(request.from, request.to, traffic::PeriodLength::Day, zone);
        answer.trunks = store_->trafficTrunks();
        if (days.empty())
            return answer;
        const auto trunks =
            store_->traffic({days.front().start, std::max(days.back().end, periods.back().end),
                             request.trunk ? std::optional(request.trunk->site) : std::nullopt,
                             request.trunk ? std::optional(request.trunk->board) : std::nullopt});
        const bool summed = !request.trunk;
        answer.periods = figuresOfRequest(trunks, periods, summed);
        answer.hours = figuresOfRequest(trunks, hours, summed);
        answer.days = figuresOfRequest(trunks, days, summed);
    } catch (const calls::StoreError &error) {
        store_.reset();
        answer.error = error.reason();
    } catch (const std::exception &error) {
        answer.error = error.what();
    }
    return answer;
}
