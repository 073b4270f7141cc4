// SPDX-License-Identifier: Apache-2.0
#include "signalling.h"

#include "encoding/cp1252.h"
#include "messages.h"
#include "outsidetext.h"

#include <array>
#include <utility>

bool isFirstSpan(std::int32_t port)
{
    if (port <= 0)
        return true;
    const int remainder = port % kPortsPerBoard;
    const int position = remainder == 0 ? kPortsPerBoard : remainder;
    return position <= kFirstSpanPorts;
}

std::string r2SignalText(std::int32_t port, std::int16_t signal)
{
    return (isFirstSpan(port) ? msg::R2FirstSpan : msg::R2SecondSpan) + std::to_string(signal);
}

std::string mfDigitText(std::int32_t port, std::int16_t digit)
{
    // The digit arrives as its character code; its low byte is shown, as
    // outside text, so that a code such as 10 cannot end the line.
    return (isFirstSpan(port) ? msg::MfFirstSpan : msg::MfSecondSpan) +
           outsideText(std::string(1, static_cast<char>(digit & 0xFF)));
}

std::string callerIdText(std::u16string_view number)
{
    return msg::CallerId + outsideText(cp1252::fromUtf16(number));
}

namespace {

struct AlarmTexts
{
    std::int16_t code;
    const char *on;
    const char *off; // none for an event that has no end
};

// E1 alarm codes as the boards report them, one bit each.
constexpr std::array<AlarmTexts, 8> kAlarms = {{
    {1, " ->Escorregamento (problema de sincronismo)", nullptr},
    {2, " ->Alarme remoto ON", " ->Alarme remoto OFF"},
    {4, " ->Indicação de alarme ON", " ->Indicação de alarme OFF"},
    {8, " ->Indicação de alarme canal 16 ON", " ->Indicação de alarme canal 16 OFF"},
    {16, " ->Perda de sinal ON", " ->Perda de sinal OFF"},
    {32, " ->Reservado ON", " ->Reservado OFF"},
    {64, " ->Sincronismo de multiquadro ON", " ->Sincronismo de multiquadro OFF"},
    {128, " ->Sincronismo de quadro ON", " ->Sincronismo de quadro OFF"},
}};

// Statuses 1 to 7 are the group-B signals B-1 to B-7; 20 and 21 are line
// signals of the called party. The status pane writes each after the event's
// name; the call browser shows the B signals' alone, beside whether the call
// was answered, and the archive's page has the same words (a test holds it
// to them).
constexpr std::array<std::pair<std::int16_t, const char *>, 9> kLoggerStatuses = {{
    {1, "Linha de Assinante Livre com Tarifação"},
    {2, "Ocupada"},
    {3, "Linha de assinante mudado"},
    {4, "Congestionamento"},
    {5, "Assinante Livre sem tarifação"},
    {6, "Assinante Livre com tarifação e colocar retensão sob ctrl do assinante chamado"},
    {7, "Nível ou Numero Vago"},
    {20, "Assinante B desligou"},
    {21, "Assinante B retornou a ligação"},
}};

// The tables' texts in the panes' code page, converted once.
template <std::size_t N, typename Row, typename Text>
std::array<std::string, N> converted(const std::array<Row, N> &rows, Text text)
{
    std::array<std::string, N> out;
    for (std::size_t i = 0; i < N; ++i) {
        const char *source = text(rows[i]);
        out[i] = source ? cp1252::fromUtf8(source) : std::string();
    }
    return out;
}

} // namespace

std::optional<std::string> e1AlarmText(std::int16_t card, std::int16_t alarmCode,
                                       std::int16_t alarmData)
{
    static const auto onTexts = converted(kAlarms, [](const AlarmTexts &row) { return row.on; });
    static const auto offTexts = converted(kAlarms, [](const AlarmTexts &row) { return row.off; });
    for (std::size_t i = 0; i < kAlarms.size(); ++i) {
        if (kAlarms[i].code != alarmCode)
            continue;
        const bool on = alarmData == 1;
        if (!on && !kAlarms[i].off)
            return std::nullopt;
        return msg::AlarmBoard + std::to_string(card) + (on ? onTexts[i] : offTexts[i]);
    }
    return std::nullopt;
}

std::string errorDetectedText(std::int16_t errorCode)
{
    return msg::ErrorDetected + std::to_string(errorCode);
}

std::optional<std::string> loggerStatusText(std::int16_t status)
{
    static const auto texts =
        converted(kLoggerStatuses, [](const auto &row) { return row.second; });
    for (std::size_t i = 0; i < kLoggerStatuses.size(); ++i) {
        if (kLoggerStatuses[i].first == status)
            return msg::LoggerEventPrefix + texts[i];
    }
    return std::nullopt;
}

const char *bSignalMeaning(int bSignal)
{
    if (bSignal < kFirstBSignal || bSignal > kLastBSignal)
        return nullptr;
    for (const auto &[status, meaning] : kLoggerStatuses) {
        if (status == bSignal)
            return meaning;
    }
    return nullptr;
}

const char *outcomeText(traffic::Outcome outcome)
{
    using traffic::Outcome;
    switch (outcome) {
    case Outcome::Answered:
        return "Atendida";
    case Outcome::Busy:
        return bSignalMeaning(2);
    case Outcome::Unallocated:
        return bSignalMeaning(7);
    case Outcome::Congestion:
        return bSignalMeaning(4);
    case Outcome::NoAnswer:
        return "Não atendida";
    case Outcome::Abandoned:
        return "Abandonada na discagem";
    case Outcome::CollectRefused:
        return "A cobrar recusada";
    case Outcome::OtherB:
        break;
    }
    return "Outros sinais B";
}
