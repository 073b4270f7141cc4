// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archive/connectionlimits.h"
#include "archive/database.h"
#include "archive/loginthrottle.h"
#include "archive/recordingkeys.h"
#include "archive/s3recordings.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace archive {

class GuardedServer;
class LiveHub;
class LiveListener;
class RequestCounts;
class RecordingStore;

struct ServerSettings
{
    // Where the recordings are kept, each named by its call's archive id:
    // the folder, or the object store when one is named; and the keys
    // they are encrypted with.
    std::filesystem::path recordings;
    std::optional<S3Location> objectStore;
    RecordingKeys keys;
    // A session unused this long is closed.
    std::chrono::seconds sessionIdle = std::chrono::minutes(30);
    // How long a wrong password waits for its answer.
    std::chrono::milliseconds failedLoginDelay = std::chrono::seconds(1);
    // Failed logins an address may have within the window; the next is
    // answered 429.
    int failedLoginsAllowed = 5;
    std::chrono::seconds failedLoginWindow = std::chrono::minutes(1);
    // Failed logins as one user's name, whatever the addresses, within
    // its window; the next is answered 429.
    int failedLoginsPerName = 10;
    std::chrono::seconds failedLoginNameWindow = std::chrono::minutes(15);
    // The address of the reverse proxy in front, if any: a request from it
    // comes from the last address its X-Forwarded-For names. From any other
    // peer that header is ignored, so a client cannot choose its address;
    // a process that reaches the archive from the proxy's address can, and
    // the failures per name still hold it.
    std::string trustedProxy;
    // What each connection may take of the server.
    ConnectionLimits connections;
    // The page's live views open at once, each holding a connection's
    // thread for as long as it is open: the next is answered 503.
    int liveStreams = 16;
    // A live view's stream ends after this long; the page's EventSource
    // opens another, signed in again.
    std::chrono::seconds liveStreamLongest = std::chrono::minutes(30);
    // A site not heard from for this long shows as silent.
    std::chrono::seconds siteSilence = std::chrono::minutes(1);
    // The sites' requests have this many database connections of their
    // own, used at most that many at once (the next request waits its
    // turn), so that sites sending at full pace never hold up the page's
    // and the users' requests, which have the server's database.
    std::size_t siteConnections = 16;
};

// The archive's HTTP server: the page, the users' JSON API and the sites'
// API, over one database. Threaded; plain HTTP, for loopback behind a
// reverse proxy that holds TLS.
class Server final
{
public:
    Server(Database &database, ServerSettings settings);
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // False when the address cannot be listened on.
    bool bind(const std::string &host, int port);
    // Listens on a free port of the host's; the port, or -1.
    int bindToAnyPort(const std::string &host);
    // Serves until stop(); false when serving failed instead.
    bool run();
    void stop();
    // How many sites' requests wait for one of the sites' database
    // connections (ServerSettings::siteConnections).
    std::size_t sitesWaitingForTheDatabase() { return sitesDatabase_.waitingForTurn(); }

private:
    // Registers every route of the route table (archive/routes.h).
    void route();

    Database &database_;
    ServerSettings settings_;
    Database sitesDatabase_;
    LoginThrottle throttle_;
    LoginThrottle nameThrottle_;
    std::unique_ptr<LiveHub> live_;
    // Told of every site whichever server its feed reached.
    std::unique_ptr<LiveListener> listener_;
    std::unique_ptr<RequestCounts> requests_;
    std::unique_ptr<RecordingStore> recordings_;
    std::unique_ptr<GuardedServer> http_;
};

} // namespace archive
