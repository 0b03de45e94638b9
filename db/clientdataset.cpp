/*
 * Gives TDataSet an in-memory source. AddFieldDef collects field definitions before opening, and
 * InternalOpen hands them to the base class without adding any rows. Posting checks only required
 * fields, and deleting has nothing of its own to remove.
 */
#include "db/clientdataset.h"

#include "db/error.h"

using namespace Qt::StringLiterals;

struct TClientDataSet::Private
{
    std::vector<FieldDef> defs;
    // Parallel to defs: required[i] belongs to defs[i].
    std::vector<bool> required;
};

TClientDataSet::TClientDataSet() : d(std::make_unique<Private>()) { }

TClientDataSet::~TClientDataSet() = default;

void TClientDataSet::AddFieldDef(const QString &name, TFieldType type, int size, bool required)
{
    if (Active())
        throw EDatabaseError(u"Nie można dodać pola „%1” do otwartego zbioru danych."_s.arg(name));
    // Names are unique regardless of letter case, so "Kwota" after "kwota" is refused.
    for (const FieldDef &def : d->defs)
        if (def.name.compare(name, Qt::CaseInsensitive) == 0)
            throw EDatabaseError(u"Pole „%1” jest już zdefiniowane."_s.arg(name));
    // Size is kept only for text fields; every other type stores 0.
    d->defs.push_back(FieldDef {name, type, type == TFieldType::ftString ? size : 0});
    d->required.push_back(required);
}

void TClientDataSet::CreateDataSet() { Open(); }

void TClientDataSet::InternalOpen(std::vector<FieldDef> &fields, RowWriter &)
{
    if (d->defs.empty())
        throw EDatabaseError(u"Zbiór danych w pamięci nie ma zdefiniowanych pól."_s);
    fields = d->defs;
}

void TClientDataSet::InternalPost(Row &row, const Row *, bool)
{
    // An invalid QVariant is the empty value that a required field refuses.
    for (std::size_t i = 0; i < d->defs.size(); ++i)
        if (d->required[i] && !row.values[i].isValid())
            throw EDatabaseError(u"Pole „%1” musi mieć wartość."_s.arg(d->defs[i].name));
}

void TClientDataSet::InternalDelete(const Row &) { }
