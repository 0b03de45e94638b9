/*
 * Keeps base's size and style and replaces only its family list.
 */
#include "app/narrowfont.h"

#include <QStringList>

QFont narrowFont(const QFont &base)
{
    QFont font = base;
    font.setFamilies(QStringList {QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    return font;
}
