// SPDX-License-Identifier: Apache-2.0
#include "model/boards.h"

#include "ambaro/dispids.h"
#include "ambaro/modes.h"
#include "model/codes.h"

#include <iostream>
#include <optional>

namespace ambaro {

namespace {
// How often, in real seconds, recordings are written out and flushed.
constexpr double kPumpSeconds = 0.5;

bool validAutoAlarm(int mode)
{
    return mode >= autoalarm::Off && mode <= autoalarm::ReportAndAnswer;
}

bool validRecordFormat(int format)
{
    return format >= recordformat::ALaw && format <= recordformat::MuLaw;
}

// RecordFile's third text: a bitrate in kb/s, digits only; 0 for none.
std::optional<int> bitrateIn(const std::u16string &text)
{
    if (text.size() > 4)
        return std::nullopt;
    int bitrate = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        bitrate = bitrate * 10 + (c - u'0');
    }
    return bitrate;
}

// Whether a recording at path may be asked for the bitrate; a path that is
// not valid UTF-16 names no file, which recording it tells.
bool takesBitrate(const std::u16string &path, int bitrate)
{
    try {
        return Recording::takes(std::filesystem::path(path), bitrate);
    } catch (const std::exception &) {
        return true;
    }
}
} // namespace

Boards::Boards(int boards, Timeline &timeline, EventQueue &events, double speed)
    : boards_(boards), timeline_(timeline), events_(events), speed_(speed),
      ports_(static_cast<std::size_t>(boards * kPortsPerBoard)),
      channels_(static_cast<std::size_t>(boards * kChannelsPerBoard)),
      cards_(static_cast<std::size_t>(boards)), signalLost_(static_cast<std::size_t>(boards)),
      heldSound_(static_cast<std::size_t>(boards * kChannelsPerBoard)),
      raisedUntil_(static_cast<std::size_t>(boards))
{
}

Boards::~Boards()
{
    closeRecordings();
}

std::int16_t Boards::portCheck(int number) const
{
    if (!driverEnabled_)
        return code::DriverNotEnabled;
    return validPort(number) ? code::Ok : code::UnknownPort;
}

std::int16_t Boards::cardCheck(int card) const
{
    if (!driverEnabled_)
        return code::DriverNotEnabled;
    return validCard(card) ? code::Ok : code::UnknownCard;
}

std::int16_t Boards::enableDriver(bool force)
{
    if (!force) {
        if (driverEnabled_)
            return code::DriverAlreadyEnabled;
        if (boards_ == 0)
            return code::NoBoards;
    }
    driverEnabled_ = true;
    return code::Ok;
}

std::int16_t Boards::disableDriver(bool force)
{
    if (!force && !driverEnabled_)
        return code::DriverNotEnabled;
    // Stopping the driver ends every recording and releases every port.
    for (int number = 1; number <= static_cast<int>(ports_.size()); ++number) {
        if (port(number).recording)
            stopRecording(number, stopstatus::DriverDisabled);
        port(number) = Port{};
    }
    for (Card &card : cards_)
        card = Card{};
    driverEnabled_ = false;
    return code::Ok;
}

std::int16_t Boards::setStartupParameter(int value, bool force)
{
    if (!force) {
        if (!driverEnabled_)
            return code::DriverNotEnabled;
        if (value < 0)
            return code::InvalidParameter;
    }
    return code::Ok;
}

std::int16_t Boards::setCardSync(int card, int mode, bool force)
{
    if (!force) {
        if (const auto check = cardCheck(card))
            return check;
        if (mode < cardsync::Internal || mode > cardsync::Bus)
            return code::InvalidParameter;
    }
    // A passive tap takes its clock from the line whatever is chosen; the
    // choice is only checked.
    return code::Ok;
}

std::int16_t Boards::setAutoAlarm(int card, int mode, bool force)
{
    if (!force) {
        if (const auto check = cardCheck(card))
            return check;
        if (!validAutoAlarm(mode))
            return code::InvalidParameter;
    }
    if (validCard(card) && validAutoAlarm(mode))
        cards_[static_cast<std::size_t>(card - 1)].autoAlarm = mode;
    return code::Ok;
}

