#pragma once

#include <QRectF>

class QPainter;
struct PreparedPage;

// Who looks at the page: the background picture shows in the preview when it is
// visible, and goes to paper or PDF when it is printable.
enum class PaintPurpose { Preview, Print };

// The one way a prepared page is painted, for the preview, the printer and PDF
// alike: the whole page is mapped onto `target` (device coordinates of the
// painter as it is when called). The painter's state is restored afterwards.
void paintPreparedPage(QPainter &painter, const PreparedPage &page, const QRectF &target, PaintPurpose purpose);
