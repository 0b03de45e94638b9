#pragma once

class Report;
class TSettings;

// The default template serves when it is not the one in use already (the same
// bytes: a path in another letter case is loaded again) and its file exists;
// otherwise the report keeps what it has: the template loaded last, or the
// built-in one. A file that exists but cannot be read raises.
void ApplyDefaultTemplate(Report &report, const TSettings &settings);
