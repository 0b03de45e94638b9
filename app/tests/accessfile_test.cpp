// The protocol program's Access file in the program, as a user meets it: chosen in
// the options, its labels come over into its register, the picker lists its
// protocols, a label filled from one is printed, and a protocol that the protocol
// program adds later appears in the picker.
#include "appfixture.h"
#include "dialogdriver.h"

#include "app/dialogs/optionsdlg.h"
#include "app/dialogs/printcontrolsdlg.h"
#include "app/dialogs/selectprotdlg.h"
#include "app/forms.h"
#include "app/mainwindow.h"
#include "app/printing/labelprint.h"
#include "report/report.h"
#include "report/reportdataset.h"
#include "store/accessregister.h"
#include "store/dataprot.h"
#include "store/labelcolumns.h"
#include "store/settings.h"
#include "testsupport/protocoldb.h"
#include "widgets/dbgrid.h"
#include "widgets/fileedits.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

class AccessFileInTheProgram : public ReportingAppFixture
{
protected:
    void SetUp() override
    {
        ReportingAppFixture::SetUp();
        m_previousDialog = TFileOpenEdit::SetOpenFileDialog(
            [this](QWidget *, const QString &, const QString &, const QString &) { return chosenFile; });
        m_previousShow = SetReportShowHandler([this](Report &report) { capture(report); });
    }
    void TearDown() override
    {
        SetReportShowHandler(std::move(m_previousShow));
        TFileOpenEdit::SetOpenFileDialog(std::move(m_previousDialog));
        ReportingAppFixture::TearDown();
    }

    // Chooses the file in the options dialog with its button, as the user does, and
    // ends the dialog with OK; gives the register text the dialog showed.
    QString chooseInOptions(const QString &file)
    {
        chosenFile = file;
        QString shownRegister;
        QTimer::singleShot(0, OptionsDlg, [&] {
            QApplication::setActiveWindow(OptionsDlg);
            QTest::mouseClick(OptionsDlg->DataFileEdit->Button, Qt::LeftButton);
            if (OptionsDlg->RegisterFileText->isVisibleTo(OptionsDlg))
                shownRegister = OptionsDlg->RegisterFileText->text();
            QTest::mouseClick(OptionsDlg->btnOK, Qt::LeftButton);
        });
        AppForm->SettingsActionExecute();
        return shownRegister;
    }

    int pickerRows()
    {
        int rows = -1;
        DialogDriver driver(SelectProt, [&](QDialog &dialog) {
            rows = SelectProt->ProtGrid->model()->rowCount();
            dialog.done(2);
        });
        AppForm->AddFromProtAction->trigger();
        QCoreApplication::processEvents();
        return rows;
    }

    void capture(Report &report)
    {
        ReportDataSet *data = report.DataSet();
        QStringList records;
        if (data && data->DataSet)
            for (data->First(); !data->Eof(); data->Next())
                records << data->value(u"Numer"_s).toString() + u'|' + data->value(u"ZleceniodawcaNazwa"_s).toString();
        printed.push_back(records);
    }

    QString chosenFile;
    std::vector<QStringList> printed;

private:
    TFileOpenEdit::OpenFileDialog m_previousDialog;
    ReportShowHandler m_previousShow;
};

TEST_F(AccessFileInTheProgram, ChosenInTheOptionsItsLabelsAndProtocolsAreUsed)
{
    makeDatabase({{u"7/2020"_s, u"Klient"_s, u"Obiekt"_s}});
    start();
    boxes.clear();
    const QString folder = QDir(m_home.path()).filePath(u"Tarvex"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = QDir(folder).filePath(u"TARVEX.mdb"_s);
    protocoldb::Options options;
    options.protocols = 6;
    options.labels = 3;
    const jet::Database written = protocoldb::write(file, options);
    QFile original(file);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();

    // The dialog names the register that will be made beside the file.
    const QString registerFile = accessregister::besideFile(file);
    EXPECT_TRUE(chooseInOptions(file).contains(registerFile.toHtmlEscaped())) << "the options name the register";
    ASSERT_TRUE(DataProt->ADOConnection.Connected());
    EXPECT_EQ(DataProt->AccessFile(), file);
    EXPECT_EQ(DataProt->RegisterFile(), registerFile);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(u"Liczba przeniesionych plombinek: 3."_s)) << boxes[0].text;
    EXPECT_TRUE(boxes[0].text.contains(file)) << boxes[0].text;
    const QString status = AppForm->DataBaseNameBtn->text();
    EXPECT_TRUE(status.contains(u"Baza danych: "_s + file) && status.contains(registerFile)) << status;
    EXPECT_EQ(registerNumbers().size(), 3) << "the file's labels, not the earlier database's";

    // The picker lists the file's protocols; a new label is made from the first.
    const jet::Table *prot = nullptr;
    for (const jet::Table &table : written.tables)
        if (table.name == u"prot"_s)
            prot = &table;
    ASSERT_NE(prot, nullptr);
    DialogDriver picker(SelectProt, [&](QDialog &) {
        EXPECT_EQ(SelectProt->ProtGrid->model()->rowCount(), 6);
        QTest::mouseClick(SelectProt->CreateFromProtBtn, Qt::LeftButton);
    });
    AppForm->AddFromProtAction->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(registerNumbers().size(), 4);
    const QString customer = std::get<QString>(prot->value(0, u"customer_firm"_s));
    EXPECT_EQ(DataProt->ControlQuery.FieldByName(labelcolumn::customerName).AsString(), customer);
    const QString number = DataProt->ControlQuery.FieldByName(labelcolumn::number).AsString();

    // Printed: the print list opens on the current label and the preview gets it.
    DialogDriver printList(PrintControlsDlg,
        [](QDialog &) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); });
    QApplication::setActiveWindow(AppForm);
    AppForm->ControlGrid->setFocus();
    QTest::keyClick(AppForm->ControlGrid, Qt::Key_P, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0], QStringList{number + u'|' + customer});

    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), bytes) << "the Access file is never written";
}

TEST_F(AccessFileInTheProgram, AProtocolAddedByTheProtocolProgramAppearsInThePicker)
{
    const QString file = QDir(m_home.path()).filePath(u"TARVEX.mdb"_s);
    protocoldb::Options options;
    options.protocols = 4;
    protocoldb::write(file, options);
    storeSetting(u"DataFile"_s, file);
    start();
    ASSERT_TRUE(DataProt->ADOConnection.Connected());
    EXPECT_TRUE(boxes.empty()) << "a file without labels: nothing came over";
    EXPECT_EQ(pickerRows(), 4);

    options.protocols = 5;
    protocoldb::write(file, options);
    EXPECT_EQ(pickerRows(), 5);

    // The file gone: the picker says so and lists the earlier copy.
    ASSERT_TRUE(QFile::remove(file));
    boxes.clear();
    EXPECT_EQ(pickerRows(), 5);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(file) && boxes[0].text.contains(u"wcześniejszej kopii"_s)) << boxes[0].text;
    EXPECT_EQ(boxes[0].flags & 0xf0u, unsigned(MB_ICONWARNING));
}

} // namespace
