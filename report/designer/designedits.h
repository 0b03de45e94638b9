#pragma once

#include "report/reportfont.h"

#include <QByteArray>
#include <QPointF>
#include <QStringList>

class DesignDocument;
class QImage;

// The designer's editing commands on its document. Each is one undo step and
// selects what it made or kept; one the template cannot take raises Exception
// with a Polish message, and nothing changes.
class DesignEdits
{
public:
    enum class Align { Left, Center, Right, Top, Middle, Bottom, Width, Height };

    // New texts and bar codes take `defaultFont`; a new bar code reads the data
    // set's "Numer" (else its first alias).
    DesignEdits(DesignDocument &document, ReportFont defaultFont, double textGapX, QString dataSetName,
        QStringList aliases);

    // The band new objects go to: the selected object's, the selected band, or the
    // page's first; empty when the page has none.
    QString targetBand() const;

    void insertText();
    void insertPicture(const QImage &picture);
    void insertBarCode();
    // Aligns the selection to its first object, or gives it that one's width or height.
    void align(Align how);
    void reorder(bool toFront);
    void deleteSelection();
    // The selection as clipboard content (a small template); empty when none.
    QByteArray copySelection() const;
    // Adds copies of clipboard content made by copySelection, renamed where their
    // names are taken; the nth paste since the copy lands n × 2 mm further down and
    // right. Content that is no such template is ignored.
    void paste(const QByteArray &content, int nth);

private:
    QPointF insertPlace(double height) const;

    DesignDocument &m_document;
    ReportFont m_defaultFont;
    double m_textGapX;
    QString m_dataSetName;
    QStringList m_aliases;
};
