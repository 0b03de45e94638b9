/*
 * Uses a Polish locale with grouping off, in 'g' form to 15 significant digits.
 */
#include "core/numbertext.h"

#include <QLocale>

QString polishNumberText(double value)
{
    QLocale polish(QLocale::Polish, QLocale::Poland);
    polish.setNumberOptions(QLocale::OmitGroupSeparator);
    return polish.toString(value, 'g', 15);
}
