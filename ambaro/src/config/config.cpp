// SPDX-License-Identifier: Apache-2.0
#include "config/config.h"

#include "ambaro/members.h"
#include "config/captureconfig.h"
#include "config/variantconfig.h"
#include "encoding/utf8.h"
#include "jsonreader/numbertext.h"
#include "model/boards.h"
#include "model/bsignal.h"

#include <algorithm>
#include <limits>
#include <span>

namespace ambaro {

namespace {
// The highest speed: a day of traffic in under nine seconds.
constexpr double kMaxSpeed = 10000;
// The upper bound that keeps a configuration's durations meaningful.
constexpr double kMaxSeconds = 1e7;
// The most calls, alarms or errors (each) generated per real second: the
// engine keeps pace with them on a fraction of a core (about a quarter at
// 1000 calls a second over six boards). Beyond, it would fall further and
// further behind the clock, a core busy for nothing.
constexpr double kMaxPerRealSecond = 1000;

TrafficSettings parseTraffic(const JsonNode &node, double speed)
{
    node.allowMembers({"callsPerMinute", "meanHoldSeconds", "incomingShare", "answeredShare",
                       "alarmsPerHour", "errorsPerHour", "seed"});
    TrafficSettings traffic;
    const auto optional = [&](std::string_view name, double &field, double low, double high) {
        if (node.has(name))
            field = node.member(name).number(low, high);
    };
    // A rate per model period (60 for a minute), at most kMaxPerRealSecond
    // once the speed has made it real time: the one bound of a rate.
    const auto rate = [&](std::string_view name, double &field, double period) {
        if (!node.has(name))
            return;
        const JsonNode member = node.member(name);
        const double most = kMaxPerRealSecond * period / speed;
        const nlohmann::json &value = member.value();
        if (!value.is_number() || !(value.get<double>() >= 0 && value.get<double>() <= most))
            member.fail("deve ser um número de 0 a " + jsonreader::numberText(most) +
                        " com speed " + jsonreader::numberText(speed));
        field = value.get<double>();
    };
    rate("callsPerMinute", traffic.callsPerMinute, 60);
    optional("meanHoldSeconds", traffic.meanHoldSeconds, 0, kMaxSeconds);
    if (traffic.meanHoldSeconds <= 0)
        node.member("meanHoldSeconds").fail("deve ser maior que 0");
    optional("incomingShare", traffic.incomingShare, 0, 1);
    optional("answeredShare", traffic.answeredShare, 0, 1);
    rate("alarmsPerHour", traffic.alarmsPerHour, 3600);
    rate("errorsPerHour", traffic.errorsPerHour, 3600);
    if (node.has("seed"))
        traffic.seed = node.member("seed").seed();
    return traffic;
}

TrafficSettings noTraffic()
{
    TrafficSettings traffic;
    traffic.callsPerMinute = 0;
    traffic.alarmsPerHour = 0;
    traffic.errorsPerHour = 0;
    return traffic;
}

int parsePort(const JsonNode &node, int boards)
{
    if (boards == 0)
        node.fail("não há portas sem placas");
    return static_cast<int>(node.integer(1, boards * kPortsPerBoard));
}

EventStep parseEvent(const JsonNode &step)
{
    const std::string name = step.member("event").text();
    const Member *event = findMember(Member::Kind::Event, name);
    if (!event)
        step.member("event").fail("evento desconhecido \"" + name + "\"");
    const auto parameters = std::span(event->parameters).first(event->arguments);
    for (const auto &item : step.value().items()) {
        const std::string &member = item.key();
        const bool known = member == "event" || std::ranges::any_of(parameters, [&](const auto &p) {
                               return p.name == member;
                           });
        if (!known)
            step.fail("o evento " + name + " não tem o parâmetro \"" + member + "\"");
    }
    EventStep raised{event->dispid, {}};
    for (const Member::Parameter &parameter : parameters) {
        if (parameter.text)
            raised.args.emplace_back(step.has(parameter.name)
                                         ? utf8::toUtf16(step.member(parameter.name).text())
                                         : std::u16string());
        else
            raised.args.emplace_back(step.has(parameter.name) ? step.member(parameter.name).int16()
                                                              : std::int16_t{0});
    }
    return raised;
}

CallScriptStep parseCall(const JsonNode &node, int boards)
{
    node.allowMembers({"port", "direction", "callerId", "e1Number", "result", "ringSeconds",
                       "holdSeconds", "hangup"});
    CallScriptStep step{parsePort(node.member("port"), boards), {}};
    CallSpec &call = step.call;
    if (node.has("direction")) {
        const std::string direction = node.member("direction").text();
        if (direction != "in" && direction != "out")
            node.member("direction").fail("deve ser \"in\" ou \"out\"");
        call.incoming = direction == "in";
    }
    if (node.has("callerId"))
        call.callingNumber = node.member("callerId").text();
    if (node.has("e1Number")) {
        call.dialledNumber = node.member("e1Number").text();
        // The register begins with the dialled number's first digit.
        if (digitsOf(call.dialledNumber).empty())
            node.member("e1Number").fail("deve ter ao menos um dígito");
    }
    // The result is the meaning of Brazil's B signal of that number, in
    // every variant.
    if (node.has("result"))
        call.result = kResults[static_cast<std::size_t>(node.member("result").integer(1, 7) - 1)];
    if (node.has("ringSeconds"))
        call.ringSeconds = node.member("ringSeconds").number(0, kMaxSeconds);
    if (node.has("holdSeconds"))
        call.holdSeconds = node.member("holdSeconds").number(0, kMaxSeconds);
    // A free line whose call holds for no time is a call nobody answers.
    call.answered = call.holdSeconds > 0;
    if (node.has("hangup")) {
        const std::string hangup = node.member("hangup").text();
        if (hangup != "caller" && hangup != "called")
            node.member("hangup").fail("deve ser \"caller\" ou \"called\"");
        call.calledHangsUp = hangup == "called";
    }
    return step;
}

ScriptStep parseStep(const JsonNode &step, int boards)
{
    step.expectObject();
    if (step.has("sleep")) {
        step.allowMembers({"sleep"});
        return SleepStep{step.member("sleep").number(0, kMaxSeconds)};
    }
    if (step.has("wait")) {
        const std::string until = step.member("wait").text();
        if (until == "driver") {
            step.allowMembers({"wait"});
            return WaitStep{WaitStep::Until::Driver};
        }
        if (until != "logger" && until != "recording")
            step.member("wait").fail("deve ser \"driver\", \"logger\" ou \"recording\"");
        step.allowMembers({"wait", "port"});
        return WaitStep{until == "logger" ? WaitStep::Until::Logger : WaitStep::Until::Recording,
                        parsePort(step.member("port"), boards)};
    }
    if (step.has("event"))
        return parseEvent(step);
    if (step.has("call")) {
        step.allowMembers({"call"});
        return parseCall(step.member("call"), boards);
    }
    step.fail("o passo deve ter sleep, wait, event ou call");
}
} // namespace

Config readConfig(std::string_view text)
{
    const nlohmann::json document = jsonreader::readJson(text, kConfigPhrases);
    const JsonNode root(document, kConfigPhrases);
    root.allowMembers(
        {"boards", "answers", "captures", "record", "script", "speed", "traffic", "variant"});
    Config config;
    if (root.has("captures")) {
        // The captures are the boards and carry their own traffic.
        for (const std::string_view refused : {"boards", "traffic", "record", "variant"}) {
            if (root.has(refused))
                root.member(refused).fail("não pode ser usado com captures");
        }
        config.captures = parseCaptures(root.member("captures"));
        config.boards = static_cast<int>(config.captures.size());
        config.traffic = noTraffic();
    }
    if (root.has("boards"))
        config.boards = static_cast<int>(root.member("boards").integer(0, kMaxBoards));
    if (root.has("variant"))
        config.variant = parseVariant(root.member("variant"));
    if (root.has("record")) {
        config.record = root.member("record").text();
        if (config.record.empty())
            root.member("record").fail("deve nomear o arquivo da captura");
    }
    if (root.has("speed")) {
        config.speed = root.member("speed").number(0, kMaxSpeed);
        if (config.speed <= 0)
            root.member("speed").fail("deve ser maior que 0");
    }
    if (root.has("traffic"))
        config.traffic = parseTraffic(root.member("traffic"), config.speed);
    if (root.has("answers"))
        config.answers = Answers::parse(root.member("answers"));
    if (root.has("script")) {
        const JsonNode script = root.member("script");
        for (std::size_t i = 0; i < script.size(); ++i)
            config.script.push_back(parseStep(script.item(i), config.boards));
    }
    return config;
}

Config parseConfig(std::string_view text)
{
    try {
        return readConfig(text);
    } catch (const ConfigError &) {
        throw;
    } catch (const std::exception &error) {
        // Whatever else goes wrong while reading makes the configuration
        // invalid; it must not stop the program.
        throw ConfigError(std::string("erro inesperado ao ler a configuração: ") + error.what());
    }
}

} // namespace ambaro
