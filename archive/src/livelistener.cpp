// SPDX-License-Identifier: Apache-2.0
#include "livelistener.h"

#include "liverows.h"

#include <pqxx/pqxx>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <set>
#include <system_error>
#include <utility>

namespace archive {

namespace {

// How long a lost connection waits before it is opened again: twice as long
// after each failure, up to the longest.
constexpr auto kFirstRetry = std::chrono::milliseconds(200);
// The waits run 200, 400, 800, 1600, 3200 and 6400 ms, then stay at 10000, because 12800 is cut to
// this.
constexpr auto kLongestRetry = std::chrono::milliseconds(10'000);

// The sites the channel named since they were last read.
class NamedSites final : public pqxx::notification_receiver
{
public:
    explicit NamedSites(pqxx::connection_base &connection)
        : pqxx::notification_receiver(connection, kLiveChannel)
    {
    }
    // Runs inside get_notifs(). A set, so a site named several times in one batch is read back
    // once.
    void operator()(const std::string &payload, int) override { names.insert(payload); }
    std::set<std::string> names;
};

} // namespace

struct LiveListener::Listening
{
    explicit Listening(const std::string &connectionString) : connection(connectionString)
    {
        // Named for whoever reads pg_stat_activity.
        pqxx::nontransaction(connection).exec("SET application_name = 'e1archive live view'");
    }
    pqxx::connection connection;
    // Declared after the connection, so that it registers on an open one and is destroyed before
    // it.
    NamedSites sites{connection};
};

LiveListener::LiveListener(std::string connectionString, LiveHub &hub)
    : connectionString_(std::move(connectionString)), hub_(hub)
{
    // Runs before the thread exists, so a failure reaches the constructor's caller and nothing
    // else touches listening_ yet.
    listen();
    if (::pipe2(wake_, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "the live view's listener");
    thread_ = std::thread([this] { serve(); });
}

LiveListener::~LiveListener()
{
    // The byte is never read out, so the pipe stays readable and whichever poll comes next, in
    // waitForNotifications() or pause(), sees the stop.
    const char stop = 0;
    while (::write(wake_[1], &stop, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
    ::close(wake_[0]);
    ::close(wake_[1]);
}

void LiveListener::listen()
{
    listening_.reset();
    // Constructing this starts the LISTEN before the sites are read, so a change committed in
    // between is still announced. It becomes listening_ only after everything succeeded; if a step
    // throws, listening_ stays empty and serve() connects anew.
    auto listening = std::make_unique<Listening>(connectionString_);
    pqxx::work work(listening->connection);
    for (LiveHub::Site &site : loadLive(work))
        hub_.take(std::move(site));
    work.commit();
    listening_ = std::move(listening);
}

void LiveListener::serve()
{
    auto retry = kFirstRetry;
    for (;;) {
        try {
            if (!listening_) {
                listen();
                std::fprintf(stderr, "e1archive: the live view hears the other servers again\n");
                retry = kFirstRetry;
            }
            if (!waitForNotifications())
                return;
            readNamedSites();
        } catch (const std::exception &error) {
            listening_.reset();
            std::fprintf(stderr,
                         "e1archive: the live view cannot hear the other servers (%s); it "
                         "tries again in %lld ms\n",
                         error.what(), static_cast<long long>(retry.count()));
            if (!pause(retry))
                return;
            retry = std::min(retry * 2, kLongestRetry);
        }
    }
}

bool LiveListener::waitForNotifications()
{
    pqxx::connection &connection = listening_->connection;
    std::array<pollfd, 2> waits = {pollfd{connection.sock(), POLLIN, 0},
                                   pollfd{wake_[0], POLLIN, 0}};
    while (::poll(waits.data(), waits.size(), -1) < 0)
        if (errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "poll");
    // The stop is looked at first, so it wins over notifications that are ready at the same time.
    if (waits[1].revents != 0)
        return false;
    // Calls the receiver, which fills sites.names. A socket closed by the server also polls as
    // readable, hence the check that follows, whose exception sends serve() to its retry.
    connection.get_notifs();
    if (!connection.is_open())
        throw pqxx::broken_connection("the connection to the database ended");
    return true;
}

void LiveListener::readNamedSites()
{
    // Emptied before the read. If the read throws, these names are lost, but serve() then drops
    // the connection and listen() reads every site.
    const std::set<std::string> names = std::exchange(listening_->sites.names, {});
    if (names.empty())
        return;
    pqxx::work work(listening_->connection);
    for (const std::string &name : names)
        for (LiveHub::Site &site : loadLive(work, name))
            hub_.take(std::move(site));
    work.commit();
}

bool LiveListener::pause(std::chrono::milliseconds delay)
{
    pollfd wait{wake_[0], POLLIN, 0};
    int ready = 0;
    while ((ready = ::poll(&wait, 1, static_cast<int>(delay.count()))) < 0 && errno == EINTR) {
    }
    // Only a full timeout gives 0 and so true. A signal starts the whole delay again.
    return ready == 0;
}

} // namespace archive
