// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ambaro/control.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace bench {

// How long the events waited from the moment the board library raised them
// to the moment their consumer said it had handled them.
class HandlingLag
{
public:
    void note(double seconds);
    std::size_t count() const;
    // "median M ms, 99th percentile P ms, max X ms"
    std::string summary() const;

private:
    mutable std::mutex mutex_;
    std::vector<double> lags_;
};

// The board library's dispatch interface, passed through, timing each event
// from its raising to its handling into a HandlingLag.
class TimedDispatch : public ambaro::Dispatch
{
public:
    TimedDispatch(std::unique_ptr<ambaro::Dispatch> inner, HandlingLag &lag)
        : inner_(std::move(inner)), lag_(lag)
    {
    }

    ambaro::Variant invoke(int dispid, const std::vector<ambaro::Variant> &args) override
    {
        return inner_->invoke(dispid, args);
    }
    ambaro::Variant getProperty(int dispid) override { return inner_->getProperty(dispid); }
    void putProperty(int dispid, const ambaro::Variant &value) override
    {
        inner_->putProperty(dispid, value);
    }
    void advise(ambaro::EventSink sink) override;
    void adviseDeferred(ambaro::DeferredSink sink) override;

private:
    std::unique_ptr<ambaro::Dispatch> inner_;
    HandlingLag &lag_;
};

} // namespace bench
