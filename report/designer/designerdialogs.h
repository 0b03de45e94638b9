#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QWidget;

// The standard dialogs the designer asks for a colour or a file name. Tests replace
// them; the defaults show Qt's dialogs. An empty result means cancelled.
struct DesignerDialogs
{
    // A colour; an invalid colour when cancelled.
    std::function<QColor(QWidget *parent, const QColor &current, const QString &title)> chooseColor;
    // A picture file to open, starting in `folder`.
    std::function<QString(QWidget *parent, const QString &folder)> openPicture;
    // A file to save the template to, starting in `folder`, with the extension `ext`.
    std::function<QString(QWidget *parent, const QString &folder, const QString &ext)> saveTemplateAs;

    static DesignerDialogs standard();
};
