#pragma once

class Report;
class TSettings;

// The default template serves, as its file is on disk, when it exists: it is read
// unless the report holds it already (the same bytes of the path: another letter case
// is read again) unchanged since it was read. A template saved in the designer thus
// serves at once. Without the file the report keeps what it has: the template loaded
// last, or the built-in one. A file that exists but cannot be read raises.
void ApplyDefaultTemplate(Report &report, const TSettings &settings);
