#pragma once

#include <QString>

namespace platform {

// The current user's documents folder (XDG_DOCUMENTS_DIR, by default ~/Documents),
// with native separators and without a trailing one; empty text when the system
// cannot give it. The folder need not exist.
QString documentsFolder();

} // namespace platform
