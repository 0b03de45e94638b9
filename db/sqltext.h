#pragma once

#include <QString>

namespace sqltext {

// The text as one SQL string literal: whatever it holds, it can never end the
// literal early or change the statement around it. LIKE wildcards keep their meaning.
QString quoteLiteral(const QString &text);

// True when the name is a plain identifier (letters, digits, underscore, not
// starting with a digit), safe to join into a statement as a column name.
bool isPlainIdentifier(const QString &name);

// The name as one quoted SQL identifier: whatever it holds, it names exactly itself.
QString quoteIdentifier(const QString &name);

} // namespace sqltext
