// SPDX-License-Identifier: Apache-2.0
#include "s3/s3listing.h"

#include <cerrno>
#include <system_error>

namespace archive::s3 {

namespace {

// XML's five predefined entities; a listing holds no others.
std::string unescaped(std::string_view text)
{
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string plain;
    // One pass from left to right, and what was replaced is not read again: "&amp;lt;" becomes the
    // text "&lt;", not "<".
    for (std::size_t at = 0; at < text.size();) {
        bool replaced = false;
        if (text[at] == '&')
            for (const auto &[entity, character] : kEntities)
                if (text.substr(at, entity.size()) == entity) {
                    plain += character;
                    at += entity.size();
                    replaced = true;
                    break;
                }
        // An ampersand that begins none of the five entities is kept as it stands.
        if (!replaced)
            plain += text[at++];
    }
    return plain;
}

// The text of each element `name`, in order.
std::vector<std::string> elements(std::string_view xml, std::string_view name)
{
    // The closing bracket is part of what is searched for, so "<Key>" does not match "<KeyCount>";
    // an element written with attributes is not found either.
    const std::string open = "<" + std::string(name) + ">";
    const std::string close = "</" + std::string(name) + ">";
    std::vector<std::string> found;
    for (std::size_t at = xml.find(open); at != std::string_view::npos; at = xml.find(open, at)) {
        const std::size_t from = at + open.size();
        const std::size_t to = xml.find(close, from);
        if (to == std::string_view::npos)
            throw std::system_error(EIO, std::generic_category(),
                                    "the object store's listing is cut short");
        // Entities are replaced only after the element is cut out, so that an escaped "<" in a key
        // is never taken for a tag.
        found.push_back(unescaped(xml.substr(from, to - from)));
        // The search goes on behind the closing tag, so an element nested in one of the same name
        // would not be found apart.
        at = to + close.size();
    }
    return found;
}

} // namespace

std::string uriEncoded(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        // Unsigned, because a negative char shifted right would index outside kHex.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
            byte == '~') {
            encoded += c;
        } else {
            // The high half of the byte comes first: '/' is 0x2F and becomes "%2F", and a letter
            // of two bytes in UTF-8, such as 0xC3 0xA9, becomes "%C3%A9".
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0f];
        }
    }
    return encoded;
}

ListingPage listingPage(std::string_view xml)
{
    // The tag is searched for without its closing bracket, since the root element may carry a
    // namespace attribute.
    if (xml.find("<ListBucketResult") == std::string_view::npos)
        throw std::system_error(EIO, std::generic_category(),
                                "the object store answered a listing with something else");
    ListingPage page;
    page.keys = elements(xml, "Key");
    const auto truncated = elements(xml, "IsTruncated");
    // Without the element, or with any value but "true", `next` stays unset, which marks the last
    // page.
    if (!truncated.empty() && truncated.front() == "true") {
        const auto next = elements(xml, "NextContinuationToken");
        // A truncated page that names no token gives an empty string, not an unset one, so the
        // caller can still tell it from the last page.
        page.next = next.empty() ? std::string() : next.front();
    }
    return page;
}

} // namespace archive::s3
