/*
 * Keeps a whole query result in memory as a static cursor and drives browsing, editing, appending,
 * posting, cancelling and deleting of its current row. Open asks the subclass's InternalOpen to
 * feed rows through a RowWriter, which packs each row into an arena block. Edits go through an
 * unpacked Row buffer, which is packed again into a block of the row's own when posted.
 * InternalPost, InternalWrite and InternalDelete run before the rows in memory change, so a throw
 * there leaves them as they were. Each change is told to the attached data sources unless controls
 * are disabled. Moving, locating and appending first end any editing by posting or cancelling.
 */
#include "db/dataset.h"

#include "db/cell.h"
#include "db/collation.h"
#include "db/datasource.h"
#include "db/error.h"
#include "db/packedrow.h"

#include <cstring>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

// State behind TDataSet: the field definitions and objects, the stored rows with the arena they
// point into, the cursor with its Bof and Eof flags, the edit buffer and the attached data
// sources.
struct TDataSet::Private
{
    TDataSetState state = TDataSetState::dsInactive;
    std::vector<FieldDef> defs;
    std::vector<std::unique_ptr<TField>> fields;
    // Rows in reading order (appended rows at the end), so in bookmark order.
    // A row points into the arena while it is as read; a posted row owns its block.
    struct Stored
    {
        // Nonzero and increasing along the vector, which the binary search in indexOfBookmark
        // relies on.
        TBookmark bookmark = 0;
        // The packed row as db::packed reads it, pointing either into an arena block or into own.
        const char *data = nullptr;
        QByteArray own;
    };
    std::vector<Stored> rows;
    // Rows as read, packed back to back in large blocks: no allocation per row.
    std::vector<std::unique_ptr<char[]>> arena;
    char *arenaNext = nullptr;
    std::size_t arenaLeft = 0;
    // Hands out bytes from the current arena block. When they do not fit, a new block of at least
    // 1 MiB is started and the rest of the old block is left unused; a request above 1 MiB gets a
    // block of exactly its size. Blocks never move, since the vector holds only their pointers, so
    // row pointers stay valid as the arena grows.
    char *allocate(std::size_t bytes)
    {
        if (bytes > arenaLeft) {
            const std::size_t size = std::max<std::size_t>(bytes, 1 << 20);
            arena.push_back(std::make_unique<char[]>(size));
            arenaNext = arena.back().get();
            arenaLeft = size;
        }
        char *p = arenaNext;
        arenaNext += bytes;
        arenaLeft -= bytes;
        return p;
    }
    // Rows are cleared before the arena because rows as read point into its blocks; shrink_to_fit
    // also gives back the row vector's memory.
    void clearRows()
    {
        rows.clear();
        rows.shrink_to_fit();
        arena.clear();
        arenaNext = nullptr;
        arenaLeft = 0;
    }
    // Moving a QByteArray keeps its buffer, so data stays valid when the vector moves the Stored.
    static Stored owning(TBookmark bookmark, QByteArray data)
    {
        Stored s;
        s.bookmark = bookmark;
        s.own = std::move(data);
        s.data = s.own.constData();
        return s;
    }
    // After this the row no longer refers to the arena; its old arena bytes stay until clearRows.
    static void replace(Stored &stored, QByteArray data)
    {
        stored.own = std::move(data);
        stored.data = stored.own.constData();
    }
    // Index of the current row in rows, or -1 when there is none.
    int current = -1;
    bool bof = true;
    bool eof = true;
    // The row being edited or inserted, and where the cursor was before an append.
    Row buffer;
    bool modified = false;
    // Cursor index at the time of Append, which Cancel of that insert returns to.
    int beforeInsert = -1;
    TBookmark lastBookmark = 0;
    // Nesting depth of DisableControls; sources are notified only while it is zero.
    int disableCount = 0;
    // Row count at the last Close, used to size the row vector on the next Open.
    std::size_t lastCount = 0;
    std::vector<TDataSource *> sources;
    // Display labels by field name in lower case.
    std::map<QString, QString> displayLabels;

    bool editing() const { return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert; }
    qsizetype columns() const { return qsizetype(defs.size()); }
    Row unpack(const Stored &stored) const { return Row {stored.bookmark, db::packed::unpack(stored.data, columns())}; }
    // Reads one column straight from the packed row without unpacking the rest; row and column are
    // not checked here.
    QVariant cell(int row, int column) const
    {
        return db::packed::value(rows[std::size_t(row)].data, columns(), column);
    }
};

