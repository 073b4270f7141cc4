// SPDX-License-Identifier: Apache-2.0
#include "s3/s3client.h"

#include "s3/s3listing.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

#include <unistd.h>

namespace archive::s3 {

namespace {

// The SHA-256 of no bytes: the payload of a request without a body.
constexpr const char *kEmptySha256 =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
// What the archive reads of an answer it does not keep: an error's XML, a
// page of a listing.
constexpr std::size_t kLargestErrorAnswer = 64 * 1024;
constexpr std::size_t kLargestListing = 16 * 1024 * 1024;
// Idle connections kept between requests.
constexpr std::size_t kIdleHandles = 32;

void startCurl()
{
    static std::once_flag started;
    std::call_once(started, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::runtime_error("libcurl cannot start");
    });
}

// An answer's text, for a message: printable ASCII only, and not much.
std::string printable(std::string_view text)
{
    std::string shown;
    for (const char c : text.substr(0, 300))
        shown += (c >= ' ' && c <= '~') ? c : '?';
    return shown;
}

std::optional<std::uint64_t> number(std::string_view text)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

} // namespace

struct Client::Handle
{
    Handle() : curl(curl_easy_init())
    {
        if (!curl)
            throw std::runtime_error("libcurl cannot make a request");
    }
    ~Handle() { curl_easy_cleanup(curl); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    CURL *curl;
};

// One request and what came back of it.
struct Exchange
{
    Exchange(std::string method, std::string url, std::string what)
        : method(std::move(method)), url(std::move(url)), what(std::move(what))
    {
    }
    std::string method;
    std::string url;
    // What the message names: bucket/key.
    std::string what;
    std::vector<std::string> headers;
    std::string payloadSha256 = kEmptySha256;
    // A PUT's body: `uploadSize` bytes of the file, from its start.
    int uploadFrom = -1;
    std::uint64_t uploadSize = 0;
    std::uint64_t uploaded = 0;
    int readError = 0;
    // The answer's body, cut off past `bodyLimit` (`tooLong`).
    std::size_t bodyLimit = kLargestErrorAnswer;
    std::string body;
    bool tooLong = false;
    std::optional<std::uint64_t> contentLength;
    std::string contentRange;
};

namespace {

std::size_t bodyArrived(char *data, std::size_t size, std::size_t count, void *context)
{
    auto &exchange = *static_cast<Exchange *>(context);
    const std::size_t bytes = size * count;
    if (exchange.body.size() + bytes > exchange.bodyLimit) {
        exchange.tooLong = true;
        return 0;
    }
    exchange.body.append(data, bytes);
    return bytes;
}

std::size_t headerArrived(char *data, std::size_t size, std::size_t count, void *context)
{
    auto &exchange = *static_cast<Exchange *>(context);
    const std::string_view line(data, size * count);
    // A 100 Continue comes before the answer's own head.
    if (line.substr(0, 5) == "HTTP/") {
        exchange.contentLength.reset();
        exchange.contentRange.clear();
        return line.size();
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos)
        return line.size();
    std::string name(line.substr(0, colon));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string_view value = trimmed(line.substr(colon + 1));
    if (name == "content-length")
        exchange.contentLength = number(value);
    else if (name == "content-range")
        exchange.contentRange = std::string(value);
    return line.size();
}

std::size_t bodyToSend(char *buffer, std::size_t size, std::size_t count, void *context)
{
    auto &exchange = *static_cast<Exchange *>(context);
    const std::size_t wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(size * count, exchange.uploadSize - exchange.uploaded));
    for (;;) {
        const ssize_t got =
            ::pread(exchange.uploadFrom, buffer, wanted, static_cast<off_t>(exchange.uploaded));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || (got == 0 && wanted > 0)) {
            exchange.readError = got < 0 ? errno : EIO;
            return CURL_READFUNC_ABORT;
        }
        exchange.uploaded += static_cast<std::uint64_t>(got);
        return static_cast<std::size_t>(got);
    }
}

int rewound(void *context, curl_off_t offset, int origin)
{
    auto &exchange = *static_cast<Exchange *>(context);
    if (origin != SEEK_SET || offset < 0 ||
        static_cast<std::uint64_t>(offset) > exchange.uploadSize)
        return CURL_SEEKFUNC_FAIL;
    exchange.uploaded = static_cast<std::uint64_t>(offset);
    return CURL_SEEKFUNC_OK;
}

