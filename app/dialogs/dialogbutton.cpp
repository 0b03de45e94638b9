/*
 * Creates a named push button at least 88 pixels wide that never becomes the default on taking
 * focus.
 */
#include "app/dialogs/dialogbutton.h"

#include <QPushButton>

QPushButton *makeDialogButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    button->setMinimumWidth(88);
    return button;
}
