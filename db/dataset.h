#pragma once

#include "core/recordcursor.h"
#include "db/field.h"

#include <QFlags>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TDataSource;

class TDataSet;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum class TLocateOption { loCaseInsensitive = 0x1, loPartialKey = 0x2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

using TDataSetNotifyEvent = std::function<void(class TDataSet &)>;

// Stable identity of a row of the current result: valid until the data set closes
// or reopens, unaffected by deletions of other rows. 0 is no bookmark.
using TBookmark = quint64;

// A data set with a static cursor: opening reads the whole result; the current row
// can be browsed, edited, appended, posted, cancelled and deleted. Subclasses say
// where rows come from and where posted rows and deletions go.
//
// Handlers are plain members so that callers can read, detach and restore them.
class TDataSet : public RecordCursor
{
public:
    TDataSet();
    ~TDataSet() override;
    TDataSet(const TDataSet &) = delete;
    TDataSet &operator=(const TDataSet &) = delete;

    TDataSetNotifyEvent BeforeOpen;
    TDataSetNotifyEvent BeforeInsert;
    TDataSetNotifyEvent AfterInsert;
    TDataSetNotifyEvent BeforePost;
    // Fired by Post after BeforePost, inside the write that stores the row (for a
    // query, a transaction holding the database's write lock): what it reads of the
    // database stays so until the row is stored, so it may check the row against the
    // rows of other programs. Changes it makes to the row's fields are stored and
    // shown. Throwing stops the post: nothing stored, the row stays in editing. It
    // holds up every other writer of the file: no questions to the user here.
    TDataSetNotifyEvent BeforeWrite;

    bool Active() const;
    void SetActive(bool active);
    // Fires BeforeOpen, reads the result, makes the first row current.
    void Open();
    // Discards an unposted row; drops every bookmark.
    void Close();

    TDataSetState State() const;
    // In dsEdit or dsInsert: the current row may hold changes not yet posted.
    bool Editing() const;
    bool IsEmpty() const;
    int RecordCount() const;
    // 1-based position of the current row; 0 when there is none.
    int RecNo() const;
    void SetRecNo(int recNo);
    bool Eof() const override;
    bool Bof() const;

    // Moving ends the editing of the current row as Append does.
    void First() override;
    void Next() override;
    void Prior();
    void Last();

    // Does nothing while editing or inserting; on an empty data set inserts instead
    // (insert handlers included).
    void Edit();
    // Ends the editing of the current row (posted when modified, else cancelled),
    // fires BeforeInsert (which may stop it by throwing), adds an empty row in
    // dsInsert, fires AfterInsert. When AfterInsert throws, the new row is dropped
    // and the data set is as before the append (a half-filled row is never left
    // for the next post to store).
    void Append();
    // Fires BeforePost, then BeforeWrite and stores the row in one write; it stays
    // current with its automatic key readable. On failure the row stays in editing
    // and nothing is stored.
    void Post();
    void Cancel();
    // Removes the current row from the store at once.
    void Delete();
    // True while the row being edited or inserted has changed values.
    bool Modified() const;

    int FieldCount() const;
    TField &Fields(int index);
    const TField &Fields(int index) const;
    // Names match regardless of letter case; FindField gives null, FieldByName throws.
    TField *FindField(const QString &name);
    const TField *FindField(const QString &name) const;
    TField &FieldByName(const QString &name);
    const TField &FieldByName(const QString &name) const;

    // The name a field is shown by in messages (see TField::DisplayLabel); kept by
    // field name across openings. Empty text gives the field name back.
    void SetDisplayLabel(const QString &fieldName, const QString &label);
    QString DisplayLabel(const QString &fieldName) const;

    // Makes the first row whose field equals the value current and yields true, or
    // yields false and moves nothing. An integer field matches exactly; text fields
    // honour the options.
    bool Locate(const QString &keyField, const QVariant &value, TLocateOptions options);

    TBookmark GetBookmark() const;
    bool BookmarkValid(TBookmark bookmark) const;
    // Throws when the bookmark no longer names a row.
    void GotoBookmark(TBookmark bookmark);
    // Negative, zero or positive by the rows' order in the data set.
    int CompareBookmarks(TBookmark a, TBookmark b) const;

