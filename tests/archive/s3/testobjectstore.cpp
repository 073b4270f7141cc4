// SPDX-License-Identifier: Apache-2.0
#include "testobjectstore.h"

#include "archive/credentials.h"
#include "shellrun.h"

#include <fstream>

#include <signal.h>

namespace {

// A file that is missing or empty gives an empty string, with no error here. The failure then
// shows in the caller: std::stoi throws on it in killObjectServer().
std::string firstLine(const std::filesystem::path &file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

} // namespace

std::filesystem::path testObjectStoreFolder()
{
    return SWIFT_FOLDER;
}

std::filesystem::path testCredentialsFile()
{
    return testObjectStoreFolder() / "credentials";
}

archive::S3Location objectStoreIn(const std::filesystem::path &folder)
{
    archive::S3Location location;
    location.endpoint = firstLine(folder / "endpoint");
    location.bucket = firstLine(folder / "bucket");
    // Each call draws a new random prefix, so a test must keep the location it got to find its
    // objects again: a second call points elsewhere in the same bucket.
    location.prefix = "test-" + archive::newSecret().substr(0, 16) + "/";
    location.credentials = archive::readS3Credentials(folder / "credentials");
    return location;
}

archive::S3Location testObjectStore()
{
    return objectStoreIn(testObjectStoreFolder());
}

OwnSwift::OwnSwift()
    : folder_(std::filesystem::temp_directory_path() / ("e1archive-swift-" + archive::newSecret()))
{
    const ShellRun run =
        runShell("sh " + std::string(SWIFT_SCRIPT) + " start " + folder_.string() + " 2>&1");
    // A failed start prints the script's output and does not throw, so the object is complete and
    // its destructor still runs stop. Tests have to ask started() before they use the store.
    started_ = run.status == 0;
    if (!started_)
        std::fprintf(stderr, "%s", run.output.c_str());
}

OwnSwift::~OwnSwift()
{
    runShell("sh " + std::string(SWIFT_SCRIPT) + " stop " + folder_.string() + " 2>&1");
}

void OwnSwift::killObjectServer()
{
    // The negated pid signals the whole process group with that id, workers included.
    const pid_t leader = std::stoi(firstLine(folder_ / "object.pid"));
    ::kill(-leader, SIGKILL);
    ::kill(leader, SIGKILL);
}

std::string readAll(archive::RecordingSource &source)
{
    std::string bytes(static_cast<std::size_t>(source.size()), '\0');
    source.willRead(0, bytes.size());
    std::size_t got = 0;
    // A read may give fewer bytes than asked, so each pass goes on from `got`.
    while (got < bytes.size()) {
        const std::size_t read = source.read(got, bytes.data() + got, bytes.size() - got);
        if (read == 0)
            break;
        got += read;
    }
    // Drops the unread zero bytes when the source ended before its stated size.
    bytes.resize(got);
    return bytes;
}
