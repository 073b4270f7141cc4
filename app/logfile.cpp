#include "logfile.h"

#include "applicationerror.h"
#include "panes/logpane.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct FileCloser
{
    void operator()(std::FILE *file) const { std::fclose(file); }
};

} // namespace

void saveLog(const LogPane &pane, const std::filesystem::path &file)
{
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(file.c_str(), "wb"));
    if (!out)
        throw ApplicationError::cannotCreateFile(file, std::strerror(errno));
    // The store keeps its lines in their saved form, so each block is one
    // large write straight from the store's memory.
    std::setvbuf(out.get(), nullptr, _IONBF, 0);
    bool written = true;
    pane.lines().forEachBlock([&](std::string_view block) {
        written = written && std::fwrite(block.data(), 1, block.size(), out.get()) == block.size();
    });
    if (!written)
        throw ApplicationError::cannotWriteFile(file, std::strerror(errno));
    if (std::fclose(out.release()) != 0)
        throw ApplicationError::cannotWriteFile(file, std::strerror(errno));
}
