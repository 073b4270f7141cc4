// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ambaro/control.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

// Raised by a control call that fails inside the dispatch layer instead of
// returning a code.
class OleError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

using DispatchFactory = std::function<std::unique_ptr<ambaro::Dispatch>()>;

// Hosts a control reached through its dispatch interface. The dispatch object
// is created on first use and kept. Events the control raises on any thread
// are queued onto this widget's (the UI) thread and handed to dispatchEvent
// one at a time, in the order they were raised; the control is told when
// each has been handled.
class TOleControl : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TOleControl)

public:
    explicit TOleControl(QWidget *parent = nullptr);
    ~TOleControl() override;

    // Chooses how the dispatch object is made; must come before first use.
    void setDispatchFactory(DispatchFactory factory);

signals:
    // An event the control raised could not be delivered (wrong parameters).
    void eventFailed(const QString &message);

protected:
    ambaro::Variant invoke(int dispid, const std::vector<ambaro::Variant> &args);
    ambaro::Variant getProperty(int dispid);
    void putProperty(int dispid, const ambaro::Variant &value);

    // Called once, right after the dispatch object is created.
    virtual void initControl() {}
    virtual void dispatchEvent(int dispid, const std::vector<ambaro::Variant> &args) = 0;

private:
    ambaro::Dispatch &dispatch();
    void deliver(int dispid, const std::vector<ambaro::Variant> &args);

    DispatchFactory factory_;
    std::unique_ptr<ambaro::Dispatch> dispatch_;
};
