// SPDX-License-Identifier: Apache-2.0
#include "storesearcher.h"

#include <stdexcept>

StoreSearcher::StoreSearcher(std::filesystem::path store, Delivery deliver)
    : file_(std::move(store)), deliver_(std::move(deliver)), thread_([this] { run(); })
{
}

StoreSearcher::~StoreSearcher()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void StoreSearcher::search(std::uint64_t ticket, calls::CallQuery query)
{
    {
        const std::lock_guard lock(mutex_);
        waiting_ = Request{ticket, std::move(query)};
    }
    wake_.notify_all();
}

void StoreSearcher::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || waiting_; });
        if (stopping_)
            return;
        Request request = std::move(*waiting_);
        waiting_.reset();
        lock.unlock();
        deliver_(request.ticket, searchStore(request.query));
        lock.lock();
    }
}

SearchResult StoreSearcher::searchStore(const calls::CallQuery &query)
{
    try {
        if (!store_)
            store_.emplace(file_, calls::CallStore::OpenMode::ReadOnly);
        return {store_->search(query), {}};
    } catch (const calls::StoreError &error) {
        store_.reset();
        if (error.damaged())
            return {{},
                    "o banco de chamadas está danificado (" + error.reason() +
                        "); verifique-o com e1calls --check e restaure uma cópia de segurança"};
        return {{}, error.reason()};
    } catch (const std::exception &error) {
        return {{}, error.what()};
    }
}
