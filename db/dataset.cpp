#include "db/dataset.h"

#include "db/cell.h"
#include "db/collation.h"
#include "db/datasource.h"
#include "db/error.h"

#include <algorithm>

using namespace Qt::StringLiterals;

struct TDataSet::Private
{
    TDataSetState state = TDataSetState::dsInactive;
    std::vector<FieldDef> defs;
    std::vector<std::unique_ptr<TField>> fields;
    std::vector<Row> rows;
    int current = -1;
    bool bof = true;
    bool eof = true;
    // The row being edited or inserted, and where the cursor was before an append.
    Row buffer;
    bool modified = false;
    int beforeInsert = -1;
    TBookmark lastBookmark = 0;
    int disableCount = 0;
    std::vector<TDataSource *> sources;

    bool editing() const { return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert; }
};

namespace {

EDatabaseError closedError()
{
    return EDatabaseError(u"Operacja niedozwolona: zbiór danych jest zamknięty."_s);
}

EDatabaseError emptyError()
{
    return EDatabaseError(u"Operacja niedozwolona: zbiór danych jest pusty."_s);
}

// How many characters a text counts in the length rule: code points, as the
// database's length() counts them.
qsizetype characterCount(const QString &text)
{
    qsizetype n = text.size();
    for (const QChar c : text)
        if (c.isLowSurrogate())
            --n;
    return n;
}

} // namespace

TDataSet::TDataSet() : d(std::make_unique<Private>()) {}

TDataSet::~TDataSet()
{
    for (TDataSource *source : std::vector<TDataSource *>(d->sources))
        source->SetDataSet(nullptr);
}

bool TDataSet::Active() const
{
    return d->state != TDataSetState::dsInactive;
}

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
    std::vector<Row> rows;
    InternalOpen(defs, rows);
    for (Row &row : rows) {
        row.bookmark = NewBookmark();
        row.values.resize(defs.size());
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
    d->rows = std::move(rows);
    d->state = TDataSetState::dsBrowse;
    d->modified = false;
    d->current = d->rows.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->rows.empty();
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
    d->rows.clear();
    d->rows.shrink_to_fit();
    d->buffer = Row();
    d->modified = false;
    d->current = -1;
    d->bof = d->eof = true;
    InternalClose();
    if (!ControlsDisabled())
        for (TDataSource *s : std::vector<TDataSource *>(d->sources)) {
            s->NotifyStateChanged();
            s->NotifyDataSetChanged();
        }
}

TDataSetState TDataSet::State() const
{
    return d->state;
}

bool TDataSet::IsEmpty() const
{
    return d->rows.empty();
}

int TDataSet::RecordCount() const
{
    return int(d->rows.size());
}

int TDataSet::RecNo() const
{
    return d->current + 1;
}

void TDataSet::SetRecNo(int recNo)
{
    if (!Active())
        throw closedError();
    if (recNo < 1 || recNo > RecordCount())
        return;
    if (d->editing())
        CheckBrowseModeInternal();
    if (recNo < 1 || recNo > RecordCount())
        return;
    d->current = recNo - 1;
    d->bof = d->eof = false;
    NotifyScrolledInternal();
}

bool TDataSet::Eof() const
{
    return d->eof;
}

bool TDataSet::Bof() const
{
    return d->bof;
}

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
    d->buffer = d->rows[std::size_t(d->current)];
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
    d->beforeInsert = d->current;
    Row row;
    row.bookmark = NewBookmark();
    row.values.resize(d->defs.size());
    d->rows.push_back(row);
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
    if (AfterInsert)
        AfterInsert(*this);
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
    if (BeforePost)
        BeforePost(*this);
    const bool inserted = d->state == TDataSetState::dsInsert;
    Row &stored = d->rows[std::size_t(d->current)];
    // The subclass may change the buffer (the automatic key) only on success.
    Row posted = d->buffer;
    InternalPost(posted, inserted ? nullptr : &stored, inserted);
    stored = std::move(posted);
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
        d->rows.erase(d->rows.begin() + d->current);
        d->current = std::min(d->beforeInsert, RecordCount() - 1);
        if (d->current < 0 && !d->rows.empty())
            d->current = 0;
        d->bof = d->current <= 0;
        d->eof = d->rows.empty();
    }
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
    InternalDelete(d->rows[std::size_t(d->current)]);
    // The edits of a row being deleted go with it.
    d->state = TDataSetState::dsBrowse;
    d->buffer = Row();
    d->modified = false;
    d->rows.erase(d->rows.begin() + d->current);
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

bool TDataSet::Modified() const
{
    return d->editing() && d->modified;
}

int TDataSet::FieldCount() const
{
    return int(d->fields.size());
}

TField &TDataSet::Fields(int index)
{
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError(u"Brak pola o numerze %1."_s.arg(index));
    return *d->fields[std::size_t(index)];
}

const TField &TDataSet::Fields(int index) const
{
    return const_cast<TDataSet *>(this)->Fields(index);
}

