// SPDX-License-Identifier: Apache-2.0
#include "livetrunks.h"

#include "format/signalling.h"
#include "livestate/statusjson.h"

namespace {

constexpr int kMostBoards = 64;

} // namespace

std::optional<LiveTrunks::Place> LiveTrunks::placeOf(std::int32_t port)
{
    if (port < 1 || port > kMostBoards * kPortsPerBoard)
        return std::nullopt;
    const int position = (port - 1) % kPortsPerBoard;
    return Place{(port - 1) / kPortsPerBoard + 1, position < kFirstSpanPorts ? 0 : 1,
                 position % kFirstSpanPorts + 1};
}

livestate::Trunk &LiveTrunks::trunk(int board, calls::Time at)
{
    auto found = trunks_.find(board);
    if (found == trunks_.end()) {
        found = trunks_
                    .try_emplace(board, board, "Placa " + std::to_string(board),
                                 livestate::TrunkReports{reports_.alarm, reports_.quarter})
                    .first;
        changed();
        if (reports_.firstHeard)
            reports_.firstHeard(board, at);
    }
    return found->second;
}

void LiveTrunks::changed()
{
    ++version_;
}

void LiveTrunks::lineSignal(std::int32_t port, int abcd, calls::Time at)
{
    if (const auto place = placeOf(port)) {
        trunk(place->board, at).lineSignal(at, place->side, place->channel, abcd);
        changed();
    }
}

void LiveTrunks::digit(std::int32_t port, int digit, calls::Time at)
{
    if (const auto place = placeOf(port)) {
        trunk(place->board, at)
            .digit(at, place->side, place->channel, static_cast<char>(digit & 0xff));
        changed();
    }
}

void LiveTrunks::callerId(std::int32_t port, const std::string &number, calls::Time at)
{
    if (const auto place = placeOf(port)) {
        trunk(place->board, at).callerId(at, place->side, place->channel, number);
        changed();
    }
}

void LiveTrunks::loggerStatus(std::int32_t port, int status, calls::Time at)
{
    if (const auto place = placeOf(port)) {
        trunk(place->board, at).loggerStatus(at, place->channel, status);
        changed();
    }
}

void LiveTrunks::callIdentified(std::int32_t port, std::optional<bool> incoming,
                                const std::string &callingNumber, const std::string &dialledNumber,
                                calls::Time at)
{
    const auto place = placeOf(port);
    if (!place)
        return;
    livestate::Trunk &heard = trunk(place->board, at);
    const auto direction =
        incoming ? (*incoming ? calls::Direction::Incoming : calls::Direction::Outgoing)
                 : heard.channel(place->channel).direction.value_or(calls::Direction::Incoming);
    heard.callIdentified(at, place->channel, direction, callingNumber, dialledNumber);
    changed();
}

void LiveTrunks::alarm(int card, int e1Id, int code, int data, calls::Time at)
{
    if (card < 1 || card > kMostBoards)
        return;
    livestate::Trunk &heard = trunk(card, at);
    const int span = e1Id == 1 ? 2 : 1;
    if (code == livestate::kCrc4ErrorsCode)
        heard.crcErrors(at, span, data);
    else
        heard.alarm(at, span, code, data == 1);
    changed();
}

void LiveTrunks::tick(calls::Time now)
{
    bool any = false;
    for (auto &[board, trunk] : trunks_) {
        const std::uint64_t before = trunk.version();
        trunk.tick(now);
        any = any || trunk.version() != before;
    }
    if (any)
        changed();
}

void LiveTrunks::boardsStopped(calls::Time now)
{
    for (auto &[board, trunk] : trunks_)
        trunk.finish(now);
    trunks_.clear();
    told_.clear();
    changed();
}

void LiveTrunks::changes(calls::Time now, const std::function<void(const nlohmann::json &)> &take)
{
    for (const auto &[board, trunk] : trunks_) {
        std::uint64_t &told = told_[board];
        if (trunk.version() == told)
            continue;
        take(livestate::trunkJson(trunk, now, told));
        told = trunk.version();
    }
}
