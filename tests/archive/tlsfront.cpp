// SPDX-License-Identifier: Apache-2.0
#include "tlsfront.h"

#include "certificate.h"

#include <chrono>

// Puts HTTPS in front of the archive's plain port: the constructor makes a certificate, binds a
// free port and serves on a thread, which the destructor stops and joins. Each GET, POST or PUT is
// copied into a new request and sent through one shared client, and the answer's status, body and
// content type go back. If the certificate, the server or the port fails, the constructor returns
// early and port_ is not positive.
TlsFront::TlsFront(const std::filesystem::path &folder, int archivePort,
                   const std::string &certifiedHost)
    : certificate_(folder / "front.pem"), key_(folder / "front.key"),
      archive_("127.0.0.1", archivePort)
{
    if (!makeCertificate(certifiedHost, certificate_, key_))
        return;
    server_ = std::make_unique<httplib::SSLServer>(certificate_.c_str(), key_.c_str());
    if (!server_->is_valid())
        return;
    const auto pass = [this](const httplib::Request &request, httplib::Response &response) {
        httplib::Request passed;
        passed.method = request.method;
        passed.path = request.path;
        passed.body = request.body;
        // Other headers, such as cookies, do not reach the archive.
        for (const char *header : {"Authorization", "Content-Type"})
            if (request.has_header(header))
                passed.set_header(header, request.get_header_value(header));
        const auto answer = archive_.send(passed);
        if (!answer) {
            response.status = 502;
            return;
        }
        response.status = answer->status;
        response.set_content(answer->body, answer->get_header_value("Content-Type"));
    };
    server_->Get(".*", pass);
    server_->Post(".*", pass);
    server_->Put(".*", pass);
    // Binding here, before the thread starts, makes the port known to the caller.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        return;
    serving_ = std::thread([this] { server_->listen_after_bind(); });
    // A server stopped before it listens would listen on for ever.
    for (int waited = 0; waited < 5000 && !server_->is_running(); ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TlsFront::~TlsFront()
{
    // Not joinable when the constructor returned early; server_ may then be null.
    if (serving_.joinable()) {
        server_->stop();
        serving_.join();
    }
}
