// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

// Debian's nginx in front of the archive as the docs set it up: the
// server block of docs/examples/nginx-e1archive.conf, read as it is, with
// only its address, its certificate (a self-signed one for 127.0.0.1) and
// the archive's servers' ports made the test's. One process in the foreground, its
// files in the folder, stopped with the object; each of its processes holds
// up to `workerConnections` connections, its clients' and the servers'.
class NginxFront final
{
public:
    NginxFront(const std::filesystem::path &folder, int archivePort);
    NginxFront(const std::filesystem::path &folder, const std::vector<int> &archivePorts,
               int workerConnections = 1024);
    ~NginxFront();
    NginxFront(const NginxFront &) = delete;
    NginxFront &operator=(const NginxFront &) = delete;

    // Empty once nginx listens; else why it does not.
    const std::string &failure() const { return failure_; }
    int port() const { return port_; }
    // The process's id; -1 when it is not running.
    pid_t pid() const { return nginx_; }

private:
    std::filesystem::path folder_;
    int port_ = -1;
    pid_t nginx_ = -1;
    std::string failure_;
};