std::int16_t Boards::createLogger(int number, int mode, bool force)
{
    if (!force) {
        if (const auto check = portCheck(number))
            return check;
        if (mode != loggermode::PassiveR2)
            return code::InvalidParameter;
        if (port(number).logger)
            return code::LoggerExists;
    }
    if (validPort(number)) {
        port(number).logger = true;
    }
    return code::Ok;
}

std::int16_t Boards::destroyLogger(int number, bool force)
{
    if (!force) {
        if (const auto check = portCheck(number))
            return check;
        if (!port(number).logger)
            return code::NoLogger;
    }
    if (validPort(number)) {
        if (port(number).recording)
            stopRecording(number, stopstatus::LoggerDestroyed);
        port(number).logger = false;
    }
    return code::Ok;
}

std::int16_t Boards::setRecordFormat(int number, int format, bool force)
{
    if (!force) {
        if (const auto check = portCheck(number))
            return check;
        if (!validRecordFormat(format))
            return code::InvalidParameter;
    }
    if (validPort(number) && validRecordFormat(format))
        port(number).recordFormat = format;
    return code::Ok;
}

std::int16_t Boards::enableInputBuffer(int number, int mode, bool force)
{
    if (!force) {
        if (const auto check = portCheck(number))
            return check;
        if (mode < inputbuffer::Armed || mode > inputbuffer::Recording)
            return code::InvalidParameter;
    }
    if (validPort(number)) {
        port(number).inputBuffer = true;
        port(number).inputMode = mode;
    }
    return code::Ok;
}

std::int16_t Boards::disableInputBuffer(int number, bool force)
{
    if (!force) {
        if (const auto check = portCheck(number))
            return check;
    }
    if (validPort(number))
        port(number).inputBuffer = false;
    return code::Ok;
}

std::int16_t Boards::recordFile(int number, const std::u16string &path,
                                const std::u16string &bitrateText, bool force)
{
    const std::optional<int> bitrate = bitrateIn(bitrateText);
    if (!force) {
        if (const auto check = portCheck(number))
            return check;
        if (!port(number).logger)
            return code::NoLogger;
        if (port(number).recording)
            return code::AlreadyRecording;
        if (!bitrate || !takesBitrate(path, *bitrate))
            return code::InvalidParameter;
    }
    if (!validPort(number) || port(number).recording)
        return code::Ok;
    std::unique_ptr<Recording> recording;
    if (!path.empty()) {
        try {
            recording = Recording::start(std::filesystem::path(path), port(number).recordFormat,
                                         bitrate.value_or(0), timeline_.now(), speed_);
        } catch (const std::exception &) {
            // A path that is not valid UTF-16 names no file.
        }
    }
    if (!recording)
        return force ? code::Ok : code::FileNotCreated;
    const Channel &heard = channel(channelOf(number));
    recording->setSound(heard.sound, heard.soundSeed, timeline_.now() - heard.soundSince);
    port(number).recording = std::move(recording);
    raise(dispid::OnRecordStart, {i16(number)});
    if (fedSound_) {
        // A capture board's recording holds the call its port's consumer
        // hears, from where the consumer is; a call already over leaves
        // nothing to record.
        const int index = channelOf(number);
        const calls::Time position = consumerAt(index / kChannelsPerBoard);
        const std::optional<calls::Time> call =
            heldSound_[static_cast<std::size_t>(index)].callAt(position);
        if (!call) {
            stopRecording(number, stopstatus::Requested);
            return code::Ok;
        }
        port(number).recording->follow(*call, HeldSound::sampleAt(*call, position));
    }
    schedulePump();
    return code::Ok;
}

std::int16_t Boards::stopRecordFile(int number, bool force)
{
    if (!force) {
        if (const auto check = portCheck(number))
            return check;
        if (!port(number).recording)
            return code::NotRecording;
    }
    if (validPort(number) && port(number).recording)
        stopRecording(number, stopstatus::Requested);
    return code::Ok;
}

