// Usage: bench_editor [labels] [protocols] [runs] (defaults 100 000, 100 000, 7).
// Prints the median and the spread of each step in milliseconds, the machine load
// and the peak memory. The newest-number lookup that every append makes (its
// statement is fixed) is timed on its own and shown beside the steps that include it.
#include "app/dialogs/editdetailsdlg.h"
#include "app/dialogs/selectprotdlg.h"
#include "app/forms.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "benchprogram.h"
#include "report/previewwidget.h"
#include "store/dataprot.h"
#include "store/labelcolumns.h"
#include "tools/sampledb.h"
#include "widgets/dbedit.h"
#include "widgets/dbgrid.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <vector>

namespace {

double ms(const QElapsedTimer &t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

struct Figures
{
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    double median() const
    {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
    double min() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
    double max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
};

void print(const char *what, const Figures &f)
{
    std::printf("%-62s %7.1f ms  (min %.1f, max %.1f; runs", what, f.median(), f.min(), f.max());
    for (double v : f.values)
        std::printf(" %.1f", v);
    std::printf(")\n");
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2) : QStringLiteral("?");
}

// Runs `act` in the modal dialog once it has been shown.
class WhenShown : public QObject
{
public:
    WhenShown(QDialog *dialog, std::function<void()> act) : m_dialog(dialog), m_act(std::move(act))
    {
        dialog->installEventFilter(this);
    }
    ~WhenShown() override { m_dialog->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            QTimer::singleShot(0, this, [this] { m_act(); });
        return false;
    }

private:
    QDialog *m_dialog;
    std::function<void()> m_act;
};

void paintPreview() { EditDetailsDlg->frxPreview->widget()->repaint(); }

} // namespace

int main(int argc, char **argv)
{
    const int labels = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int protocols = argc > 2 ? std::atoi(argv[2]) : 100000;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
    BenchProgram bench(argv[0]);
    sampledb::Options options;
    options.protocols = protocols;
    options.labels = labels;
    const double made = bench.makeSampleDatabase(options);
    std::printf(
        "labels: %d, protocols: %d, runs: %d (sample database made in %.0f ms)\n", labels, protocols, runs, made);
    std::printf("load average before: %s\n", qPrintable(loadAverage()));

    CreateProgramInstances();
    AppForm->show();
    if (!QTest::qWaitForWindowExposed(AppForm))
        std::printf("the window was not exposed\n");
    QCoreApplication::processEvents();
    TADOQuery &query = DataProt->ControlQuery;

    Figures open, rebuild, close, lookup, copy, pickerOpen, fromProtocol, pickerClose;
    for (int run = 0; run < runs; ++run) {
        // A label in the middle of the register.
        query.SetRecNo(query.RecordCount() / 2);
        QElapsedTimer t;
        double closedAt = 0;
        WhenShown editor(EditDetailsDlg, [&] {
            paintPreview();
            open.add(ms(t));
            // A change, then "Odśwież podgląd" until the preview is painted again.
            QTest::keyClick(EditDetailsDlg->String6Edit, Qt::Key_End);
            QTest::keyClicks(EditDetailsDlg->String6Edit, QStringLiteral("x"));
            QElapsedTimer r;
            r.start();
            EditDetailsDlg->PreviewManu->trigger();
            paintPreview();
            rebuild.add(ms(r));
            closedAt = ms(t);
            EditDetailsDlg->btnClose->click();
        });
        t.start();
        AppForm->EditDetailsActionExecute();
        AppForm->ControlGrid->viewport()->repaint();
        close.add(ms(t) - closedAt);

        // The newest-number lookup alone, then a copy with its post and reload.
        QElapsedTimer l;
        l.start();
        DataProt->ControlQueryBeforeInsert(nullptr);
        lookup.add(ms(l));
        QElapsedTimer c;
        c.start();
        AppForm->AddCopyActionExecute();
        AppForm->ControlGrid->viewport()->repaint();
        copy.add(ms(c));

        // A label from a protocol: the picker until its list is painted, the copy
        // ("Utwórz plombinkę i skopiuj dane"), then the main window's post and reload.
        QElapsedTimer p;
        double copiedAt = 0;
        WhenShown picker(SelectProt, [&] {
            SelectProt->ProtGrid->viewport()->repaint();
            pickerOpen.add(ms(p));
            DataProt->ProtQuery.SetRecNo(1 + run * 997 % protocols);
            QElapsedTimer f;
            f.start();
            SelectProt->CreateFromProtBtnClick();
            fromProtocol.add(ms(f));
            copiedAt = ms(p);
            SelectProt->done(TSelectProt::mrOk);
        });
        p.start();
        AppForm->AddFromProtActionExecute();
        AppForm->ControlGrid->viewport()->repaint();
        pickerClose.add(ms(p) - copiedAt);
    }

    std::printf("\n");
    print("editor opened until its preview is painted", open);
    print("preview rebuilt after a change (post, reopen, prepare, paint)", rebuild);
    print("editor closed: post and reload of the register, grid painted", close);
    print("newest-number lookup alone (fixed statement)", lookup);
    print("copy with its post and reload (lookup included)", copy);
    print("protocol picker opened until its list is painted", pickerOpen);
    print("copy from a protocol: append, fill, persons, post (lookup incl.)", fromProtocol);
    print("after the picker: post and reload of the register", pickerClose);
    std::printf("load average after: %s\n", qPrintable(loadAverage()));
    rusage self {};
    getrusage(RUSAGE_SELF, &self);
    std::printf("peak memory of this process: %.1f MB\n", static_cast<double>(self.ru_maxrss) / 1024.0);
    DestroyProgramInstances();
    return 0;
}
