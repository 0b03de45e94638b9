/*
 * Draws a horizontal grid header section by section, taking each section's sort marker from the
 * MarkerOf callback and its title and font from the model's header data. The modifier keys of the
 * last press and release are stored, so whoever handles the click can read them through
 * ClickModifiers.
 */
#include "widgets/gridheader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

TGridHeader::TGridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TGridHeader::mousePressEvent(QMouseEvent *event)
{
    m_clickModifiers = event->modifiers();
    QHeaderView::mousePressEvent(event);
}

void TGridHeader::mouseReleaseEvent(QMouseEvent *event)
{
    // Stored before the base handler runs, because the base emits the section click during the
    // release and its receivers read ClickModifiers at that moment.
    m_clickModifiers = event->modifiers();
    QHeaderView::mouseReleaseEvent(event);
}

void TGridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    // The option is filled here instead of by the base painter, so every section can carry its own
    // sort indicator.
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    opt.textAlignment = defaultAlignment();
    opt.iconAlignment = Qt::AlignVCenter;
    opt.text = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
    // Qt draws "up" for a descending order; keep the platform's look.
    const TSortMarker marker = MarkerOf ? MarkerOf(logicalIndex) : TSortMarker::smNone;
    opt.sortIndicator = marker == TSortMarker::smAscending ? QStyleOptionHeader::SortDown
        : marker == TSortMarker::smDescending              ? QStyleOptionHeader::SortUp
                                                           : QStyleOptionHeader::None;
    const int visual = visualIndex(logicalIndex);
    const int count = this->count();
    // Tells the style where the section sits; with 3 sections, visual index 2 is End.
    if (count == 1)
        opt.position = QStyleOptionHeader::OnlyOneSection;
    else if (visual == 0)
        opt.position = QStyleOptionHeader::Beginning;
    else if (visual == count - 1)
        opt.position = QStyleOptionHeader::End;
    else
        opt.position = QStyleOptionHeader::Middle;
    opt.orientation = orientation();

    // Saving the painter state keeps one title's font from reaching the next section.
    painter->save();
    if (model()) {
        const QVariant font = model()->headerData(logicalIndex, orientation(), Qt::FontRole);
        // A title's own font (bold) keeps what it does not set from the header's.
        if (font.canConvert<QFont>())
            painter->setFont(font.value<QFont>().resolve(painter->font()));
    }
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
}
