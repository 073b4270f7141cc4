// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ambaro/modes.h"
#include "ambaro/variant.h"
#include "audio/heldsound.h"
#include "audio/recording.h"
#include "audio/sound.h"
#include "callrecord/callrecord.h"
#include "runtime/eventqueue.h"
#include "runtime/timeline.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ambaro {

inline constexpr int kMaxBoards = 6;
inline constexpr int kPortsPerBoard = 60;
inline constexpr int kChannelsPerBoard = 30; // one per timeslot pair of the two spans
inline constexpr std::int16_t kDriverVersion = 421;
inline constexpr std::int16_t kFirmwareVersion = 37;

// A 16-bit event argument: ports, cards and codes.
constexpr std::int16_t i16(int value)
{
    return static_cast<std::int16_t>(value);
}

// The state of the boards behind the control: the driver, every port's
// logger, recording format, input buffer and recording, every channel's
// call and sound, and every card's settings. The engine's lock guards it.
//
// Channel c (0-based over all boards) of board b is heard on the first-span
// port b*60+i and the second-span port b*60+30+i, with i = c%30+1.
//
// The operations return a code. Forced, an operation is carried out as far
// as it can be whatever its checks say, and returns Ok.
class Boards
{
public:
    // speed: model seconds per real second.
    Boards(int boards, Timeline &timeline, EventQueue &events, double speed);
    ~Boards();

    Boards(const Boards &) = delete;
    Boards &operator=(const Boards &) = delete;

    std::int16_t enableDriver(bool force);
    std::int16_t disableDriver(bool force);
    std::int16_t setStartupParameter(int value, bool force);
    std::int16_t setCardSync(int card, int mode, bool force);
    std::int16_t setAutoAlarm(int card, int mode, bool force);
    std::int16_t createLogger(int port, int mode, bool force);
    std::int16_t destroyLogger(int port, bool force);
    std::int16_t setRecordFormat(int port, int format, bool force);
    std::int16_t enableInputBuffer(int port, int mode, bool force);
    std::int16_t disableInputBuffer(int port, bool force);
    // The recording's format is its path's extension's (audiofile's
    // table; WAV for any other); `bitrate` is its bitrate in kb/s, for a
    // format that has one, empty for its default.
    std::int16_t recordFile(int port, const std::u16string &path, const std::u16string &bitrate,
                            bool force);
    std::int16_t stopRecordFile(int port, bool force);

    // Counts are 0 while the driver is stopped: it finds the boards when it starts.
    std::int16_t boardCount() const;
    std::int16_t portCount() const;
    std::int16_t firmwareVersion() const;
    // 1 for a call seized from the network, 0 for one seized by the PBX (or none yet).
    std::int16_t callDirection(int port) const;

    bool driverEnabled() const { return driverEnabled_; }
    bool validPort(int port) const { return port >= 1 && port <= boards_ * kPortsPerBoard; }
    bool hasLogger(int port) const;
    bool isRecording(int port) const;
    std::optional<calls::CallRecord> lastCall(int port) const;

    // The channels, for the traffic model.
    int boards() const { return boards_; }
    int channels() const { return boards_ * kChannelsPerBoard; }
    int firstPort(int channel) const;
    int secondPort(int channel) const;
    int channelOf(int port) const;
    int cardOf(int port) const;
    // What the boards know of the channel's call (texts UTF-8), for the
    // direction and the DLL's numbers.
    void setCall(int channel, calls::CallRecord call);
    void setSound(int channel, SoundPhase phase, std::uint64_t seed);
    // Capture boards: recordings hold the sound of the channel's calls fed
    // through feedSound() (both directions mixed) instead of the
    // synthesised one. A recording holds one call: the one its port's
    // consumer was hearing when it asked for it (consumerAt()), from that
    // moment to where the consumer is at its stop, or to the call's end.
    void useFedSound() { fedSound_ = true; }
    // The calls as the capture decoder heard them; call is the seizure's
    // capture time, end none when the capture ended under the call.
    void heardCallStarted(int channel, calls::Time call);
    void heardCallEnded(int channel, calls::Time call, std::optional<calls::Time> end);
    // A run of a call's sound, in order; held until the consumer is past it.
    void feedSound(int channel, calls::Time call, std::span<const std::int16_t> mixed);
    // The board (0-based) has raised what its capture held up to time: the
    // recordings take what the consumer has heard, and the sound it is past
    // is forgotten.
    void heardUntil(int board, calls::Time time);
    // Where the board's consumer is in the board's capture: at its oldest
    // event not yet delivered, or at what was raised last.
    calls::Time consumerAt(int board) const;
    // Whether the board's consumer has yet to handle an event heard more
    // than most before time (capture microseconds).
    bool consumerBehind(int board, calls::Time time, calls::Time most) const
    {
        const std::optional<calls::Time> at = events_.consumerAt(board);
        return at && time - *at > most;
    }
    bool signalLost(int board) const { return signalLost_[static_cast<std::size_t>(board)]; }
    void setSignalLost(int board, bool lost)
    {
        signalLost_[static_cast<std::size_t>(board)] = lost;
    }

    // Events: signalling ones come only while the driver runs; logger ones
    // also need a logger on the port; alarms also need the card's automatic
    // alarm; raise() sends anything as it is. A capture board's events say
    // where in its capture they were heard.
    void raiseSignal(int dispid, std::vector<Variant> args,
                     std::optional<CapturePoint> heard = std::nullopt);
    void raiseLoggerEvent(int port, int status, std::optional<CapturePoint> heard = std::nullopt);
    void raiseAlarm(int card, int e1Id, int alarmCode, int alarmData,
                    std::optional<CapturePoint> heard = std::nullopt);
    void raise(int dispid, std::vector<Variant> args);

    // Finishes every recording, as the process's control goes away.
    void closeRecordings();

private:
    struct Port
    {
        bool logger = false;
        int recordFormat = recordformat::Default;
        bool inputBuffer = false;
        int inputMode = 0;
        std::unique_ptr<Recording> recording;
    };
    struct Channel
    {
        std::optional<calls::CallRecord> call;
        SoundPhase sound = SoundPhase::Idle;
        std::uint64_t soundSeed = 0;
        double soundSince = 0;
    };
    struct Card
    {
        int autoAlarm = autoalarm::Default;
    };

    bool validCard(int card) const { return card >= 1 && card <= boards_; }
    std::int16_t portCheck(int port) const;
    std::int16_t cardCheck(int card) const;
    Port &port(int number) { return ports_[static_cast<std::size_t>(number - 1)]; }
    const Port &port(int number) const { return ports_[static_cast<std::size_t>(number - 1)]; }
    Channel &channel(int index) { return channels_[static_cast<std::size_t>(index)]; }

    // Capture boards: writes the port's recording of its call up to
    // position (capture time); false when the file could not be written.
    bool hearUpTo(int port, calls::Time position);
    void stopRecording(int port, std::int16_t stopStatus);
    void push(int dispid, std::vector<Variant> args, std::optional<CapturePoint> heard);
    void pump();
    void schedulePump();

    int boards_;
    Timeline &timeline_;
    EventQueue &events_;
    double speed_;
    bool pumpScheduled_ = false;
    bool fedSound_ = false;
    bool driverEnabled_ = false;
    std::vector<Port> ports_;
    std::vector<Channel> channels_;
    std::vector<Card> cards_;
    std::vector<bool> signalLost_;
    // Capture boards: per channel, the sound its consumer may still ask
    // for; per board, how far its capture has been raised.
    std::vector<HeldSound> heldSound_;
    std::vector<calls::Time> raisedUntil_;
};

} // namespace ambaro