void Boards::stopRecording(int number, std::int16_t stopStatus)
{
    if (fedSound_ && stopStatus != stopstatus::WriteFailed &&
        !hearUpTo(number, consumerAt(channelOf(number) / kChannelsPerBoard)))
        stopStatus = stopstatus::WriteFailed;
    auto recording = std::move(port(number).recording);
    // A capture board's recording that holds nothing of its call (asked
    // once the call was over, or stopped before its first sound) leaves no
    // file, and says why.
    if (fedSound_ && recording->empty()) {
        recording->discard();
        raise(dispid::OnRecordStop, {i16(number), stopstatus::WriteFailed});
        raise(dispid::OnErrorDetected, {i16(cardOf(number)), stopStatus == stopstatus::WriteFailed
                                                                 ? boarderror::RecordingNotWritten
                                                                 : boarderror::CallNotHeard});
        return;
    }
    const bool finished = recording->finish(timeline_.now());
    if (!finished)
        std::cerr << "ambaro: the recording of port " << number << " could not be written\n";
    raise(dispid::OnRecordStop, {i16(number), stopStatus});
    // The program learns of the loss as of any trouble of the card, not only
    // from the stop's status.
    if (!finished || stopStatus == stopstatus::WriteFailed)
        raise(dispid::OnErrorDetected,
              {i16(cardOf(number)), std::int16_t{boarderror::RecordingNotWritten}});
}

std::int16_t Boards::boardCount() const
{
    return driverEnabled_ ? i16(boards_) : std::int16_t{0};
}

std::int16_t Boards::portCount() const
{
    return driverEnabled_ ? i16(boards_ * kPortsPerBoard) : std::int16_t{0};
}

std::int16_t Boards::firmwareVersion() const
{
    return driverEnabled_ ? kFirmwareVersion : std::int16_t{0};
}

std::int16_t Boards::callDirection(int number) const
{
    if (const auto check = portCheck(number))
        return check;
    const auto &call = channels_[static_cast<std::size_t>(channelOf(number))].call;
    return call && call->direction == calls::Direction::Incoming ? std::int16_t{1}
                                                                 : std::int16_t{0};
}

bool Boards::hasLogger(int number) const
{
    return validPort(number) && port(number).logger;
}

bool Boards::isRecording(int number) const
{
    return validPort(number) && port(number).recording != nullptr;
}

std::optional<calls::CallRecord> Boards::lastCall(int number) const
{
    if (!validPort(number))
        return std::nullopt;
    return channels_[static_cast<std::size_t>(channelOf(number))].call;
}

int Boards::firstPort(int index) const
{
    return index / kChannelsPerBoard * kPortsPerBoard + index % kChannelsPerBoard + 1;
}

int Boards::secondPort(int index) const
{
    return firstPort(index) + kChannelsPerBoard;
}

int Boards::cardOf(int number) const
{
    return (number - 1) / kPortsPerBoard + 1;
}

int Boards::channelOf(int number) const
{
    const int board = (number - 1) / kPortsPerBoard;
    return board * kChannelsPerBoard + (number - 1) % kPortsPerBoard % kChannelsPerBoard;
}

void Boards::setCall(int index, calls::CallRecord call)
{
    call.board = index / kChannelsPerBoard + 1;
    call.port = firstPort(index);
    call.channel = index % kChannelsPerBoard + 1;
    channel(index).call = std::move(call);
}

void Boards::setSound(int index, SoundPhase phase, std::uint64_t seed)
{
    const double now = timeline_.now();
    for (const int number : {firstPort(index), secondPort(index)}) {
        if (Recording *recording = port(number).recording.get()) {
            if (!recording->catchUp(now)) {
                stopRecording(number, stopstatus::WriteFailed);
                continue;
            }
            recording->setSound(phase, seed, 0);
        }
    }
    channel(index) = Channel{channel(index).call, phase, seed, now};
}

