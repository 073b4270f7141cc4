// SPDX-License-Identifier: Apache-2.0
#include "telephony/olecontrol.h"

#include <QMetaObject>

namespace {

// Tells the control an event was handled as it leaves scope, even by an
// exception: the control must never wait for an event nobody will finish.
class HandledOnExit
{
public:
    explicit HandledOnExit(const ambaro::EventHandled &handled) : handled_(handled) {}
    HandledOnExit(const HandledOnExit &) = delete;
    HandledOnExit &operator=(const HandledOnExit &) = delete;
    ~HandledOnExit() { handled_(); }

private:
    const ambaro::EventHandled &handled_;
};

} // namespace

TOleControl::TOleControl(QWidget *parent) : QWidget(parent)
{
    // The control draws nothing and lets clicks through to what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

TOleControl::~TOleControl()
{
    // Stops the control's threads before this object goes; events already
    // queued to it are discarded with it.
    dispatch_.reset();
}

void TOleControl::setDispatchFactory(DispatchFactory factory)
{
    factory_ = std::move(factory);
}

ambaro::Dispatch &TOleControl::dispatch()
{
    if (!dispatch_) {
        if (!factory_)
            throw OleError("The control has no dispatch interface");
        try {
            dispatch_ = factory_();
        } catch (const std::exception &error) {
            throw OleError(error.what());
        }
        if (!dispatch_)
            throw OleError("The control could not be created");
        // Posting to this object keeps the order in which events were raised
        // and runs each on the UI thread; the control learns when each has
        // been handled, so that it never runs far ahead of the window.
        dispatch_->adviseDeferred(
            [this](int dispid, std::vector<ambaro::Variant> args, ambaro::EventHandled handled) {
                QMetaObject::invokeMethod(
                    this,
                    [this, dispid, args = std::move(args), handled = std::move(handled)] {
                        const HandledOnExit done(handled);
                        deliver(dispid, args);
                    },
                    Qt::QueuedConnection);
            });
        initControl();
    }
    return *dispatch_;
}

namespace {

// A failed dispatch call surfaces as the host's error.
template <typename Call> auto translated(Call &&call)
{
    try {
        return call();
    } catch (const ambaro::DispatchError &error) {
        throw OleError(error.what());
    }
}

} // namespace

ambaro::Variant TOleControl::invoke(int dispid, const std::vector<ambaro::Variant> &args)
{
    ambaro::Dispatch &control = dispatch();
    return translated([&] { return control.invoke(dispid, args); });
}

ambaro::Variant TOleControl::getProperty(int dispid)
{
    ambaro::Dispatch &control = dispatch();
    return translated([&] { return control.getProperty(dispid); });
}

void TOleControl::putProperty(int dispid, const ambaro::Variant &value)
{
    ambaro::Dispatch &control = dispatch();
    translated([&] { control.putProperty(dispid, value); });
}

void TOleControl::deliver(int dispid, const std::vector<ambaro::Variant> &args)
{
    try {
        dispatchEvent(dispid, args);
    } catch (const OleError &error) {
        emit eventFailed(QString::fromStdString(error.what()));
    }
}