namespace {

EDatabaseError closedError() { return EDatabaseError(u"Operacja niedozwolona: zbiór danych jest zamknięty."_s); }

EDatabaseError emptyError() { return EDatabaseError(u"Operacja niedozwolona: zbiór danych jest pusty."_s); }

// How many characters a text counts in the length rule: code points, as the
// database's length() counts them.
qsizetype characterCount(const QString &text)
{
    // A surrogate pair is two QChars but one code point, so each low surrogate takes one off the
    // size: 'a' followed by one pair has size 3 and counts 2.
    qsizetype n = text.size();
    for (const QChar c : text)
        if (c.isLowSurrogate())
            --n;
    return n;
}

} // namespace

TDataSet::TDataSet() : d(std::make_unique<Private>()) { }

TDataSet::~TDataSet()
{
    // Iterates a copy because SetDataSet(nullptr) detaches the source, which erases it from
    // d->sources.
    for (TDataSource *source : std::vector<TDataSource *>(d->sources))
        source->SetDataSet(nullptr);
}

bool TDataSet::Active() const { return d->state != TDataSetState::dsInactive; }

void TDataSet::SetActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

void TDataSet::Open()
{
    if (Active())
        return;
    if (BeforeOpen)
        BeforeOpen(*this);
    std::vector<FieldDef> defs;
    const std::size_t expected = d->rows.size();
    d->clearRows();
    // A reload usually returns about as many rows as before.
    d->rows.reserve(std::max(d->lastCount, expected) + 16);
    RowWriter writer(*this);
    try {
        // If reading fails, the rows read so far are dropped and the data set stays inactive with
        // its old fields.
        InternalOpen(defs, writer);
    } catch (...) {
        d->clearRows();
        throw;
    }
    // Fields that keep their name and type keep their objects, so that a reload
    // does not invalidate what controls hold.
    bool same = defs.size() == d->defs.size();
    for (std::size_t i = 0; same && i < defs.size(); ++i)
        same = defs[i].name == d->defs[i].name && defs[i].type == d->defs[i].type && defs[i].size == d->defs[i].size;
    if (!same) {
        d->fields.clear();
        d->fields.reserve(defs.size());
        for (std::size_t i = 0; i < defs.size(); ++i)
            d->fields.push_back(std::make_unique<TField>(*this, int(i), defs[i].name, defs[i].type, defs[i].size));
        d->defs = std::move(defs);
    }
    d->state = TDataSetState::dsBrowse;
    d->modified = false;
    // An empty result leaves no current row, with Bof and Eof both true.
    d->current = d->rows.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->rows.empty();
    // Iterates a copy, as in the destructor, since a notified source may attach or detach sources.
    for (TDataSource *s : std::vector<TDataSource *>(d->sources))
        if (!ControlsDisabled()) {
            s->NotifyStateChanged();
            s->NotifyDataSetChanged();
        }
}

void TDataSet::Close()
{
    if (!Active())
        return;
    d->state = TDataSetState::dsInactive;
    // Remembered for the reserve in the next Open.
    d->lastCount = d->rows.size();
    d->clearRows();
    d->buffer = Row();
    d->modified = false;
    d->current = -1;
    d->bof = d->eof = true;
    // InternalClose runs after the rows are dropped and before the sources hear of the closing.
    InternalClose();
    if (!ControlsDisabled())
        for (TDataSource *s : std::vector<TDataSource *>(d->sources)) {
            s->NotifyStateChanged();
            s->NotifyDataSetChanged();
        }
}

TDataSetState TDataSet::State() const { return d->state; }

bool TDataSet::Editing() const { return d->editing(); }

bool TDataSet::IsEmpty() const { return d->rows.empty(); }

int TDataSet::RecordCount() const { return int(d->rows.size()); }

int TDataSet::RecNo() const { return d->current + 1; }

