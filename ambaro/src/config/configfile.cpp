#include "config/configfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace ambaro {

namespace {
constexpr const char *kEnvironmentVariable = "AMBARO_CONFIG";
constexpr const char *kFileName = "ambaro.json";
constexpr const char *kTooLarge = "o arquivo tem mais de 64 MB";

// Reads a regular file of at most kMaxConfigBytes into text; else tells why
// not. It is opened without waiting, so that a FIFO is refused rather than
// waited on, and its kind is told by what was opened, not by an earlier look.
std::string readText(const std::filesystem::path &path, std::string &text)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return "não foi possível abrir o arquivo";
    const struct Closer
    {
        int descriptor;
        ~Closer() { ::close(descriptor); }
    } closer{descriptor};
    struct stat status = {};
    if (::fstat(descriptor, &status) != 0)
        return "não foi possível ler o arquivo";
    if (S_ISDIR(status.st_mode))
        return "é uma pasta, não um arquivo";
    if (S_ISFIFO(status.st_mode))
        return "é um FIFO, não um arquivo comum";
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return "é um dispositivo, não um arquivo comum";
    if (!S_ISREG(status.st_mode))
        return "não é um arquivo comum";
    if (static_cast<std::uintmax_t>(status.st_size) > kMaxConfigBytes)
        return kTooLarge;
    // The file may grow while it is read: never more than the limit.
    text.resize(static_cast<std::size_t>(status.st_size));
    std::size_t length = 0;
    for (;;) {
        if (length == text.size()) {
            if (length > kMaxConfigBytes)
                return kTooLarge;
            text.resize(std::min<std::size_t>(std::max<std::size_t>(2 * length, 4096),
                                              kMaxConfigBytes + 1));
        }
        const ssize_t got = ::read(descriptor, text.data() + length, text.size() - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return "não foi possível ler o arquivo";
        if (got == 0)
            break;
        length += static_cast<std::size_t>(got);
    }
    text.resize(length);
    return {};
}

std::filesystem::path programFolder()
{
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
}
} // namespace

std::string LoadedConfig::errorText() const
{
    return "Configuração inválida em " + source + ": " + problem;
}

LoadedConfig loadConfigFile(const std::filesystem::path &path)
{
    LoadedConfig loaded;
    loaded.source = path.string();
    std::string text;
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        loaded.problem = "o arquivo não existe";
    } else {
        try {
            loaded.problem = readText(path, text);
            if (loaded.problem.empty()) {
                loaded.config = parseConfig(text);
                // A capture named by a relative path lies beside the configuration.
                for (CaptureSource &capture : loaded.config.captures)
                    capture.file = path.parent_path() / capture.file;
                if (!loaded.config.record.empty())
                    loaded.config.record = path.parent_path() / loaded.config.record;
            }
        } catch (const std::exception &error) {
            loaded.problem = error.what();
        }
    }
    if (!loaded.valid()) {
        loaded.config = Config{};
        std::cerr << "ambaro: " << loaded.errorText() << '\n';
    }
    return loaded;
}

LoadedConfig loadConfig()
{
    if (const char *named = std::getenv(kEnvironmentVariable); named && *named)
        return loadConfigFile(named);
    // Beside a build or a portable copy, then the user's and the machine's
    // settings for an installed program. XDG folders must be absolute.
    std::vector<std::filesystem::path> candidates;
    if (const auto folder = programFolder(); !folder.empty())
        candidates.push_back(folder / kFileName);
    const auto absolute = [](const char *value) { return value && *value == '/'; };
    if (const char *configHome = std::getenv("XDG_CONFIG_HOME"); absolute(configHome))
        candidates.push_back(std::filesystem::path(configHome) / "e1logger" / kFileName);
    else if (const char *home = std::getenv("HOME"); absolute(home))
        candidates.push_back(std::filesystem::path(home) / ".config" / "e1logger" / kFileName);
    candidates.push_back(std::filesystem::path("/etc/e1logger") / kFileName);
    for (const auto &candidate : candidates) {
        std::error_code error;
        if (std::filesystem::exists(candidate, error))
            return loadConfigFile(candidate);
    }
    return LoadedConfig{};
}

} // namespace ambaro
