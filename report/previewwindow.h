#pragma once

#include <QDialog>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolBar;
class PreviewWidget;
class Report;

// The kit's own modal preview window: the report's prepared pages with the buttons
// its preview options switch on: print, zoom, find, page setup, page navigator.
class PreviewWindow : public QDialog
{
    Q_OBJECT

public:
    explicit PreviewWindow(Report &report, QWidget *parent = nullptr);

    PreviewWidget *preview() const { return m_preview; }
    QAction *printAction() const { return m_print; }
    QAction *pageSetupAction() const { return m_pageSetup; }
    QLineEdit *findEdit() const { return m_findEdit; }
    QLabel *statusLabel() const { return m_status; }

    // Finds the text of the find field, the next match after the last one.
    bool findNext();

private:
    void print();
    void pageSetup();
    void updateNavigation();
    void updateZoomBox();

    Report &m_report;
    PreviewWidget *m_preview;
    QToolBar *m_toolBar;
    QAction *m_print = nullptr;
    QAction *m_pageSetup = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QLineEdit *m_findEdit = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_pageCount = nullptr;
    QLabel *m_status;
    QList<QAction *> m_navigation;
};
