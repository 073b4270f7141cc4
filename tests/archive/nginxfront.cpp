// SPDX-License-Identifier: Apache-2.0
#include "nginxfront.h"

#include "certificate.h"
#include "filebytes.h"
#include "loopbackport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

namespace {

// Replaces the one text the docs' block must hold; false when it holds none.
bool replaceIn(std::string &text, const std::string &what, const std::string &with)
{
    const auto at = text.find(what);
    if (at == std::string::npos)
        return false;
    // Only the first occurrence is replaced.
    text.replace(at, what.size(), with);
    return true;
}

bool listening(int port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A completed handshake is enough to show that something accepts on the port; nothing is sent,
    // and the socket is closed either way.
    const bool connected =
        ::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(socket);
    return connected;
}

} // namespace

NginxFront::NginxFront(const std::filesystem::path &folder, int archivePort)
    : NginxFront(folder, std::vector<int>{archivePort})
{
}

// Every way out except success leaves a reason in failure_, and port_ is set only once nginx
// accepts connections. Callers must therefore look at the failure before they use the port.
NginxFront::NginxFront(const std::filesystem::path &folder, const std::vector<int> &archivePorts,
                       int workerConnections)
    : folder_(folder / "nginx")
{
    std::string servers;
    for (const int archivePort : archivePorts)
        servers += "    server 127.0.0.1:" + std::to_string(archivePort) + ";\n";
    std::filesystem::create_directories(folder_);
    const auto certificate = folder_ / "front.pem";
    const auto key = folder_ / "front.key";
    if (!makeCertificate("127.0.0.1", certificate, key)) {
        failure_ = "openssl cannot make a certificate";
        return;
    }
    const int port = freeLoopbackPort();
    std::string block = fileBytes(NGINX_EXAMPLE_PATH);
    const std::string live = "/etc/letsencrypt/live/archive.example.net/";
    // Only addresses, certificate paths and upstreams are changed, so the tests exercise the rest
    // of the docs' block as it is written. A text that is not found stops the start, or nginx
    // would run with the docs' own port or paths.
    for (const auto &[what, with] :
         {std::pair<std::string, std::string>{"listen 443 ssl;",
                                              "listen 127.0.0.1:" + std::to_string(port) + " ssl;"},
          {live + "fullchain.pem", certificate.string()},
          {live + "privkey.pem", key.string()},
          {"    server 127.0.0.1:8080;\n", servers}})
        if (!replaceIn(block, what, with)) {
            failure_ = "the docs' nginx block has no " + what;
            return;
        }
    std::ofstream(folder_ / "e1archive.conf") << block;
    const std::string f = folder_.string();
    // Without daemon and master process, the spawned child is itself the server, so its pid is the
    // one to signal and wait for. The pid, log and temporary paths lie in the test's folder, so no
    // system directory has to be writable.
    std::ofstream(folder_ / "nginx.conf")
        << "daemon off;\nmaster_process off;\npid " << f << "/nginx.pid;\nerror_log " << f
        << "/error.log;\nevents { worker_connections " << workerConnections
        << "; }\nhttp {\n  access_log off;\n"
        << "  client_body_temp_path " << f << "/body;\n  proxy_temp_path " << f << "/proxy;\n"
        << "  fastcgi_temp_path " << f << "/fastcgi;\n  uwsgi_temp_path " << f << "/uwsgi;\n"
        << "  scgi_temp_path " << f << "/scgi;\n  include " << f << "/e1archive.conf;\n}\n";
    const std::vector<std::string> arguments = {
        "/usr/sbin/nginx", "-p", f, "-e", f + "/error.log", "-c", f + "/nginx.conf"};
    std::vector<char *> argv;
    // The pointers borrow from arguments, which must stay alive and unchanged until the spawn; the
    // list has to end in a null pointer.
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    if (::posix_spawn(&nginx_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        // After a failed spawn the pid's value is unspecified, so it is reset to keep the
        // destructor from signalling a stranger.
        nginx_ = -1;
        failure_ = "nginx cannot be started: is Debian's nginx installed?";
        return;
    }
    // A guard against hanging, not a measure.
    for (int waited = 0; waited < 1000; ++waited) {
        if (listening(port)) {
            port_ = port;
            return;
        }
        int status = 0;
        // nginx has exited, for instance over a bad configuration, and is reaped here. Its pid may
        // be reused, so it is forgotten.
        if (::waitpid(nginx_, &status, WNOHANG) == nginx_) {
            nginx_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    failure_ = "nginx does not listen: " + fileBytes(folder_ / "error.log");
}

NginxFront::~NginxFront()
{
    // The test matters because kill() with -1 would signal every process it may reach. Waiting
    // afterwards means nginx has gone before the caller removes its folder.
    if (nginx_ > 0) {
        ::kill(nginx_, SIGTERM);
        ::waitpid(nginx_, nullptr, 0);
    }
}
