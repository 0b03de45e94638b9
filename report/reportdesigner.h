#pragma once

#include "report/reportfont.h"

#include <QColor>
#include <QFlags>
#include <QString>

#include <functional>

class QWidget;

// The program's designer component: the settings and restrictions that every report
// opened in the designer gets. The program places one on its main window; while it
// exists the designer window reads its settings through Current().
class ReportDesigner
{
public:
    enum Restriction {
        drDontInsertObject = 1 << 0,
        drDontDeletePage = 1 << 1,
        drDontCreatePage = 1 << 2,
        drDontChangePageOptions = 1 << 3,
        drDontCreateReport = 1 << 4,
        drDontLoadReport = 1 << 5,
        drDontSaveReport = 1 << 6,
        drDontPreviewReport = 1 << 7,
        drDontEditVariables = 1 << 8,
        drDontChangeReportOptions = 1 << 9,
        drDontEditReportData = 1 << 10,
        drDontShowRecentFiles = 1 << 11,
        drDontEditReportScript = 1 << 12,
        drDontEditInternalDatasets = 1 << 13,
    };
    Q_DECLARE_FLAGS(RestrictionSet, Restriction)

    ReportDesigner() { current() = this; }
    ~ReportDesigner()
    {
        if (current() == this)
            current() = nullptr;
    }
    ReportDesigner(const ReportDesigner &) = delete;
    ReportDesigner &operator=(const ReportDesigner &) = delete;

    // The component the designer window follows; null while none exists.
    static ReportDesigner *Current() { return current(); }

    RestrictionSet Restrictions;
    QString TemplatesExt;
    QString TemplateDir;
    QString OpenDir;
    QString SaveDir;

    // Defaults for new pages and objects.
    ReportFont DefaultFont;
    double DefaultTextGapX = 0; // mm, left and right inner gap of a new text
    double DefaultMarginMm = 10.0;
    int DefaultPaperSize = 9;
    bool DefaultPortrait = true;

    // Workspace: a gradient from the window colour to this colour.
    QColor GradientEnd = QColor(218, 214, 182);
    bool RTLLanguage = false;
    bool MemoParentFont = false;

    // The topic of the application's help file that F1 opens in the designer (0: none).
    int HelpContext = 0;

    // Called each time the designer window is shown; the argument is that window.
    std::function<void(QWidget *designerWindow)> OnShow;

private:
    static ReportDesigner *&current()
    {
        static ReportDesigner *instance = nullptr;
        return instance;
    }
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ReportDesigner::RestrictionSet)