    // Nesting: bound controls follow the data set again when every disabling is undone.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const;

    // Reading any row without moving the cursor (for grids). row is 0-based.
    // Values as TField::AsVariant gives them.
    QVariant ValueAt(int row, int field) const;
    TBookmark BookmarkAt(int row) const;

    // RecordCursor
    bool HasField(const QString &name) const override;
    QVariant FieldValue(const QString &name) const override;

    // Data sources register themselves.
    void AttachDataSource(TDataSource *source);
    void DetachDataSource(TDataSource *source);

    // Used by TField.
    QVariant CurrentValue(int field) const;
    void SetCurrentValue(int field, const QVariant &value);

protected:
    struct FieldDef
    {
        QString name;
        TFieldType type = TFieldType::ftString;
        int size = 0;
    };
    // A row with its values in the layer's inner form (null, qint64, double for
    // numbers and dates, QString for text): the row being posted or deleted.
    struct Row
    {
        TBookmark bookmark = 0;
        std::vector<QVariant> values;
    };

    // Takes the rows of a result as InternalOpen reads them, one value per column in
    // column order, then EndRow. Rows are kept packed (one block each), so that a
    // large result costs little more than reading it.
    class RowWriter
    {
    public:
        void Null() { Put(0, 0); }
        void Integer(qint64 value) { Put(1, quint64(value)); }
        void Float(double value);
        void Text(const char *utf8, qsizetype length);
        void EndRow();

    private:
        friend class TDataSet;
        explicit RowWriter(TDataSet &owner) : m_owner(owner) { }
        void Grow(qsizetype more);
        void Put(unsigned char tag, quint64 slot)
        {
            if (m_column == m_tags.size()) {
                m_tags.push_back(tag);
                m_slots.push_back(slot);
            } else {
                m_tags[m_column] = tag;
                m_slots[m_column] = slot;
            }
            ++m_column;
        }
        TDataSet &m_owner;
        std::vector<unsigned char> m_tags;
        std::vector<quint64> m_slots;
        std::vector<char> m_text;
        qsizetype m_textLength = 0;
        std::size_t m_column = 0;
    };

    // Gives the field definitions of the result, then writes its rows.
    virtual void InternalOpen(std::vector<FieldDef> &fields, RowWriter &rows) = 0;
    virtual void InternalClose() { }
    // Stores a posted row: an appended one (inserted true) receives its automatic key
    // into `row`; an edited one is written back from `original` to `row`. Throws on
    // failure, leaving the store unchanged.
    virtual void InternalPost(Row &row, const Row *original, bool inserted) = 0;
    // Runs `store` (BeforeWrite and InternalPost) as one write of the store: all of it
    // kept or, when it throws, none. Nothing more for a store of rows in memory.
    virtual void InternalWrite(const std::function<void()> &store) { store(); }
    virtual void InternalDelete(const Row &row) = 0;

    TBookmark NewBookmark();

private:
    void CheckBrowseModeInternal();
    void NotifyScrolledInternal();
    void NotifyStateInternal();

    struct Private;
    std::unique_ptr<Private> d;
};

// Keeps a data set's bound controls from following it for a scope (nothing for a null
// data set) and lets them follow again however the scope ends.
class ControlsDisabledScope
{
public:
    explicit ControlsDisabledScope(TDataSet *dataSet);
    explicit ControlsDisabledScope(TDataSet &dataSet) : ControlsDisabledScope(&dataSet) { }
    ~ControlsDisabledScope();
    ControlsDisabledScope(const ControlsDisabledScope &) = delete;
    ControlsDisabledScope &operator=(const ControlsDisabledScope &) = delete;

private:
    TDataSet *m_dataSet;
};

// Closes the data set and opens it again, its controls disabled meanwhile, and makes
// the row current whose key field holds the value the current row had. Returns whether
// that row was found; when not (or when there was no row or no such field), the
// current row is where opening put it. A failing close or open leaves with its error,
// the data set then closed.
bool reopenOnSameRow(TDataSet &dataSet, const QString &keyField, TLocateOptions options = {});
