// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archive/accounts.h"
#include "archive/database.h"
#include "archive/loginthrottle.h"
#include "archive/recordingstore.h"
#include "archive/server.h"

#include <httplib.h>

#include <string>

namespace archive {

class LiveHub;
class RequestCounts;

// What a route's handler is given beside its request and answer: the
// archive's parts, and who sent the request.
struct RequestContext
{
    Database &database;
    const ServerSettings &settings;
    // The recordings, decrypted as they are read.
    RecordingStore &recordings;
    // Failed logins by the client's address, and by the user's name
    // whatever the address.
    LoginThrottle &throttle;
    LoginThrottle &nameThrottle;
    // The sender, as the route's access admitted it: the signed-in user on a
    // user's or an admin's route, the site on a site's, the scraper on a
    // scraper's (as a viewer of its sites); empty elsewhere.
    User user;
    std::string site;
    // The client's address (clientaddress.h).
    std::string address;
    // A PUT's body, read as it comes; elsewhere none, the body is the
    // request's.
    const httplib::ContentReader *content = nullptr;
    // The sites' live state and the page's streams of it; the requests
    // answered, for /metrics.
    LiveHub &live;
    RequestCounts &requests;
};

} // namespace archive
