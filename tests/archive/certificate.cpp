// SPDX-License-Identifier: Apache-2.0
#include "certificate.h"

#include "shellrun.h"

// Runs openssl through the shell and reports success by its exit status.
bool makeCertificate(const std::string &host, const std::filesystem::path &certificate,
                     const std::filesystem::path &key)
{
    const bool address = host.find_first_not_of("0123456789.") == std::string::npos;
    const std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=" + host +
        " -addext subjectAltName=" + (address ? "IP:" : "DNS:") + host + " -keyout " +
        key.string() + " -out " + certificate.string() + " 2>&1";
    return runShell(command).status == 0;
}
