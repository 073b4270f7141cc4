// SPDX-License-Identifier: Apache-2.0
#include "wavformat.h"

namespace audiofile {

namespace {

class WavFileWriter final : public Writer
{
public:
    explicit WavFileWriter(std::unique_ptr<wav::WavWriter> file) : file_(std::move(file)) {}

    bool append(std::span<const std::int16_t> samples) override { return file_->append(samples); }
    bool flush() override { return file_->updateHeader(); }
    bool close() override { return file_->close(); }
    std::uint64_t samples() const override { return file_->samples(); }
    std::uint64_t flushedSamples() const override { return file_->headerSamples(); }
    std::error_code error() const override { return file_->error(); }

private:
    std::unique_ptr<wav::WavWriter> file_;
};

} // namespace

std::unique_ptr<Writer> makeWavWriter(const std::filesystem::path &path,
                                      const WriterSettings &settings, std::error_code &error)
{
    auto file = wav::WavWriter::create(path, settings.wavCoding, settings.channels, error);
    if (!file)
        return nullptr;
    return std::make_unique<WavFileWriter>(std::move(file));
}

} // namespace audiofile
