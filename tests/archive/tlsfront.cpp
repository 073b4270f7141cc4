// SPDX-License-Identifier: Apache-2.0
#include "tlsfront.h"

#include "shellrun.h"

namespace {

// A self-signed certificate for 127.0.0.1, good for a day.
bool makeCertificate(const std::filesystem::path &certificate, const std::filesystem::path &key)
{
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "
                                "/CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
                                key.string() + " -out " + certificate.string() + " 2>&1";
    return runShell(command).status == 0;
}

} // namespace

TlsFront::TlsFront(const std::filesystem::path &folder, int archivePort)
    : certificate_(folder / "front.pem"), key_(folder / "front.key"),
      archive_("127.0.0.1", archivePort)
{
    if (!makeCertificate(certificate_, key_))
        return;
    server_ = std::make_unique<httplib::SSLServer>(certificate_.c_str(), key_.c_str());
    if (!server_->is_valid())
        return;
    const auto pass = [this](const httplib::Request &request, httplib::Response &response) {
        httplib::Request passed;
        passed.method = request.method;
        passed.path = request.path;
        passed.body = request.body;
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
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ > 0)
        serving_ = std::thread([this] { server_->listen_after_bind(); });
}

TlsFront::~TlsFront()
{
    if (serving_.joinable()) {
        server_->stop();
        serving_.join();
    }
}
