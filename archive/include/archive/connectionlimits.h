// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <chrono>
#include <cstddef>

namespace archive {

// What one connection may take of the server, whoever sends on it: a
// request arrives whole within bounds of time and size, or is answered
// and the connection ends; an address holds a few connections at once.
struct ConnectionLimits
{
    // A request's head (its line and headers) arrives whole within this
    // time of the connection's opening or of the answer before it.
    std::chrono::milliseconds headTime = std::chrono::seconds(10);
    // A connection that sends nothing this long after an answer is closed.
    std::chrono::milliseconds idleTime = std::chrono::seconds(5);
    // The head's size and its number of lines, the request line's included;
    // a larger head is answered 431.
    std::size_t headBytes = 32 * 1024;
    std::size_t headLines = 100;
    // A body keeps coming at this pace on average once its first
    // `bodyGrace` has passed; a slower one is answered 408.
    std::size_t bodyBytesPerSecond = 16 * 1024;
    std::chrono::milliseconds bodyGrace = std::chrono::seconds(10);
    // An answer sent waits this long at most for the peer to take each part.
    std::chrono::milliseconds writeTime = std::chrono::seconds(5);
    // What of a body is read and dropped after an answer given before
    // reading it, so that its sender, still sending, reads the answer
    // instead of a reset; past it the connection ends.
    std::size_t drainedBytes = 64 * 1024 * 1024;
    // Connections served at once from one address (a browser opens up to
    // six a host, and an office behind one address holds several browsers;
    // the docs' nginx allows a client as many), and from all; the next is
    // answered 503. The trusted proxy's connections are counted in the
    // whole only.
    int connectionsPerAddress = 16;
    int connections = 256;
};

} // namespace archive
