#pragma once

#include <QIcon>

// The 32 x 32 pictures of the tool bar, drawn by the program.
enum class TToolPicture { NewLabel, CopyLabel, EditLabel, FromProtocol, FromObject, Print, Settings, Exit };

QIcon toolPicture(TToolPicture picture);
