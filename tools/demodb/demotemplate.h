#pragma once

#include <QString>

// The demo's templates folder: the built-in label template as a file, so that on a
// fresh installation the options dialog lists a template that can be set as the
// default one and opened in the designer (the designer cannot create one).
namespace demotemplate {

// The file name the template gets in the folder.
QString fileName();

// Writes the built-in label template into `folder` (made when missing) unless the
// folder holds a template file already; never overwrites a file. Returns the path of
// the file written, or an empty string when nothing was to be done. Raises Exception
// when the folder or the file cannot be written.
QString ensure(const QString &folder);

} // namespace demotemplate
