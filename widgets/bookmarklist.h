#pragma once

#include "db/dataset.h"

#include <functional>
#include <unordered_set>
#include <vector>

// The selected rows of a multi-select grid: bookmarks of its data set, always in the
// data set's order whatever the order of selecting. Deleting a row does not remove
// its entry; the grid drops the whole list when its data set closes or opens.
class TBookmarkList
{
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    // index from 0 to Count() - 1.
    TBookmark Items(int index) const { return m_items.at(static_cast<size_t>(index)); }
    TBookmark operator[](int index) const { return Items(index); }
    bool Contains(TBookmark bookmark) const { return m_lookup.count(bookmark) != 0; }
    void Clear();

    // Used by the grid.
    void SetDataSet(const TDataSet *dataSet);
    void Add(TBookmark bookmark);
    void Remove(TBookmark bookmark);
    void Toggle(TBookmark bookmark);
    // Adds bookmarks that are already in the data set's order (a range of rows).
    void AddOrdered(const std::vector<TBookmark> &bookmarks);
    // Forgets entries whose rows are gone, so that the rest can be ordered.
    void DropInvalid();
    // True when there are entries and none of them names a row any more: the data set
    // was reopened behind the grid's back.
    bool AllInvalid() const;

    // Called after every change (the grid repaints).
    std::function<void()> OnChange;

private:
    void changed();

    const TDataSet *m_dataSet = nullptr;
    std::vector<TBookmark> m_items;
    std::unordered_set<TBookmark> m_lookup;
};
