// SPDX-License-Identifier: Apache-2.0
#include "calltablemodel.h"

#include <algorithm>
#include <tuple>
#include <utility>

// The list's columns that sort are the store's orders, in the same order.
static_assert(static_cast<int>(CallColumn::Duration) ==
              static_cast<int>(calls::SortColumn::Duration));

// Keeps the rows of the call list in step with searches answered from another thread. A new filter
// or order empties the list and asks for its first page; fetchMore asks for the page after the
// last row. Each request takes a new ticket, and its answer reaches receive through a queued call
// on the model's own thread, where an answer with an older ticket is dropped. Calls stored while a
// request is pending wait for its answer before they are placed, and ids_ keeps them from being
// listed twice.
CallTableModel::CallTableModel(const std::filesystem::path &store, QObject *parent)
    : QAbstractTableModel(parent),
      searcher_(store, [this](std::uint64_t ticket, SearchResult result) {
          QMetaObject::invokeMethod(
              this, [this, ticket, result = std::move(result)] { receive(ticket, result); },
              Qt::QueuedConnection);
      })
{
    query_.limit = kPageSize;
}

void CallTableModel::setFilter(calls::CallFilter filter)
{
    query_.filter = std::move(filter);
    reload();
}

calls::CallQuery CallTableModel::query() const
{
    calls::CallQuery query = query_;
    // Without a page key the query starts at the top: reload asks it as it stands, fetchMore adds
    // the key of its last row.
    query.after.reset();
    return query;
}

void CallTableModel::sort(int column, Qt::SortOrder order)
{
    const auto sortBy = sortColumnOf(static_cast<CallColumn>(column));
    // A column the store cannot order by, such as Trunk, leaves the rows and the current order as
    // they are.
    if (!sortBy)
        return;
    query_.sortBy = *sortBy;
    query_.descending = order == Qt::DescendingOrder;
    reload();
}

void CallTableModel::reload()
{
    beginResetModel();
    rows_.clear();
    ids_.clear();
    // The calls held back can go: the store already has them, so the new search finds those its
    // filter takes.
    storedMeanwhile_.clear();
    complete_ = false;
    endResetModel();
    ask(query());
}

void CallTableModel::ask(calls::CallQuery query)
{
    waiting_ = true;
    searcher_.search(++ticket_, std::move(query));
}

void CallTableModel::receive(std::uint64_t ticket, const SearchResult &result)
{
    // waiting_ stays set here, since the newest request has yet to answer.
    if (ticket != ticket_)
        return;
    waiting_ = false;
    // Counts the calls received, not the fresh ones, so that skipped duplicates do not make a full
    // page look like the last. An error also ends the paging, or the view would go on asking for a
    // search that fails.
    complete_ = !result.error.empty() || static_cast<int>(result.calls.size()) < query_.limit;
    std::vector<calls::StoredCall> fresh;
    for (const calls::StoredCall &call : result.calls) {
        if (!ids_.contains(call.id))
            fresh.push_back(call);
    }
    if (!fresh.empty()) {
        const int first = static_cast<int>(rows_.size());
        // The last row is inclusive: 37 calls after 100 listed are rows 100 to 136. With no fresh
        // calls it would fall before the first, hence the test above.
        beginInsertRows({}, first, first + static_cast<int>(fresh.size()) - 1);
        for (calls::StoredCall &call : fresh) {
            ids_.insert(call.id);
            rows_.push_back(std::move(call));
        }
        endInsertRows();
    }
    // waiting_ must be false by now, or addStoredCall would only put the calls back in the queue.
    // Those the answer already brought are dropped by their ids.
    for (const calls::StoredCall &call : std::exchange(storedMeanwhile_, {}))
        addStoredCall(call, true);
    emit searched(QString::fromStdString(result.error));
}

bool CallTableModel::canFetchMore(const QModelIndex &parent) const
{
    // The next page starts from the last row's key, so an empty list has nothing to continue from.
    return !parent.isValid() && !waiting_ && !complete_ && !rows_.empty();
}

void CallTableModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    calls::CallQuery next = query();
    next.after = calls::pageKey(rows_.back(), query_.sortBy);
    ask(std::move(next));
}

bool CallTableModel::before(const calls::StoredCall &call, const calls::StoredCall &other) const
{
    const calls::PageKey a = calls::pageKey(call, query_.sortBy);
    const calls::PageKey b = calls::pageKey(other, query_.sortBy);
    // Equal values are ordered by id, which gives every call one definite place: descending, of
    // two calls with the same value, id 9 comes before id 7.
    return query_.descending ? std::tie(b.value, b.id) < std::tie(a.value, a.id)
                             : std::tie(a.value, a.id) < std::tie(b.value, b.id);
}

void CallTableModel::addStoredCall(const calls::StoredCall &call, bool isNew)
{
    if (!isNew || ids_.contains(call.id) || !calls::matches(query_.filter, call))
        return;
    if (waiting_) {
        storedMeanwhile_.push_back(call);
        return;
    }
    // Relies on rows_ being in the list's order already: the first row the call precedes is its
    // place.
    const auto place = std::ranges::find_if(
        rows_, [&](const calls::StoredCall &listed) { return before(call, listed); });
    // Past the pages loaded, the call comes with the page that reaches it.
    if (place == rows_.end() && !complete_)
        return;
    const int row = static_cast<int>(place - rows_.begin());
    beginInsertRows({}, row, row);
    ids_.insert(call.id);
    rows_.insert(place, call);
    endInsertRows();
}

int CallTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CallTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kCallColumnCount;
}

QVariant CallTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto column = static_cast<CallColumn>(index.column());
    const calls::StoredCall &call = callAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return cellText(call, column);
    case Qt::TextAlignmentRole:
        if (column == CallColumn::Port || column == CallColumn::Channel ||
            column == CallColumn::Duration || column == CallColumn::MeteringPulses)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant CallTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kCallColumnCount)
        return {};
    const auto column = static_cast<CallColumn>(section);
    if (role == Qt::DisplayRole)
        return columnTitle(column);
    // The newest calls first; the other columns from their least.
    if (role == Qt::InitialSortOrderRole)
        return column == CallColumn::Start ? Qt::DescendingOrder : Qt::AscendingOrder;
    return {};
}
