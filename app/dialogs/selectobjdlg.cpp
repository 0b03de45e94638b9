/*
 * Builds the object picker: a top row holding a search field, a copy button and a close button,
 * above a read-only grid of four customer and object columns. The grid is bound to the data
 * module's object source when that module exists. Both buttons only close the dialog, with mrOk
 * and mrCancel. Esc or closing the window also ends in mrCancel. ShowModal clears the last result
 * before exec(), so the reused dialog returns only this showing's choice.
 */
#include "app/dialogs/selectobjdlg.h"

#include "app/forms.h"
#include "store/dataprot.h"
#include "widgets/dbgrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Builds a read-only column with its width and no title set.
TGridColumn column(const char *field, int width)
{
    TGridColumn c;
    c.FieldName = QLatin1String(field);
    c.Width = width;
    c.ReadOnly = true;
    return c;
}

} // namespace

TSelectObj::TSelectObj(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectObj"));
    setWindowTitle(QStringLiteral("SelectObj"));
    setModal(true);
    resize(624, 442);

    TopPanel = new QWidget(this);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    TopPanel->setFixedHeight(81);
    SelectProtBtn = new QPushButton(QStringLiteral("Skopiuj dane do plombinki"), TopPanel);
    SelectProtBtn->setObjectName(QStringLiteral("SelectProtBtn"));
    SelectProtBtn->setDefault(true);
    LMDButton1 = new QPushButton(QStringLiteral("Zamknij"), TopPanel);
    LMDButton1->setObjectName(QStringLiteral("LMDButton1"));
    LMDButton1->setAutoDefault(false);
    // Typing in it filters nothing.
    SearchEdit = new QLineEdit(TopPanel);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    SearchLabel = new QLabel(QStringLiteral("&Szukaj:"), TopPanel);
    SearchLabel->setObjectName(QStringLiteral("SearchLabel"));
    SearchLabel->setBuddy(SearchEdit);
    auto *top = new QHBoxLayout(TopPanel);
    top->addWidget(SearchLabel);
    top->addWidget(SearchEdit, 1);
    top->addWidget(SelectProtBtn);
    top->addWidget(LMDButton1);

    ObjGrid = new TDBGrid(this);
    ObjGrid->setObjectName(QStringLiteral("ObjGrid"));
    // With row selection and the selection always shown, a whole row is highlighted even when the
    // grid has no focus.
    ObjGrid->SetOptions(TGridOption::dgTitles | TGridOption::dgIndicator | TGridOption::dgRowSelect
        | TGridOption::dgAlwaysShowSelection);
    ObjGrid->SetColumns({column("customer_firm", 200), column("customer_address", 150),
        column("object_description", 200), column("object_address", 150)});
    ObjGrid->SetStretchColumns(true);
    // When no data module has been created, the grid is left without a data source.
    if (DataProt)
        ObjGrid->SetDataSource(&DataProt->ObjSrc);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(TopPanel);
    layout->addWidget(ObjGrid, 1);

    // The copy button is the default one, so Enter in the search field also closes the dialog with
    // mrOk.
    connect(SelectProtBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(LMDButton1, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TSelectObj::~TSelectObj() = default;

int TSelectObj::ShowModal()
{
    setResult(0);
    return exec();
}

void TSelectObj::reject() { done(mrCancel); }
