// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <httplib.h>

#include <filesystem>
#include <string>
#include <thread>

// A TLS front for the archive, as a reverse proxy stands before it: on a
// free loopback port, with a self-signed certificate made for it alone (for
// 127.0.0.1, or another host's name), each request passed on to the
// archive's plain port and its answer back.
class TlsFront final
{
public:
    // The certificate and its key are written into folder.
    TlsFront(const std::filesystem::path &folder, int archivePort,
             const std::string &certifiedHost = "127.0.0.1");
    ~TlsFront();
    TlsFront(const TlsFront &) = delete;
    TlsFront &operator=(const TlsFront &) = delete;

    bool valid() const { return port_ > 0; }
    int port() const { return port_; }
    // The certificate, for a site to trust.
    const std::filesystem::path &certificate() const { return certificate_; }

private:
    std::filesystem::path certificate_;
    std::filesystem::path key_;
    httplib::Client archive_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread serving_;
    int port_ = -1;
};
