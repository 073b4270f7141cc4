// SPDX-License-Identifier: Apache-2.0
#include "controlfixture.h"

#include "encoding/cp1252.h"

#include <algorithm>
#include <map>
#include <thread>
#include <unistd.h>

namespace ambaro::test {

void ManualClock::waitUntil(std::unique_lock<std::mutex> &lock, std::condition_variable &cv,
                            double) const
{
    // Time moves only by advance(), after which the engine is woken.
    cv.wait(lock);
}

std::string describe(const Event &event)
{
    static const std::map<int, std::string> kNames = {
        {dispid::OnR2Received, "R2"},  {dispid::OnDigitDetected, "MF"},
        {dispid::OnCallerID, "ID"},    {dispid::OnLoggerEvent, "LS"},
        {dispid::OnRecordStart, "RS"}, {dispid::OnRecordStop, "RE"},
        {dispid::OnE1Alarm, "AL"},     {dispid::OnErrorDetected, "ER"},
    };
    const auto name = kNames.find(event.dispid);
    std::string text = name == kNames.end() ? std::to_string(event.dispid) : name->second;
    for (std::size_t i = 0; i < event.args.size(); ++i) {
        const Variant &arg = event.args[i];
        text += ' ';
        if (const auto *number = std::get_if<std::int16_t>(&arg))
            text += event.dispid == dispid::OnDigitDetected && i == 1
                        ? std::string(1, static_cast<char>(*number))
                        : std::to_string(*number);
        else if (const auto *wide = std::get_if<std::u16string>(&arg))
            text += cp1252::fromUtf16(*wide);
        else
            text += '?';
    }
    return text;
}

std::vector<std::string> describe(const std::vector<Event> &events)
{
    std::vector<std::string> lines;
    for (const Event &event : events)
        lines.push_back(describe(event));
    return lines;
}

LoadedConfig configFrom(const std::string &json)
{
    LoadedConfig loaded;
    loaded.source = "test.json";
    try {
        loaded.config = parseConfig(json);
    } catch (const ConfigError &error) {
        ADD_FAILURE() << "invalid test configuration: " << error.what();
    }
    return loaded;
}

void ControlFixture::TearDown()
{
    control.reset();
    if (!folder_.empty())
        std::filesystem::remove_all(folder_);
}

void ControlFixture::create(const std::string &json)
{
    create(configFrom(json));
}

void ControlFixture::create(LoadedConfig config)
{
    control = std::make_unique<BoardControl>(std::move(config), clock);
    const auto testThread = std::this_thread::get_id();
    control->advise([this, testThread](int dispid, std::vector<Variant> args) {
        std::lock_guard lock(mutex_);
        events_.push_back(Event{dispid, std::move(args), std::this_thread::get_id() == testThread});
    });
}

std::int16_t ControlFixture::code(const Variant &result) const
{
    const auto *value = std::get_if<std::int16_t>(&result);
    EXPECT_NE(value, nullptr) << "the result is not a 16-bit integer";
    return value ? *value : std::int16_t{-32768};
}

std::int16_t ControlFixture::get(int dispid)
{
    return code(control->getProperty(dispid));
}

void ControlFixture::enableDriver()
{
    ASSERT_EQ(code(call(dispid::EnableDriver)), 0);
}

void ControlFixture::advance(double seconds)
{
    clock->advance(seconds);
    control->settle();
}

std::vector<Event> ControlFixture::takeEvents()
{
    control->settle();
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
}

std::filesystem::path ControlFixture::folder()
{
    if (folder_.empty()) {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        folder_ = std::filesystem::temp_directory_path() /
                  ("ambaro-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::create_directories(folder_);
    }
    return folder_;
}

} // namespace ambaro::test
