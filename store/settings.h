#pragma once

#include "core/codepage.h"

// The program's settings: the database file, the templates folder, the default print
// template and the register's sort column, kept in the per-user settings store under
// the key RegistryKeyPath; and the two texts every new label receives. One object
// lives for the whole run, owned by the main window; everyone reads and assigns the
// fields directly, and only SaveToRegistry brings a change into the store.
class TSettings
{
public:
    // Sets the key path and the two default texts; touches neither store nor disk.
    TSettings();
    virtual ~TSettings();
    TSettings(const TSettings &) = default;
    TSettings &operator=(const TSettings &) = default;

    AnsiString DataFile;
    AnsiString TemplatesDir;
    AnsiString TemplateDefault;
    AnsiString RegistryKeyPath;
    AnsiString LabelDefaultTitle;
    AnsiString LabelDefaultDescription;
    AnsiString GridSortCol;

    // Fills DataFile, TemplatesDir, TemplateDefault and GridSortCol from the store;
    // a missing value takes its default, a stored one (also an empty one) is kept as
    // it is. When the key can be neither opened nor created nothing changes. A value
    // of another type than text throws ERegistryException; the fields after it stay
    // as they were.
    void LoadFromRegistry();
    // Writes the same four fields, all of them, every time. Nothing when the key can
    // be neither opened nor created; a refused write throws ERegistryException.
    void SaveToRegistry();
    // The user's documents folder, or empty text.
    AnsiString GetDocumentsFolder();
};