void Boards::heardCallStarted(int index, calls::Time call)
{
    heldSound_[static_cast<std::size_t>(index)].callStarted(call);
}

void Boards::heardCallEnded(int index, calls::Time call, std::optional<calls::Time> end)
{
    heldSound_[static_cast<std::size_t>(index)].callEnded(call, end);
}

void Boards::feedSound(int index, calls::Time call, std::span<const std::int16_t> mixed)
{
    heldSound_[static_cast<std::size_t>(index)].append(call, mixed);
}

bool Boards::hearUpTo(int number, calls::Time position)
{
    Recording &recording = *port(number).recording;
    const std::optional<calls::Time> call = recording.followed();
    if (!call)
        return true;
    const HeldSound::Run run = heldSound_[static_cast<std::size_t>(channelOf(number))].held(*call);
    return recording.hear(run.first, run.samples, HeldSound::sampleAt(*call, position));
}

void Boards::heardUntil(int board, calls::Time time)
{
    raisedUntil_[static_cast<std::size_t>(board)] = time;
    // What the consumer has heard goes into the recordings before it is forgotten.
    const calls::Time position = consumerAt(board);
    for (int index = board * kChannelsPerBoard; index < (board + 1) * kChannelsPerBoard; ++index) {
        for (const int number : {firstPort(index), secondPort(index)}) {
            if (port(number).recording && !hearUpTo(number, position))
                stopRecording(number, stopstatus::WriteFailed);
        }
        heldSound_[static_cast<std::size_t>(index)].forget(position);
    }
}

calls::Time Boards::consumerAt(int board) const
{
    return events_.consumerAt(board).value_or(raisedUntil_[static_cast<std::size_t>(board)]);
}

void Boards::push(int dispid, std::vector<Variant> args, std::optional<CapturePoint> heard)
{
    events_.push(dispid, std::move(args), heard);
}

void Boards::raiseSignal(int dispid, std::vector<Variant> args, std::optional<CapturePoint> heard)
{
    if (driverEnabled_)
        push(dispid, std::move(args), heard);
}

void Boards::raiseLoggerEvent(int number, int status, std::optional<CapturePoint> heard)
{
    if (driverEnabled_ && hasLogger(number))
        push(dispid::OnLoggerEvent, {i16(number), i16(status)}, heard);
}

void Boards::raiseAlarm(int card, int e1Id, int alarmCode, int alarmData,
                        std::optional<CapturePoint> heard)
{
    if (driverEnabled_ && validCard(card) &&
        cards_[static_cast<std::size_t>(card - 1)].autoAlarm != autoalarm::Off)
        push(dispid::OnE1Alarm, {i16(card), i16(e1Id), i16(alarmCode), i16(alarmData)}, heard);
}

void Boards::raise(int dispid, std::vector<Variant> args)
{
    push(dispid, std::move(args), std::nullopt);
}

void Boards::schedulePump()
{
    if (pumpScheduled_)
        return;
    pumpScheduled_ = true;
    timeline_.schedule(timeline_.now() + kPumpSeconds * speed_, [this] { pump(); });
}

void Boards::pump()
{
    pumpScheduled_ = false;
    bool recording = false;
    for (int number = 1; number <= static_cast<int>(ports_.size()); ++number) {
        Recording *each = port(number).recording.get();
        if (!each)
            continue;
        // Each flush makes what is written playable, so a process killed
        // now leaves a file that lacks at most the last interval.
        if (each->catchUp(timeline_.now()) && each->flush()) {
            recording = true;
        } else {
            std::cerr << "ambaro: the recording of port " << number
                      << " could not be written; it stops\n";
            stopRecording(number, stopstatus::WriteFailed);
        }
    }
    if (recording)
        schedulePump();
}

void Boards::closeRecordings()
{
    for (Port &each : ports_) {
        if (each.recording && fedSound_ && each.recording->empty())
            each.recording->discard();
        else if (each.recording)
            each.recording->finish(timeline_.now());
        each.recording.reset();
    }
}

} // namespace ambaro
