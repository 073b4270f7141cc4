// SPDX-License-Identifier: Apache-2.0
#include "eventlines.h"

#include "callrecord/utctime.h"
#include "e1/signalling/linecodes.h"

namespace e1decode {

const char *const kEventCsvHeader = "time,channel,side,event,value,detail";

namespace {
std::string statusName(int status)
{
    switch (status) {
    case e1::status::ClearBack:
        return "clear-back";
    case e1::status::ReAnswer:
        return "re-answer";
    case e1::status::Answer:
        return "answer";
    case e1::status::AnsweredCallEnded:
        return "answered call ended";
    case e1::status::CollectCallRefused:
        return "collect call refused (double answer)";
    default:
        return "B-" + std::to_string(status);
    }
}

std::string alarmName(int code)
{
    switch (code) {
    case e1::alarm::Slip:
        return "slip";
    case e1::alarm::RemoteAlarm:
        return "remote alarm";
    case e1::alarm::AlarmIndication:
        return "alarm indication";
    case e1::alarm::Timeslot16AlarmIndication:
        return "TS16 alarm indication";
    case e1::alarm::LossOfSignal:
        return "loss of signal";
    case e1::alarm::Multiframe:
        return "multiframe";
    case e1::alarm::FrameAlignment:
        return "frame alignment";
    case e1::alarm::Crc4Errors:
        return "CRC-4 errors";
    default:
        return "alarm";
    }
}

// Quotes a detail that could break the line (texts carry file names).
std::string csvField(const std::string &text)
{
    if (text.find_first_of(",\"\n\r") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c == '\n' || c == '\r' ? ' ' : c;
    }
    return quoted + '"';
}

struct Described
{
    const char *name;
    std::string value;
    std::string detail;
};

Described describe(const e1::Event &event)
{
    switch (event.kind) {
    case e1::EventKind::LineSignal:
        return {"r2", std::to_string(event.value),
                e1::abcdText(static_cast<std::uint8_t>(event.value))};
    case e1::EventKind::Digit:
        return {"digit", std::string(1, static_cast<char>(event.value)), {}};
    case e1::EventKind::CallerId:
        return {"callerid", event.text, {}};
    case e1::EventKind::LoggerStatus:
        return {"status", std::to_string(event.value), statusName(event.value)};
    case e1::EventKind::Alarm:
        return {"alarm", std::to_string(event.value),
                std::string(event.on ? "ON " : "OFF ") + alarmName(event.value) +
                    (event.text.empty() ? "" : " (" + event.text + ")")};
    case e1::EventKind::Error:
        return {"error", std::to_string(event.value), event.text};
    }
    return {"?", {}, {}};
}
} // namespace

std::string eventCsvLine(const e1::Event &event)
{
    const Described described = describe(event);
    return calls::formatUtc(event.time) + ',' +
           (event.channel ? std::to_string(event.channel) : std::string()) + ',' +
           (event.side == e1::Side::Network ? "network" : "pbx") + ',' + described.name + ',' +
           csvField(described.value) + ',' + csvField(described.detail);
}

void EventLines::event(const e1::Event &event)
{
    out_.line(eventCsvLine(event));
}

} // namespace e1decode
