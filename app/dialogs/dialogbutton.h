#pragma once

#include <QString>

class QPushButton;
class QWidget;

// A button of a dialog's button row. It does not become the default button when it
// takes the focus: what Enter does is up to each dialog.
QPushButton *makeDialogButton(QWidget *parent, const char *name, const QString &caption);