// The store's own words for its refusal: its XML error's code and message.
std::string storeSays(const std::string &body)
{
    const auto element = [&body](const std::string &name) {
        const std::string open = "<" + name + ">";
        const auto from = body.find(open);
        const auto to = body.find("</" + name + ">");
        if (from == std::string::npos || to == std::string::npos || to < from)
            return std::string();
        return printable(
            std::string_view(body).substr(from + open.size(), to - from - open.size()));
    };
    const std::string code = element("Code");
    const std::string message = element("Message");
    if (code.empty())
        return {};
    return " (" + code + (message.empty() ? "" : ": " + message) + ")";
}

} // namespace

Client::Client(S3Location location)
    : location_(std::move(location)), signing_("aws:amz:" + location_.region + ":s3")
{
    startCurl();
}

Client::~Client() = default;

std::unique_ptr<Client::Handle> Client::take()
{
    {
        const std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            auto handle = std::move(idle_.back());
            idle_.pop_back();
            return handle;
        }
    }
    return std::make_unique<Handle>();
}

void Client::giveBack(std::unique_ptr<Handle> handle)
{
    const std::lock_guard lock(mutex_);
    if (idle_.size() < kIdleHandles)
        idle_.push_back(std::move(handle));
}

std::string Client::objectUrl(const std::string &key) const
{
    return location_.endpoint + '/' + location_.bucket + '/' + key;
}

long Client::perform(Exchange &exchange)
{
    auto handle = take();
    CURL *curl = handle->curl;
    curl_easy_reset(curl);
    curl_slist *headers =
        curl_slist_append(nullptr, ("x-amz-content-sha256: " + exchange.payloadSha256).c_str());
    for (const std::string &header : exchange.headers)
        headers = curl_slist_append(headers, header.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, exchange.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_AWS_SIGV4, signing_.c_str());
    // Apart: an access key such as Swift's account:user holds a colon.
    curl_easy_setopt(curl, CURLOPT_USERNAME, location_.credentials.accessKey.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, location_.credentials.secret.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
    // A store that stops sending or taking for half a minute has failed.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 30L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, bodyArrived);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, headerArrived);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
    if (exchange.method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (exchange.method == "PUT") {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, bodyToSend);
        curl_easy_setopt(curl, CURLOPT_READDATA, &exchange);
        curl_easy_setopt(curl, CURLOPT_SEEKFUNCTION, rewound);
        curl_easy_setopt(curl, CURLOPT_SEEKDATA, &exchange);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE,
                         static_cast<curl_off_t>(exchange.uploadSize));
    } else if (exchange.method != "GET") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, exchange.method.c_str());
    }
    const CURLcode result = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    giveBack(std::move(handle));
    const std::string store = "the object store at " + location_.endpoint;
    if (exchange.readError != 0)
        throw std::system_error(exchange.readError, std::generic_category(),
                                "cannot read what is sent to " + exchange.what);
    if (exchange.tooLong)
        throw std::system_error(EIO, std::generic_category(),
                                store + " sent more than asked for " + exchange.what);
    if (result != CURLE_OK)
        throw RecordingStoreUnavailable(store + " cannot be reached to " + exchange.method + ' ' +
                                        exchange.what + ": " + curl_easy_strerror(result));
    if (status >= 500 || status < 100)
        throw RecordingStoreUnavailable(store + " answered " + std::to_string(status) + " to " +
                                        exchange.method + ' ' + exchange.what +
                                        storeSays(exchange.body));
    return status;
}

namespace {

[[noreturn]] void refused(const std::string &endpoint, const Exchange &exchange, long status)
{
    throw std::system_error(status == 403 ? EACCES : EIO, std::generic_category(),
                            "the object store at " + endpoint + " refused " + exchange.method +
                                ' ' + exchange.what + " with " + std::to_string(status) +
                                storeSays(exchange.body));
}

} // namespace

