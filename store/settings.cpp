/*
 * Loads and saves the program's four stored settings under one key of the per-user settings store.
 * Loading falls back to defaults under the user's documents folder, or to empty text, for values
 * that were never stored. Saving writes all four back unconditionally.
 */
#include "store/settings.h"

#include "platform/documentsfolder.h"
#include "platform/settingsstore.h"
#include "store/labelcolumns.h"

namespace {

// Load and Save use the same value names, so a saved value is found again on the next load.
const QString valueDataFile = QStringLiteral("DataFile");
const QString valueTemplatesDir = QStringLiteral("TemplatesDir");
const QString valueTemplateDefault = QStringLiteral("TemplateDefault");
const QString valueGridSortCol = QStringLiteral("GridSortCol");

} // namespace

TSettings::TSettings()
    : RegistryKeyPath(toAnsi(QStringLiteral("SOFTWARE\\Varnokelite\\Plombinki"))),
      LabelDefaultTitle(toAnsi(QStringLiteral("PLOMBINKA Z POMIARÓW"))),
      LabelDefaultDescription(toAnsi(QStringLiteral("Badanie samoczynnego wyłączenia.")))
{ }

TSettings::~TSettings() = default;

void TSettings::LoadFromRegistry()
{
    TRegistry registry;
    // The true argument creates the key when it is missing. If the key cannot be opened even so,
    // every field keeps the value it had.
    if (!registry.OpenKey(fromAnsi(RegistryKeyPath), true))
        return;

    if (registry.ValueExists(valueDataFile))
        DataFile = toAnsi(registry.ReadString(valueDataFile));
    else
        DataFile = GetDocumentsFolder() + toAnsi(QStringLiteral("/plombinki/plombinki.mdb"));

    if (registry.ValueExists(valueTemplatesDir))
        TemplatesDir = toAnsi(registry.ReadString(valueTemplatesDir));
    else
        TemplatesDir = GetDocumentsFolder() + toAnsi(QStringLiteral("/plombinki/szablony"));

    if (registry.ValueExists(valueTemplateDefault))
        TemplateDefault = toAnsi(registry.ReadString(valueTemplateDefault));
    else
        TemplateDefault = AnsiString();

    if (registry.ValueExists(valueGridSortCol)) {
        GridSortCol = toAnsi(registry.ReadString(valueGridSortCol));
        // The label number column sorts by its sort key.
        if (GridSortCol == toAnsi(labelcolumn::number))
            GridSortCol = toAnsi(labelcolumn::sortKey);
    } else {
        // With no stored column the register sorts by id.
        GridSortCol = toAnsi(labelcolumn::id);
    }
}

void TSettings::SaveToRegistry()
{
    TRegistry registry;
    if (!registry.OpenKey(fromAnsi(RegistryKeyPath), true))
        return;
    // Empty fields are written too. An empty TemplateDefault is therefore stored, and on the next
    // load it stays empty instead of taking a default.
    registry.WriteString(valueDataFile, fromAnsi(DataFile));
    registry.WriteString(valueTemplatesDir, fromAnsi(TemplatesDir));
    registry.WriteString(valueTemplateDefault, fromAnsi(TemplateDefault));
    registry.WriteString(valueGridSortCol, fromAnsi(GridSortCol));
}

AnsiString TSettings::GetDocumentsFolder() { return toAnsi(platform::documentsFolder()); }
