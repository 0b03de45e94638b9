#pragma once

#include "report/designer/designrender.h"

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QWidget>

#include <optional>

class DesignDocument;
class MasterDataBand;
class ReportDataSet;
class ReportObject;

// The designer's page: drawn through the kit's renderer at the chosen zoom, with a
// millimetre ruler along the top and the left, a grid to snap to, the bands with
// their names, and the selection with its handles. Objects are selected by a click,
// Shift+click and a rubber band, moved and resized with the mouse and the arrow keys
// (Shift: size, Ctrl: fine steps of 0.1 mm); Tab and Shift+Tab select the objects one
// by one, and Ctrl+Tab leaves the page for the next control. An object that reaches past
// its band or column is outlined in red. Changes go to the document as undo steps.
class DesignCanvas : public QWidget
{
    Q_OBJECT

public:
    DesignCanvas(
        DesignDocument &document, const ReportDataSet *dataSet, SampleValues samples, QWidget *parent = nullptr);

    // 1.0: actual size at 96 dpi.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    double gridStep() const { return m_grid; } // mm
    void setGridStep(double mm);
    bool snapToGrid() const { return m_snap; }
    void setSnapToGrid(bool on) { m_snap = on; }
    bool gridVisible() const { return m_showGrid; }
    void setGridVisible(bool on);
    bool showsExpressions() const { return m_expressions; }
    void setShowExpressions(bool on);
    void setWorkspaceColor(const QColor &color) { m_workspace = color; }

    // Widget position of a point of the page (mm from its top left corner) and back.
    QPointF toWidget(const QPointF &pageMm) const;
    QPointF toPage(const QPointF &widget) const;
    // Widget rectangle of an object of the shown page.
    QRectF objectRect(const QString &name) const;
    // Page rectangle (mm) of a band.
    QRectF bandRect(const MasterDataBand &band) const;
    double pixelsPerMm() const;

    // Moves or resizes the selection by a step (mm), as the arrow keys do.
    void nudge(double dx, double dy, bool resize);

    // The rendering shown (prepared anew after every change).
    const DesignRendering &rendering();

signals:
    // Where the mouse is on the page (mm), for the status bar.
    void mouseAt(QPointF pageMm);
    void textEditRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Selects the next (or previous) object of the page after the selected one, and
    // scrolls it into view.
    void selectNextObject(bool next);
    enum class Drag { None, Move, Resize, Rubber, BandHeight };
    // Handles: 0 top left, 1 top, 2 top right, 3 right, 4 bottom right, 5 bottom,
    // 6 bottom left, 7 left.
    QRectF handleRect(const QRectF &objectRect, int handle) const;
    std::optional<std::pair<QString, int>> handleAt(const QPointF &pos) const;
    QString objectAt(const QPointF &pos) const;
    const MasterDataBand *bandAt(const QPointF &pos) const;
    const MasterDataBand *bandFootAt(const QPointF &pos) const;
    double snap(double mm) const;
    QPointF moveDelta(const QPointF &pos, Qt::KeyboardModifiers modifiers) const;
    QRectF resizedRect(const QPointF &pos, Qt::KeyboardModifiers modifiers) const;
    double bandHeightAt(const QPointF &pos, Qt::KeyboardModifiers modifiers) const;
    void commit(const QString &text, const std::function<void(class ReportTemplate &)> &edit);
    void invalidate();
    void updateSize();
    QRectF pageRect() const;
    void paintRulers(QPainter &painter);
    void paintGrid(QPainter &painter);
    void paintBands(QPainter &painter);
    void paintObjects(QPainter &painter, const QStringList &except);
    void paintDragged(QPainter &painter);
    QPixmap &layer(const QStringList &except);
    void prepareDragLayer();

    DesignDocument &m_document;
    const ReportDataSet *m_dataSet;
    SampleValues m_samples;
    double m_zoom = 1.5;
    double m_grid = 1.0;
    bool m_snap = true;
    bool m_showGrid = true;
    bool m_expressions = false;
    QColor m_workspace = QColor(218, 214, 182);

    std::optional<DesignRendering> m_rendering;
    struct Layer
    {
        QPixmap pixmap;
        QStringList except;
        int generation = -1;
    };
    Layer m_layers[2];
    int m_generation = 0; // raised whenever what the page shows changes

    Drag m_drag = Drag::None;
    QPointF m_pressPos;
    QPointF m_mousePos;
    Qt::KeyboardModifiers m_mouseModifiers;
    QStringList m_dragged; // names moved or resized
    QString m_dragBand;
    QRectF m_startRect; // mm, band coordinates, of the object resized or primary moved
    int m_handle = -1;
    bool m_moved = false;
};
