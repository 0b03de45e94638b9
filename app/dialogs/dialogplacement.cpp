#include "app/dialogs/dialogplacement.h"

#include <QWidget>

#include <algorithm>

void CentreOverOwner(QWidget *dialog)
{
    const QWidget *owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible())
        return;
    const QRect ownerFrame = owner->frameGeometry();
    const bool created = dialog->testAttribute(Qt::WA_WState_Created);
    QMargins frame(dialog->geometry().left() - dialog->frameGeometry().left(),
        dialog->geometry().top() - dialog->frameGeometry().top(),
        dialog->frameGeometry().right() - dialog->geometry().right(),
        dialog->frameGeometry().bottom() - dialog->geometry().bottom());
    const bool framed = !frame.isNull();
    if (!framed) {
        // Not framed yet: the owner's side borders and title bar.
        const QRect inner = owner->geometry();
        const int side = std::max(inner.left() - ownerFrame.left(), 0);
        frame = QMargins(side, std::max(inner.top() - ownerFrame.top(), 0), side, side);
    }
    const QSize outer = dialog->size().grownBy(frame);
    const QPoint topLeft = ownerFrame.center() - QPoint(outer.width() / 2, outer.height() / 2);
    // A window made but not framed yet is moved by its client area; otherwise by its
    // frame's corner.
    dialog->move(created && !framed ? topLeft + QPoint(frame.left(), frame.top()) : topLeft);
}
