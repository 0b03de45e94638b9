#pragma once

class QWidget;

// Puts a dialog about to be shown in the middle of the window it belongs to, frame and
// title bar included. The first time a dialog is shown the window manager has not yet
// framed it, so its frame is taken to be the main window's: the same manager frames both.
void CentreOverOwner(QWidget *dialog);