void TDataSet::SetRecNo(int recNo)
{
    if (!Active())
        throw closedError();
    if (recNo < 1 || recNo > RecordCount())
        return;
    // Ending the edit may cancel an appended row and shrink the count, so the bound is checked
    // again. With 3 rows plus an unmodified appended fourth, SetRecNo(4) passes the first check;
    // the cancel leaves 3 rows and the second check returns.
    if (d->editing())
        CheckBrowseModeInternal();
    if (recNo < 1 || recNo > RecordCount())
        return;
    d->current = recNo - 1;
    d->bof = d->eof = false;
    NotifyScrolledInternal();
}

bool TDataSet::Eof() const { return d->eof; }

bool TDataSet::Bof() const { return d->bof; }

void TDataSet::First()
{
    if (!Active())
        throw closedError();
    CheckBrowseModeInternal();
    d->current = d->rows.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->rows.empty();
    NotifyScrolledInternal();
}

void TDataSet::Next()
{
    if (!Active())
        throw closedError();
    CheckBrowseModeInternal();
    // At the last row Next only raises Eof; the cursor stays and no scroll is told.
    if (d->current + 1 < RecordCount()) {
        ++d->current;
        d->bof = false;
        NotifyScrolledInternal();
    } else {
        d->eof = true;
    }
}

void TDataSet::Prior()
{
    if (!Active())
        throw closedError();
    CheckBrowseModeInternal();
    // Mirrors Next: at the first row only Bof is raised.
    if (d->current > 0) {
        --d->current;
        d->eof = false;
        NotifyScrolledInternal();
    } else {
        d->bof = true;
    }
}

void TDataSet::Last()
{
    if (!Active())
        throw closedError();
    CheckBrowseModeInternal();
    // On an empty data set this gives -1, with Bof and Eof both true.
    d->current = RecordCount() - 1;
    d->eof = true;
    d->bof = d->rows.empty();
    NotifyScrolledInternal();
}

void TDataSet::Edit()
{
    if (!Active())
        throw closedError();
    if (d->editing())
        return;
    if (d->rows.empty()) {
        Append();
        return;
    }
    // The buffer starts as an unpacked copy of the current row; the stored row stays unchanged
    // until Post.
    d->buffer = d->unpack(d->rows[std::size_t(d->current)]);
    d->modified = false;
    d->state = TDataSetState::dsEdit;
    NotifyStateInternal();
}

void TDataSet::Append()
{
    if (!Active())
        throw closedError();
    CheckBrowseModeInternal();
    if (BeforeInsert)
        BeforeInsert(*this);
    // Remembered before the cursor moves to the new row, for Cancel.
    d->beforeInsert = d->current;
    Row row;
    row.bookmark = NewBookmark();
    row.values.resize(d->defs.size());
    // The empty row is stored at once, packed from nulls, so RecordCount and ValueAt include it.
    // Its bookmark is the largest so far, which keeps rows in bookmark order.
    d->rows.push_back(Private::owning(row.bookmark, db::packed::pack(row.values)));
    d->buffer = std::move(row);
    d->current = RecordCount() - 1;
    d->bof = d->eof = false;
    d->modified = false;
    d->state = TDataSetState::dsInsert;
    if (!ControlsDisabled())
        for (TDataSource *s : std::vector<TDataSource *>(d->sources)) {
            s->NotifyStateChanged();
            s->NotifyDataSetChanged();
        }
    if (AfterInsert) {
        try {
            AfterInsert(*this);
        } catch (...) {
            // Cancel removes the new row and restores the cursor from beforeInsert before the
            // error goes on.
            Cancel();
            throw;
        }
    }
}

void TDataSet::Post()
{
    if (!Active())
        throw closedError();
    if (!d->editing())
        return;
    // Editors write their pending text first; this is asked for also while the
    // controls are disabled, so that nothing typed is lost.
    for (TDataSource *s : std::vector<TDataSource *>(d->sources))
        s->NotifyUpdateData();
    // A failure reported by an editor is rethrown by NotifyUpdateData, so the post stops before
    // BeforePost with the row still in editing.
    if (BeforePost)
        BeforePost(*this);
    const bool inserted = d->state == TDataSetState::dsInsert;
    // The subclass may change the buffer (the automatic key) only on success.
    Row posted;
    InternalWrite([&] {
        if (BeforeWrite)
            BeforeWrite(*this);
        // Copied after BeforeWrite so that its field changes are included. The subclass works on
        // this copy, so if BeforeWrite or InternalPost throws, the buffer keeps the user's values
        // and the state stays editing.
        posted = d->buffer;
        if (inserted) {
            InternalPost(posted, nullptr, true);
        } else {
            // For an edit the subclass also gets the row as last read or posted, unpacked from its
            // stored block.
            const Row original = d->unpack(d->rows[std::size_t(d->current)]);
            InternalPost(posted, &original, false);
        }
    });
    // The stored row is replaced only after success. It is packed from posted so that the key the
    // subclass filled in is readable, and the row now owns its block.
    Private::replace(d->rows[std::size_t(d->current)], db::packed::pack(posted.values));
    d->buffer = Row();
    d->modified = false;
    d->state = TDataSetState::dsBrowse;
    if (!ControlsDisabled())
        for (TDataSource *s : std::vector<TDataSource *>(d->sources)) {
            s->NotifyStateChanged();
            s->NotifyFieldChanged(nullptr);
        }
}