void Client::put(const std::string &key, int descriptor, std::uint64_t size,
                 const std::string &sha256)
{
    Exchange exchange{"PUT", objectUrl(key), location_.bucket + '/' + key};
    exchange.payloadSha256 = sha256;
    exchange.headers.push_back("x-amz-meta-sha256: " + sha256);
    exchange.uploadFrom = descriptor;
    exchange.uploadSize = size;
    if (const long status = perform(exchange); status / 100 != 2)
        refused(location_.endpoint, exchange, status);
}

std::optional<ObjectHead> Client::head(const std::string &key)
{
    Exchange exchange{"HEAD", objectUrl(key), location_.bucket + '/' + key};
    const long status = perform(exchange);
    if (status == 404)
        return std::nullopt;
    if (status / 100 != 2)
        refused(location_.endpoint, exchange, status);
    if (!exchange.contentLength)
        throw RecordingUnavailable("the object store at " + location_.endpoint +
                                   " told no size of " + exchange.what);
    return ObjectHead{*exchange.contentLength};
}

std::vector<char> Client::getRange(const std::string &key, std::uint64_t first,
                                   std::uint64_t length, std::uint64_t size)
{
    Exchange exchange{"GET", objectUrl(key), location_.bucket + '/' + key};
    const std::uint64_t last = first + length - 1;
    exchange.headers.push_back("Range: bytes=" + std::to_string(first) + '-' +
                               std::to_string(last));
    exchange.bodyLimit =
        static_cast<std::size_t>(std::max<std::uint64_t>(length, kLargestErrorAnswer));
    exchange.body.reserve(static_cast<std::size_t>(length));
    const long status = perform(exchange);
    const std::string expected =
        "bytes " + std::to_string(first) + '-' + std::to_string(last) + '/' + std::to_string(size);
    if (status == 404)
        throw RecordingUnavailable(exchange.what + " is no longer in the object store");
    if (status != 206 && !(status == 200 && first == 0 && length == size))
        refused(location_.endpoint, exchange, status);
    if (status == 206 && exchange.contentRange != expected)
        throw RecordingUnavailable(exchange.what +
                                   " changed in the object store while it was read");
    if (exchange.body.size() != length)
        throw RecordingUnavailable(exchange.what + " came cut short from the object store");
    return {exchange.body.begin(), exchange.body.end()};
}

void Client::remove(const std::string &key)
{
    Exchange exchange{"DELETE", objectUrl(key), location_.bucket + '/' + key};
    if (const long status = perform(exchange); status / 100 != 2 && status != 404)
        refused(location_.endpoint, exchange, status);
}

std::vector<std::string> Client::list(const std::string &prefix)
{
    std::vector<std::string> keys;
    std::string continuation;
    for (;;) {
        // The query in SigV4's canonical order, each value encoded as it
        // signs it.
        std::string query;
        if (!continuation.empty())
            query += "continuation-token=" + uriEncoded(continuation) + '&';
        query += "list-type=2&prefix=" + uriEncoded(prefix);
        Exchange exchange{"GET", location_.endpoint + '/' + location_.bucket + "/?" + query,
                          location_.bucket + '/' + prefix};
        exchange.bodyLimit = kLargestListing;
        if (const long status = perform(exchange); status != 200)
            refused(location_.endpoint, exchange, status);
        ListingPage page = listingPage(exchange.body);
        keys.insert(keys.end(), page.keys.begin(), page.keys.end());
        if (!page.next)
            return keys;
        if (*page.next == continuation || page.next->empty())
            throw std::system_error(EIO, std::generic_category(),
                                    "the object store at " + location_.endpoint + " lists " +
                                        exchange.what + " without end");
        continuation = *page.next;
    }
}

void Client::checkBucket()
{
    Exchange exchange{"HEAD", location_.endpoint + '/' + location_.bucket, location_.bucket};
    const long status = perform(exchange);
    const std::string store = "the object store at " + location_.endpoint;
    if (status == 403 || status == 401)
        throw S3SettingsError(store + " refuses the access key " + location_.credentials.accessKey +
                              " for the bucket " + location_.bucket +
                              " (check --s3-credentials and --s3-region)");
    if (status == 404)
        throw S3SettingsError(store + " has no bucket " + location_.bucket);
    if (status / 100 != 2)
        throw S3SettingsError(store + " answered " + std::to_string(status) +
                              " when asked for the bucket " + location_.bucket);
}

} // namespace archive::s3
