// SPDX-License-Identifier: Apache-2.0
#include "logfile.h"

#include "applicationerror.h"
#include "panes/logpane.h"

#include "outputfile/replacementfile.h"

#include <cstring>

void saveLog(const LogPane &pane, const std::filesystem::path &file)
{
    // Written beside the old file and renamed over it once on the disk: a
    // save that fails (a full disk) leaves the previous log whole.
    outputfile::ReplacementFile out(file);
    if (const int error = out.open())
        throw ApplicationError::cannotCreateFile(file, std::strerror(error));
    // The store keeps its lines in their saved form, so each block is one
    // large write straight from the store's memory.
    int error = 0;
    pane.lines().forEachBlock([&](std::string_view block) {
        if (error == 0)
            error = out.write(block);
    });
    if (error == 0)
        error = out.flush();
    if (error != 0)
        throw ApplicationError::cannotWriteFile(file, std::strerror(error));
    if (const int renamed = out.commit())
        throw ApplicationError::cannotCreateFile(file, std::strerror(renamed));
}
