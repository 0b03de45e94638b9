#pragma once

#include "widgets/gridcolumn.h"

#include <QHeaderView>

#include <functional>

// Column titles of a data grid: draws a sort marker in every title that has one (Qt's
// own indicator shows only one column) and remembers the modifier keys of the click,
// which decide how the markers switch.
class TGridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit TGridHeader(QWidget *parent = nullptr);

    // Marker of a logical section (the grid's column index).
    std::function<TSortMarker(int section)> MarkerOf;
    Qt::KeyboardModifiers ClickModifiers() const { return m_clickModifiers; }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Qt::KeyboardModifiers m_clickModifiers;
};