TField *TDataSet::FindField(const QString &name)
{
    for (const auto &f : d->fields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

const TField *TDataSet::FindField(const QString &name) const
{
    return const_cast<TDataSet *>(this)->FindField(name);
}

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

bool TDataSet::Locate(const QString &keyField, const QVariant &value, TLocateOptions options)
{
    if (!Active())
        throw closedError();
    CheckBrowseModeInternal();
    const TField &field = FieldByName(keyField);
    const int column = field.Index();
    const TFieldType type = field.DataType();
    int found = -1;
    if (type == TFieldType::ftInteger || type == TFieldType::ftAutoInc) {
        bool ok = false;
        const qint64 key = value.toLongLong(&ok);
        if (!ok && value.isValid())
            return false;
        for (std::size_t i = 0; i < d->rows.size() && found < 0; ++i) {
            const QVariant &cell = d->rows[i].values[std::size_t(column)];
            if (!value.isValid() ? !cell.isValid()
                                 : (cell.typeId() == QMetaType::LongLong ? cell.toLongLong() == key
                                                                         : cell.isValid() && cell.toString() == value.toString()))
                found = int(i);
        }
    } else if (type == TFieldType::ftString) {
        const QString key = value.toString();
        const Qt::CaseSensitivity cs =
            options.testFlag(TLocateOption::loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        for (std::size_t i = 0; i < d->rows.size() && found < 0; ++i) {
            const QString text = db::cell::toString(d->rows[i].values[std::size_t(column)], type);
            if (options.testFlag(TLocateOption::loPartialKey) ? text.startsWith(key, cs) : text.compare(key, cs) == 0)
                found = int(i);
        }
    } else {
        const QVariant key = value;
        for (std::size_t i = 0; i < d->rows.size() && found < 0; ++i) {
            const QVariant v = db::cell::toVariant(d->rows[i].values[std::size_t(column)], type);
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
    if (d->current < 0)
        return 0;
    return d->rows[std::size_t(d->current)].bookmark;
}

namespace {
template<typename Rows>
int indexOfBookmark(const Rows &rows, TBookmark bookmark)
{
    // Rows stay in the order of their bookmarks: the result in reading order,
    // appended rows at the end.
    const auto it = std::lower_bound(rows.begin(), rows.end(), bookmark,
                                     [](const auto &row, TBookmark b) { return row.bookmark < b; });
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
    CheckBrowseModeInternal();
    const int index = indexOfBookmark(d->rows, bookmark);
    if (index < 0)
        throw EDatabaseError(u"Wiersz nie istnieje już w zbiorze danych."_s);
    d->current = index;
    d->bof = d->eof = false;
    NotifyScrolledInternal();
}

int TDataSet::CompareBookmarks(TBookmark a, TBookmark b) const
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

void TDataSet::DisableControls()
{
    ++d->disableCount;
}

void TDataSet::EnableControls()
{
    if (d->disableCount == 0)
        return;
    if (--d->disableCount == 0)
        for (TDataSource *s : std::vector<TDataSource *>(d->sources)) {
            s->NotifyStateChanged();
            s->NotifyDataSetChanged();
        }
}

bool TDataSet::ControlsDisabled() const
{
    return d->disableCount > 0;
}

QVariant TDataSet::ValueAt(int row, int field) const
{
    if (row < 0 || row >= RecordCount() || field < 0 || field >= FieldCount())
        return {};
    const Row &r = (row == d->current && d->editing()) ? d->buffer : d->rows[std::size_t(row)];
    return db::cell::toVariant(r.values[std::size_t(field)], d->defs[std::size_t(field)].type);
}

TBookmark TDataSet::BookmarkAt(int row) const
{
    if (row < 0 || row >= RecordCount())
        return 0;
    return d->rows[std::size_t(row)].bookmark;
}

bool TDataSet::HasField(const QString &name) const
{
    return FindField(name) != nullptr;
}

QVariant TDataSet::FieldValue(const QString &name) const
{
    return FieldByName(name).AsVariant();
}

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
    const Row &r = d->editing() ? d->buffer : d->rows[std::size_t(d->current)];
    return r.values[std::size_t(field)];
}

void TDataSet::SetCurrentValue(int field, const QVariant &value)
{
    if (!Active())
        throw closedError();
    if (field < 0 || field >= FieldCount())
        throw EDatabaseError(u"Brak pola o numerze %1."_s.arg(field));
    if (!d->editing())
        throw EDatabaseError(u"Zbiór danych nie jest w trybie edycji ani dopisywania; nie można zmienić pola „%1”."_s.arg(
            d->defs[std::size_t(field)].name));
    const FieldDef &def = d->defs[std::size_t(field)];
    if (def.type == TFieldType::ftAutoInc)
        throw EDatabaseError(u"Pole „%1” nadaje baza danych; nie można go zmieniać."_s.arg(def.name));
    if (def.size > 0 && value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text.size() > def.size && characterCount(text) > def.size)
            throw EDatabaseError(
                u"Tekst w polu „%1” jest za długi: pole mieści najwyżej %2 znaków."_s.arg(def.name).arg(def.size));
    }
    d->buffer.values[std::size_t(field)] = value;
    d->modified = true;
    TField *f = d->fields[std::size_t(field)].get();
    if (!ControlsDisabled())
        for (TDataSource *s : std::vector<TDataSource *>(d->sources))
            s->NotifyFieldChanged(f);
}

TBookmark TDataSet::NewBookmark()
{
    return ++d->lastBookmark;
}

// Moving ends the editing of the current row: posted when modified, else cancelled.
void TDataSet::CheckBrowseModeInternal()
{
    if (!d->editing())
        return;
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
