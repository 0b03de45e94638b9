/*
 * Keeps the selected bookmarks in two containers that must change together: m_items, kept sorted
 * with the data set's CompareBookmarks, and m_lookup for fast membership tests. Each mutating
 * method updates both and calls changed() only when the list really changed, so OnChange fires
 * once per effective change. Without a data set, Add, AddOrdered, DropInvalid and AllInvalid do
 * nothing, since there is no order or validity to ask about.
 */
#include "widgets/bookmarklist.h"

#include <algorithm>

void TBookmarkList::Clear()
{
    // Clearing an empty list is not a change, so OnChange stays silent.
    if (m_items.empty())
        return;
    m_items.clear();
    m_lookup.clear();
    changed();
}

void TBookmarkList::SetDataSet(const TDataSet *dataSet)
{
    m_dataSet = dataSet;
    Clear();
}

void TBookmarkList::Add(TBookmark bookmark)
{
    // A zero bookmark or one already listed is ignored without notification.
    if (!m_dataSet || bookmark == 0 || Contains(bookmark))
        return;
    const auto before = [this](TBookmark a, TBookmark b) { return m_dataSet->CompareBookmarks(a, b) < 0; };
    // lower_bound keeps m_items sorted: with rows ordered 2, 5, 9, a bookmark for row 7 goes
    // between 5 and 9.
    m_items.insert(std::lower_bound(m_items.begin(), m_items.end(), bookmark, before), bookmark);
    m_lookup.insert(bookmark);
    changed();
}

void TBookmarkList::Remove(TBookmark bookmark)
{
    // A linear search, because m_lookup tells membership but not position.
    const auto it = std::find(m_items.begin(), m_items.end(), bookmark);
    if (it == m_items.end())
        return;
    m_items.erase(it);
    m_lookup.erase(bookmark);
    changed();
}

void TBookmarkList::Toggle(TBookmark bookmark)
{
    if (Contains(bookmark))
        Remove(bookmark);
    else
        Add(bookmark);
}

void TBookmarkList::AddOrdered(const std::vector<TBookmark> &bookmarks)
{
    if (!m_dataSet || bookmarks.empty())
        return;
    std::vector<TBookmark> fresh;
    fresh.reserve(bookmarks.size());
    for (TBookmark b : bookmarks)
        if (b != 0 && m_lookup.insert(b).second)
            fresh.push_back(b);
    if (fresh.empty())
        return;
    const auto before = [this](TBookmark a, TBookmark b) { return m_dataSet->CompareBookmarks(a, b) < 0; };
    const auto middle = m_items.insert(m_items.end(), fresh.begin(), fresh.end());
    // The appended block is in data-set order by the caller's precondition, so merging two sorted
    // runs leaves the whole list sorted without a full sort.
    std::inplace_merge(m_items.begin(), middle, m_items.end(), before);
    changed();
}

void TBookmarkList::DropInvalid()
{
    if (!m_dataSet)
        return;
    const auto gone = [this](TBookmark b) { return !m_dataSet->BookmarkValid(b); };
    const auto end = std::remove_if(m_items.begin(), m_items.end(), gone);
    // Every entry still names a row: no change, no notification.
    if (end == m_items.end())
        return;
    for (auto it = end; it != m_items.end(); ++it)
        m_lookup.erase(*it);
    m_items.erase(end, m_items.end());
    changed();
}

bool TBookmarkList::AllInvalid() const
{
    if (m_items.empty() || !m_dataSet)
        return false;
    // An empty list, or one without a data set, is reported as not all invalid.
    return std::none_of(m_items.begin(), m_items.end(), [this](TBookmark b) { return m_dataSet->BookmarkValid(b); });
}

void TBookmarkList::changed()
{
    if (OnChange)
        OnChange();
}
