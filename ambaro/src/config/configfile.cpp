#include "config/configfile.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>

namespace ambaro {

namespace {
constexpr const char *kEnvironmentVariable = "AMBARO_CONFIG";
constexpr const char *kFileName = "ambaro.json";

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
    } else if (std::filesystem::is_directory(path, error)) {
        loaded.problem = "é uma pasta, não um arquivo";
    } else {
        std::ifstream file(path, std::ios::binary);
        if (!file)
            loaded.problem = "não foi possível abrir o arquivo";
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        if (file.bad())
            loaded.problem = "não foi possível ler o arquivo";
    }
    if (loaded.problem.empty()) {
        try {
            loaded.config = parseConfig(text);
            // A capture named by a relative path lies beside the configuration.
            for (CaptureSource &capture : loaded.config.captures)
                capture.file = path.parent_path() / capture.file;
            if (!loaded.config.record.empty())
                loaded.config.record = path.parent_path() / loaded.config.record;
        } catch (const ConfigError &error) {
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
    const auto beside = programFolder() / kFileName;
    std::error_code error;
    if (!programFolder().empty() && std::filesystem::exists(beside, error))
        return loadConfigFile(beside);
    return LoadedConfig{};
}

} // namespace ambaro