void TDataSet::Cancel()
{
    if (!d->editing())
        return;
    const bool inserted = d->state == TDataSetState::dsInsert;
    d->state = TDataSetState::dsBrowse;
    d->buffer = Row();
    d->modified = false;
    if (inserted) {
        // The appended row is the current one and is removed; the cursor returns to where it was,
        // clamped to the rows left. With 3 rows and the cursor at 1, Append makes 4 rows with the
        // cursor at 3; cancelling erases index 3 and sets min(1, 2) = 1.
        d->rows.erase(d->rows.begin() + d->current);
        d->current = std::min(d->beforeInsert, RecordCount() - 1);
        if (d->current < 0 && !d->rows.empty())
            d->current = 0;
        d->bof = d->current <= 0;
        d->eof = d->rows.empty();
    }
    // Removing an inserted row changes the row set, so sources hear DataSetChanged; a cancelled
    // edit only restores field values.
    if (!ControlsDisabled())
        for (TDataSource *s : std::vector<TDataSource *>(d->sources)) {
            s->NotifyStateChanged();
            if (inserted)
                s->NotifyDataSetChanged();
            else
                s->NotifyFieldChanged(nullptr);
        }
}

void TDataSet::Delete()
{
    if (!Active())
        throw closedError();
    if (d->state == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (d->rows.empty())
        throw emptyError();
    // The store is changed first; if InternalDelete throws, the row, the cursor and any editing
    // stay as they were.
    InternalDelete(d->unpack(d->rows[std::size_t(d->current)]));
    // The edits of a row being deleted go with it.
    d->state = TDataSetState::dsBrowse;
    d->buffer = Row();
    d->modified = false;
    d->rows.erase(d->rows.begin() + d->current);
    // Deleting the last row moves to the new last one: 3 rows with the cursor at 2 leave 2 rows
    // with the cursor at 1. Deleting the only row leaves -1.
    if (d->current >= RecordCount())
        d->current = RecordCount() - 1;
    d->bof = d->current <= 0;
    d->eof = d->rows.empty();
    if (!ControlsDisabled())
        for (TDataSource *s : std::vector<TDataSource *>(d->sources)) {
            s->NotifyStateChanged();
            s->NotifyDataSetChanged();
        }
}

bool TDataSet::Modified() const { return d->editing() && d->modified; }

int TDataSet::FieldCount() const { return int(d->fields.size()); }

TField &TDataSet::Fields(int index)
{
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError(u"Brak pola o numerze %1."_s.arg(index));
    return *d->fields[std::size_t(index)];
}

// The const overload reuses the non-const one, which changes nothing.
const TField &TDataSet::Fields(int index) const { return const_cast<TDataSet *>(this)->Fields(index); }

TField *TDataSet::FindField(const QString &name)
{
    for (const auto &f : d->fields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

const TField *TDataSet::FindField(const QString &name) const { return const_cast<TDataSet *>(this)->FindField(name); }

TField &TDataSet::FieldByName(const QString &name)
{
    if (TField *f = FindField(name))
        return *f;
    throw EDatabaseError(u"Brak pola „%1” w zbiorze danych."_s.arg(name));
}

const TField &TDataSet::FieldByName(const QString &name) const
{
    return const_cast<TDataSet *>(this)->FieldByName(name);
}

void TDataSet::SetDisplayLabel(const QString &fieldName, const QString &label)
{
    // Keys are lower case, so labels match whatever case the name is given in.
    if (label.isEmpty())
        d->displayLabels.erase(fieldName.toLower());
    else
        d->displayLabels[fieldName.toLower()] = label;
}

QString TDataSet::DisplayLabel(const QString &fieldName) const
{
    const auto it = d->displayLabels.find(fieldName.toLower());
    return it == d->displayLabels.end() ? fieldName : it->second;
}

bool TDataSet::Locate(const QString &keyField, const QVariant &value, TLocateOptions options)
{
    if (!Active())
        throw closedError();
    // Editing of the current row ends before the search, even when nothing is found.
    CheckBrowseModeInternal();
    const TField &field = FieldByName(keyField);
    const int column = field.Index();
    const TFieldType type = field.DataType();
    int found = -1;
    // For integer-like fields, an invalid value searches for a null cell and a value that does not
    // convert to an integer finds nothing. Integer cells are compared in packed form without
    // building a QVariant; other non-null cells are compared as text.
    if (type == TFieldType::ftInteger || type == TFieldType::ftLargeint || type == TFieldType::ftAutoInc) {
        bool ok = false;
        const qint64 key = value.toLongLong(&ok);
        if (!ok && value.isValid())
            return false;
        const qsizetype columns = d->columns();
        for (std::size_t i = 0; i < d->rows.size() && found < 0; ++i) {
            const char *data = d->rows[i].data;
            const db::packed::Tag tag = db::packed::tag(data, column);
            if (!value.isValid() ? tag == db::packed::Null
                                 : (tag == db::packed::Integer ? db::packed::integer(data, columns, column) == key
                                                               : tag != db::packed::Null
                                             && d->cell(int(i), column).toString() == value.toString()))
                found = int(i);
        }
    } else if (type == TFieldType::ftString) {
        // Text fields compare the cell's text whole, or as a prefix with loPartialKey, in the case
        // mode set by loCaseInsensitive; other types ignore the options.
        const QString key = value.toString();
        const Qt::CaseSensitivity cs
            = options.testFlag(TLocateOption::loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        for (std::size_t i = 0; i < d->rows.size() && found < 0; ++i) {
            const QString text = db::cell::toString(d->cell(int(i), column), type);
            if (options.testFlag(TLocateOption::loPartialKey) ? text.startsWith(key, cs) : text.compare(key, cs) == 0)
                found = int(i);
        }
    } else {
        const QVariant key = value;
        // Other types compare the converted cell with the value as QVariants; an invalid cell
        // value matches an invalid value.
        for (std::size_t i = 0; i < d->rows.size() && found < 0; ++i) {
            const QVariant v = db::cell::toVariant(d->cell(int(i), column), type);
            if (v == key || (!v.isValid() && !key.isValid()))
                found = int(i);
        }
    }
    if (found < 0)
        return false;
    d->current = found;
    d->bof = d->eof = false;
    NotifyScrolledInternal();
    return true;
}

TBookmark TDataSet::GetBookmark() const
{
    // 0 when there is no current row; no stored row has it, since NewBookmark starts at 1.
    if (d->current < 0)
        return 0;
    return d->rows[std::size_t(d->current)].bookmark;
}

namespace {
// Binary search for the row holding bookmark; -1 when no row holds it.
template<typename Rows> int indexOfBookmark(const Rows &rows, TBookmark bookmark)
{
    // Rows stay in the order of their bookmarks: the result in reading order,
    // appended rows at the end.
    const auto it = std::lower_bound(
        rows.begin(), rows.end(), bookmark, [](const auto &row, TBookmark b) { return row.bookmark < b; });
    if (it == rows.end() || it->bookmark != bookmark)
        return -1;
    return int(it - rows.begin());
}
} // namespace

bool TDataSet::BookmarkValid(TBookmark bookmark) const
{
    return bookmark != 0 && indexOfBookmark(d->rows, bookmark) >= 0;
}

void TDataSet::GotoBookmark(TBookmark bookmark)
{
    if (!Active())
        throw closedError();
    if (!BookmarkValid(bookmark))
        throw EDatabaseError(u"Wiersz nie istnieje już w zbiorze danych."_s);
    // Ending the edit may cancel an appended row, which may be the bookmarked one, so the index is
    // looked up again.
    CheckBrowseModeInternal();
    const int index = indexOfBookmark(d->rows, bookmark);
    if (index < 0)
        throw EDatabaseError(u"Wiersz nie istnieje już w zbiorze danych."_s);
    d->current = index;
    d->bof = d->eof = false;
    NotifyScrolledInternal();
}

// Bookmarks increase in row order, so comparing their numbers compares positions.
int TDataSet::CompareBookmarks(TBookmark a, TBookmark b) const { return a < b ? -1 : (a > b ? 1 : 0); }

void TDataSet::DisableControls() { ++d->disableCount; }

void TDataSet::EnableControls()
{
    // Extra calls at zero are ignored, so the count never goes negative.
    if (d->disableCount == 0)
        return;
    // Reaching zero sends each source a full refresh, since changes made meanwhile were not told.
    if (--d->disableCount == 0)
        for (TDataSource *s : std::vector<TDataSource *>(d->sources)) {
            s->NotifyStateChanged();
            s->NotifyDataSetChanged();
        }
}

bool TDataSet::ControlsDisabled() const { return d->disableCount > 0; }

QVariant TDataSet::ValueAt(int row, int field) const
{
    if (row < 0 || row >= RecordCount() || field < 0 || field >= FieldCount())
        return {};
    const TFieldType type = d->defs[std::size_t(field)].type;
    // While editing, the current row is read from the buffer, so grids show values not yet posted.
    if (row == d->current && d->editing())
        return db::cell::toVariant(d->buffer.values[std::size_t(field)], type);
    return db::cell::toVariant(d->cell(row, field), type);
}

TBookmark TDataSet::BookmarkAt(int row) const
{
    if (row < 0 || row >= RecordCount())
        return 0;
    return d->rows[std::size_t(row)].bookmark;
}

bool TDataSet::HasField(const QString &name) const { return FindField(name) != nullptr; }

QVariant TDataSet::FieldValue(const QString &name) const { return FieldByName(name).AsVariant(); }

void TDataSet::AttachDataSource(TDataSource *source)
{
    if (std::find(d->sources.begin(), d->sources.end(), source) == d->sources.end())
        d->sources.push_back(source);
}

void TDataSet::DetachDataSource(TDataSource *source)
{
    d->sources.erase(std::remove(d->sources.begin(), d->sources.end(), source), d->sources.end());
}

QVariant TDataSet::CurrentValue(int field) const
{
    if (!Active())
        throw closedError();
    if (field < 0 || field >= FieldCount())
        throw EDatabaseError(u"Brak pola o numerze %1."_s.arg(field));
    if (d->current < 0)
        return {};
    // While editing, the buffer is read. Values come in the inner form, not converted by field
    // type as ValueAt converts them.
    if (d->editing())
        return d->buffer.values[std::size_t(field)];
    return d->cell(d->current, field);
}

void TDataSet::SetCurrentValue(int field, const QVariant &value)
{
    if (!Active())
        throw closedError();
    if (field < 0 || field >= FieldCount())
        throw EDatabaseError(u"Brak pola o numerze %1."_s.arg(field));
    if (!d->editing())
        throw EDatabaseError(
            u"Zbiór danych nie jest w trybie edycji ani dopisywania; nie można zmienić pola „%1”."_s.arg(
                DisplayLabel(d->defs[std::size_t(field)].name)));
    const FieldDef &def = d->defs[std::size_t(field)];
    if (def.type == TFieldType::ftAutoInc)
        throw EDatabaseError(u"Pole „%1” nadaje baza danych; nie można go zmieniać."_s.arg(DisplayLabel(def.name)));
    // The length rule applies only to text values in fields with a size.
    if (def.size > 0 && value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        // The UTF-16 size is never smaller than the code point count, so counting is needed only
        // when the size exceeds the limit. With a limit of 5, a text of 6 QChars holding one
        // surrogate pair counts 5 and is accepted.
        if (text.size() > def.size && characterCount(text) > def.size)
            throw EDatabaseError(
                u"Tekst w polu „%1” jest za długi: pole mieści najwyżej %2 znaków."_s.arg(DisplayLabel(def.name))
                    .arg(def.size));
    }
    d->buffer.values[std::size_t(field)] = value;
    // Marks the row, so that CheckBrowseModeInternal posts it rather than cancelling it.
    d->modified = true;
    TField *f = d->fields[std::size_t(field)].get();
    if (!ControlsDisabled())
        for (TDataSource *s : std::vector<TDataSource *>(d->sources))
            s->NotifyFieldChanged(f);
}

// Pre-increment makes the first bookmark 1, keeping 0 for none. Each bookmark is larger than every
// earlier one for the data set's life, reopenings included.
TBookmark TDataSet::NewBookmark() { return ++d->lastBookmark; }

// Moving ends the editing of the current row: posted when modified, else cancelled.
void TDataSet::CheckBrowseModeInternal()
{
    if (!d->editing())
        return;
    // Editors write their pending text first, which may set modified and so choose Post; a failure
    // they report is rethrown here and the cursor does not move.
    for (TDataSource *s : std::vector<TDataSource *>(d->sources))
        s->NotifyUpdateData();
    if (d->modified)
        Post();
    else
        Cancel();
}

void TDataSet::NotifyScrolledInternal()
{
    if (!ControlsDisabled())
        for (TDataSource *s : std::vector<TDataSource *>(d->sources))
            s->NotifyScrolled();
}

void TDataSet::NotifyStateInternal()
{
    if (!ControlsDisabled())
        for (TDataSource *s : std::vector<TDataSource *>(d->sources))
            s->NotifyStateChanged();
}

void TDataSet::RowWriter::Float(double value)
{
    quint64 bits;
    // The double's bits go into the 64-bit slot unchanged.
    std::memcpy(&bits, &value, 8);
    Put(db::packed::Float, bits);
}

void TDataSet::RowWriter::Grow(qsizetype more)
{
    // Grows at least to double its size, so the text buffer is copied only a logarithmic number of
    // times as rows get longer.
    m_text.resize(std::max(m_text.size() * 2, std::size_t(m_textLength + more)));
}

void TDataSet::RowWriter::Text(const char *utf8, qsizetype length)
{
    // The slot holds the text's offset in the row's text area in its low 32 bits and its length in
    // the high 32: offset 10 and length 4 give 10 | 4 << 32.
    Put(db::packed::Text, quint64(m_textLength) | (quint64(length) << 32));
    if (std::size_t(m_textLength + length) > m_text.size())
        Grow(length);
    // The text is appended to the row's text area; a length of 0 copies nothing.
    if (length > 0)
        std::memcpy(m_text.data() + m_textLength, utf8, std::size_t(length));
    m_textLength += length;
}

void TDataSet::RowWriter::EndRow()
{
    // The number of values put since the last EndRow gives the row's column count.
    const qsizetype columns = qsizetype(m_column);
    const std::size_t bytes = std::size_t(db::packed::textOffset(columns) + m_textLength);
    // The row becomes one arena block: a packed header of textOffset(columns) bytes followed by
    // its text.
    char *p = m_owner.d->allocate(bytes);
    db::packed::assemble(p, m_tags.data(), m_slots.data(), columns, m_text.data(), m_textLength);
    Private::Stored stored;
    stored.bookmark = m_owner.NewBookmark();
    stored.data = p;
    m_owner.d->rows.push_back(std::move(stored));
    // Reset for the next row; the tag and slot vectors keep their size and Put overwrites them.
    m_column = 0;
    m_textLength = 0;
}

ControlsDisabledScope::ControlsDisabledScope(TDataSet *dataSet) : m_dataSet(dataSet)
{
    if (m_dataSet)
        m_dataSet->DisableControls();
}

ControlsDisabledScope::~ControlsDisabledScope()
{
    if (m_dataSet)
        m_dataSet->EnableControls();
}

bool reopenOnSameRow(TDataSet &dataSet, const QString &keyField, TLocateOptions options)
{
    // The key value is read before Close, which drops the rows.
    const TField *key = dataSet.IsEmpty() ? nullptr : dataSet.FindField(keyField);
    const QVariant value = key ? key->AsVariant() : QVariant();
    // The scope re-enables controls even when Close or Open throws; when the count returns to
    // zero, EnableControls refreshes every source once.
    const ControlsDisabledScope quiet(dataSet);
    dataSet.Close();
    dataSet.Open();
    // Without a value Locate is skipped, since an invalid value would match a null cell.
    return value.isValid() && dataSet.Locate(keyField, value, options);
}
