// SPDX-License-Identifier: Apache-2.0
#include "trafficreader.h"

#include <stdexcept>

std::vector<traffic::Figures> figuresOfRequest(const std::vector<calls::TrunkSlots> &trunks,
                                               const std::vector<traffic::Period> &periods)
{
    // Each trunk's quarter hours are read in the variants of its calls (the
    // window's own are Brazil's: its B signals are logger statuses).
    std::vector<const traffic::VariantSlots *> series;
    for (const calls::TrunkSlots &trunk : trunks)
        for (const traffic::VariantSlots *part : trunk.series())
            series.push_back(part);
    const int channels =
        traffic::kTrunkChannels * static_cast<int>(std::max<std::size_t>(trunks.size(), 1));
    return traffic::figuresOf(series, periods, channels, trunks.size() <= 1);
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
        answer.periods = figuresOfRequest(trunks, periods);
        answer.hours = figuresOfRequest(trunks, hours);
        answer.days = figuresOfRequest(trunks, days);
    } catch (const calls::StoreError &error) {
        store_.reset();
        answer.error = error.reason();
    } catch (const std::exception &error) {
        answer.error = error.what();
    }
    return answer;
}
