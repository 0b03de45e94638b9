#pragma once

#include <QRectF>

class QPainter;
struct PreparedPage;

// Who looks at the page: the background picture shows in the preview when it is
// visible, and goes to paper or PDF when it is printable.
enum class PaintPurpose { Preview, Print };

// The one way a prepared page is painted, for the preview, the printer and PDF
// alike: the whole page is mapped onto `target` (device coordinates of the
// painter as it is when called). A printer gives its resolution as `dotsPerInch`:
// bar codes are laid out again in whole dots of it; 0 (PDF, preview) keeps them as
// prepared. The painter's state is restored afterwards.
void paintPreparedPage(
    QPainter &painter, const PreparedPage &page, const QRectF &target, PaintPurpose purpose, int dotsPerInch = 0);
