// SPDX-License-Identifier: Apache-2.0
#include "config/captureconfig.h"

#include "config/variantconfig.h"
#include "model/boards.h"

#include <charconv>

namespace ambaro {

namespace {
std::uint8_t parseEndpoint(const JsonNode &node)
{
    // Written as the tracer's tools show it: "0x81".
    const std::string text = node.text();
    unsigned value = 0;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char *begin = text.data() + (hex ? 2 : 0);
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(begin, end, value, 16);
    if (!hex || error != std::errc{} || stop != end || value > 0xFF)
        node.fail("deve ser um endpoint USB em hexadecimal, como \"0x81\"");
    return static_cast<std::uint8_t>(value);
}

// The codes a trunk gives line signals in place of its variant's:
// {"seizureAcknowledged": "0001"}.
e1::LineCodes parseLineCodes(const JsonNode &node, e1::LineCodes codes)
{
    node.expectObject();
    for (const auto &[name, value] : node.value().items()) {
        const JsonNode code = node.member(name);
        switch (e1::giveLineCode(codes, name, code.text())) {
        case e1::LineCodeProblem::UnknownSignal:
            code.fail("não é um sinal de linha R2; os sinais são " + e1::lineSignalNames());
        case e1::LineCodeProblem::NotFourBits:
            code.fail("deve ter os quatro bits ABCD, como \"1101\"");
        case e1::LineCodeProblem::None:
            break;
        }
    }
    if (const auto clash = e1::lineCodeClash(codes))
        node.fail(std::string(clash->signal) + " teria o código de " + std::string(clash->sameAs) +
                  ", " + e1::abcdText(clash->abcd));
    return codes;
}

CaptureSource parseCapture(const JsonNode &node)
{
    node.expectObject();
    node.allowMembers({"file", "network", "variant", "lineCodes", "follow"});
    CaptureSource source;
    source.file = node.member("file").text();
    if (source.file.empty())
        node.member("file").fail("deve nomear um arquivo de captura");
    if (node.has("network"))
        source.networkEndpoint = parseEndpoint(node.member("network"));
    if (node.has("variant"))
        source.variant = *parseVariant(node.member("variant"));
    if (node.has("lineCodes"))
        source.variant.lineCodes =
            parseLineCodes(node.member("lineCodes"), source.variant.lineCodes);
    if (node.has("follow"))
        source.follow = node.member("follow").boolean();
    return source;
}
} // namespace

std::vector<CaptureSource> parseCaptures(const JsonNode &node)
{
    const std::size_t count = node.size();
    if (count == 0 || count > static_cast<std::size_t>(kMaxBoards))
        node.fail("deve ter de 1 a " + std::to_string(kMaxBoards) + " capturas");
    std::vector<CaptureSource> captures;
    for (std::size_t i = 0; i < count; ++i)
        captures.push_back(parseCapture(node.item(i)));
    return captures;
}

} // namespace ambaro
