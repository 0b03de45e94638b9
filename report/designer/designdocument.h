#pragma once

#include "report/reporttemplate.h"

#include <QObject>
#include <QStringList>
#include <QUndoStack>

#include <functional>

class BarCodeObject;
class PictureObject;
class ReportFont;
class TextObject;

// What the designer edits: a working copy of a report's template, the page shown,
// the selection (objects by name, or one band) and the history of changes. Every
// change goes through change(), which checks the result and keeps it undoable; a
// change the template cannot take is refused with a Polish message (Exception)
// and leaves everything as it was.
class DesignDocument : public QObject
{
    Q_OBJECT

public:
    explicit DesignDocument(ReportTemplate content, QObject *parent = nullptr);

    const ReportTemplate &content() const { return m_content; }
    int pageIndex() const { return m_page; }
    void setPageIndex(int index);
    const ReportPage *page() const;

    // --- selection -----------------------------------------------------------------
    // Selected objects by name, the primary one (whose properties the panel shows)
    // first; empty when none.
    const QStringList &selection() const { return m_selection; }
    void setSelection(QStringList names);
    // The band selected when no object is (its height can be changed).
    const QString &selectedBand() const { return m_band; }
    void selectBand(const QString &name);
    void clearSelection() { setSelection({}); }

    const ReportObject *object(const QString &name) const;
    // Band holding the object, or the band of that name.
    const MasterDataBand *bandOf(const QString &objectName) const;
    const MasterDataBand *band(const QString &name) const;
    // Objects of the selection, in selection order.
    std::vector<const ReportObject *> selectedObjects() const;
    // Where the band's top left corner lies on the page (mm): bands stack down the
    // first column from the top margin, as one record prints them.
    QPointF bandOrigin(const MasterDataBand &band) const;
    // Objects of the shown page that reach past their band's edges, or past the column
    // on a page of columns: printed, they fall onto the neighbouring label.
    QStringList objectsOutsideTheirBand() const;

    // --- changes -------------------------------------------------------------------
    // Applies `edit` to a copy of the content; when the result is sound it becomes
    // the content and one undo step named `text`. `selectionAfter` (when given)
    // becomes the selection. Raises Exception when the result is refused.
    void change(const QString &text, const std::function<void(ReportTemplate &)> &edit);
    void change(const QString &text, const std::function<void(ReportTemplate &)> &edit, QStringList selectionAfter);
    // The same edit applied to every selected object.
    void changeSelected(const QString &text, const std::function<void(ReportObject &)> &edit);

    // Finds a name for a new object: `prefix` with the lowest number not in use.
    QString freeName(const QString &prefix) const;

    QUndoStack &undoStack() { return m_undo; }
    bool isModified() const { return !m_undo.isClean(); }
    void markSaved() { m_undo.setClean(); }

    // Checks a template as the designer keeps it: what a template file can hold
    // (text lengths, number of objects, picture pixels), names unique, no negative size,
    // every object's top left corner on its page (of `before`'s objects, only those
    // moved or resized). Raises Exception.
    static void check(const ReportTemplate &content, const ReportTemplate *before = nullptr);

signals:
    void contentChanged();
    void selectionChanged();

private:
    friend class SnapshotCommand;
    void restore(const ReportTemplate &content, const QStringList &selection, const QString &band);
    MasterDataBand *mutableBandOf(ReportTemplate &content, const QString &objectName) const;

    ReportTemplate m_content;
    int m_page = 0;
    QStringList m_selection;
    QString m_band;
    QUndoStack m_undo;
};

// Finds an object by name (letter case ignored) on any band of the page; null when absent.
ReportObject *findObject(ReportPage &page, const QString &name);
const ReportObject *findObject(const ReportPage &page, const QString &name);

// A picture as the designer puts it into a template: one of more than 2 million
// pixels is scaled down to that (proportions kept); others are returned as they are.
QImage pictureForTemplate(const QImage &image);

// A picture file read for a template (turned as its camera marked it, then as
// pictureForTemplate leaves it); image is null and error holds the reader's reason
// when the file could not be read.
struct TemplatePicture
{
    QImage image;
    QString error;
};
TemplatePicture readPictureForTemplate(const QString &file);

// Polish name of an object's kind ("Tekst", "Obraz", "Kod kreskowy").
QString objectKindName(const ReportObject &object);
