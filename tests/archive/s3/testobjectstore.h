// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archive/s3recordings.h"

#include <filesystem>
#include <string>

// The tests' S3 object store: the Swift that tests/archive/swift.sh
// started for this build, in SWIFT_FOLDER.
std::filesystem::path testObjectStoreFolder();
// Its credentials file, as swift.sh wrote it (owner only).
std::filesystem::path testCredentialsFile();
// Its bucket, under a prefix no other test uses, with its credentials.
archive::S3Location testObjectStore();
// The same of the Swift of another folder (a test's own).
archive::S3Location objectStoreIn(const std::filesystem::path &folder);
// Every byte of a recording, read as the player reads it.
std::string readAll(archive::RecordingSource &source);

// A Swift of a test's own, in a folder of its own, started by swift.sh and
// stopped with it: a store that a test may break.
class OwnSwift final
{
public:
    OwnSwift();
    ~OwnSwift();
    OwnSwift(const OwnSwift &) = delete;
    OwnSwift &operator=(const OwnSwift &) = delete;

    bool started() const { return started_; }
    archive::S3Location location() const { return objectStoreIn(folder_); }
    // Ends the object server (kill -9 of its process group): the proxy
    // then answers 503 to what needs it.
    void killObjectServer();

private:
    std::filesystem::path folder_;
    bool started_ = false;
};
