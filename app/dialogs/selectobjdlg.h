#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TDBGrid;

// The object picker, opened only by a hidden action: the protocols' customers and
// objects in a list. Either button only closes it; nothing is copied anywhere.
class TSelectObj : public QDialog
{
    Q_OBJECT
public:
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    explicit TSelectObj(QWidget *parent = nullptr);
    ~TSelectObj() override;

    QWidget *TopPanel;
    QPushButton *SelectProtBtn;
    QPushButton *LMDButton1;
    QLabel *SearchLabel;
    QLineEdit *SearchEdit;
    TDBGrid *ObjGrid;

    int ShowModal();
    void reject() override;
};
