// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callcolumns.h"
#include "storesearcher.h"

#include "callstore/callquery.h"
#include "callstore/storedcall.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <filesystem>
#include <unordered_set>
#include <vector>

// The calls a browser lists: the store's search for its filter and order,
// a page at a time as the view scrolls (keyset pages), searched on a
// StoreSearcher's thread; and the calls stored since, where the filter takes
// them.
class CallTableModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CallTableModel)

public:
    // Calls asked of the store at a time: a few screens' worth. A page of a
    // number part costs a read of each candidate call, so a larger first
    // page shows later.
    static constexpr int kPageSize = 100;

    explicit CallTableModel(const std::filesystem::path &store, QObject *parent = nullptr);

    // Lists the calls of this filter from the top, in the current order.
    void setFilter(calls::CallFilter filter);
    const calls::CallFilter &filter() const { return query_.filter; }
    // The filter and order of the list, as the store searches them.
    calls::CallQuery query() const;
    // A call the store has just kept: listed where the order puts it when
    // the filter takes it and the pages loaded reach that far.
    void addStoredCall(const calls::StoredCall &call, bool isNew);
    // The column the list is sorted by, and how.
    int sortedColumn() const { return static_cast<int>(query_.sortBy); }
    Qt::SortOrder sortOrder() const
    {
        return query_.descending ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    const calls::StoredCall &callAt(int row) const
    {
        return rows_.at(static_cast<std::size_t>(row));
    }
    // A search is under way.
    bool searching() const { return waiting_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    void sort(int column, Qt::SortOrder order) override;

signals:
    // A search answered: its calls are in the list, or `error` tells why
    // there are none.
    void searched(const QString &error);

private:
    void reload();
    void ask(calls::CallQuery query);
    void receive(std::uint64_t ticket, const SearchResult &result);
    // Whether `call` comes before `other` in the list's order.
    bool before(const calls::StoredCall &call, const calls::StoredCall &other) const;

    calls::CallQuery query_;
    std::vector<calls::StoredCall> rows_;
    std::unordered_set<std::int64_t> ids_;
    // Calls stored while a search was under way, which its answer may have
    // missed: placed once it is listed.
    std::vector<calls::StoredCall> storedMeanwhile_;
    // The search the list waits for; the answers to any other are stale.
    std::uint64_t ticket_ = 0;
    bool waiting_ = false;
    // The last page was short: every call of the search is listed.
    bool complete_ = false;
    StoreSearcher searcher_;
};
