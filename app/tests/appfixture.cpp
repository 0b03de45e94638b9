/*
 * Gives each test its own user environment and answers message boxes from a script. SetUp creates
 * config and run folders in a temporary home and points HOME and the XDG variables at them,
 * keeping their old values. It also installs a box handler that records every box and answers from
 * the queue. TearDown undoes this in reverse order: it stops the program if start ran, puts back
 * the previous handler and restores the variables. The database and settings helpers take the
 * data-file path from stored settings. start and stop bracket the program instances whose register
 * the other helpers read.
 */
#include "appfixture.h"

#include "app/forms.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "platform/errorreport.h"
#include "platform/settingsstore.h"
#include "store/dataprot.h"
#include "store/settings.h"
#include "tools/sampledb.h"
#include "widgets/errorsink.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {
// SetUp and TearDown index this array and m_saved with the same index, so the two must stay in
// step.
const char *const SavedVariables[3] = {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"};
// The settings key that storeSetting and storedSetting open.
const QString KeyPath = QStringLiteral("SOFTWARE\\Varnokelite\\Plombinki");
} // namespace

void AppFixture::SetUp()
{
    ASSERT_TRUE(m_home.isValid());
    QDir home(m_home.path());
    home.mkpath(QStringLiteral("config"));
    home.mkpath(QStringLiteral("run"));
    // The XDG base directory rules expect the runtime folder to be accessible by its owner only,
    // and Qt warns about a runtime folder with wider permissions.
    QFile::setPermissions(
        home.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The old values are kept before being overwritten, so TearDown can put them back.
    for (int i = 0; i < 3; ++i)
        m_saved[i] = qgetenv(SavedVariables[i]);
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.filePath(QStringLiteral("run"))));
    // Each box is appended to boxes and then takes the front of answers. With the queue empty it
    // gets the default-button result for its flags, so no box ever waits. The handler it replaces
    // is kept for TearDown.
    m_previous = SetMessageBoxHandler([this](const QString &text, const QString &caption, unsigned flags) {
        boxes.push_back({text, caption, flags});
        if (answers.empty())
            return DefaultButtonResult(flags);
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    });
}

void AppFixture::TearDown()
{
    // Stopping comes first, so boxes raised while the program's windows close still go to the
    // recording handler.
    stop();
    SetMessageBoxHandler(std::move(m_previous));
    for (int i = 0; i < 3; ++i)
        qputenv(SavedVariables[i], m_saved[i]);
}

QString AppFixture::databaseFile() const
{
    // Settings are read anew on each call, so the path follows whatever is stored at that moment.
    TSettings settings;
    settings.LoadFromRegistry();
    return fromAnsi(settings.DataFile);
}

void AppFixture::makeDatabase(const std::vector<SampleLabel> &labels)
{
    const QString file = databaseFile();
    QDir().mkpath(QFileInfo(file).path());
    sampledb::Options options;
    // The object picker lists the customers and objects of these protocols, which is why
    // ObjectPickerClosesWithEitherButtonAndLeavesTheRegister expects three rows.
    options.protocols = 3;
    sampledb::create(file, options);
    // With no labels only the new file is left: no rows are added and no connection is opened
    // here.
    if (labels.empty())
        return;
    TSettings settings;
    settings.LoadFromRegistry();
    TDataProt data(settings);
    // A fatal assertion here returns from this helper only. The caller carries on with the test
    // already marked failed.
    ASSERT_TRUE(data.ADOConnection.Connected());
    // Labels are appended and posted in list order, which is the order in which stored() later
    // reads them back by id.
    for (const SampleLabel &label : labels) {
        data.ControlQuery.Append();
        data.ControlQuery.FieldByName(QStringLiteral("string1")).SetAsString(label.number);
        data.ControlQuery.FieldByName(QStringLiteral("string4")).SetAsString(label.customer);
        data.ControlQuery.FieldByName(QStringLiteral("string6")).SetAsString(label.object);
        data.ControlQuery.FieldByName(QStringLiteral("print_date")).SetAsString(label.printDate);
        data.ControlQuery.Post();
    }
}

void AppFixture::makeDemoDatabase()
{
    const QString file = databaseFile();
    QDir().mkpath(QFileInfo(file).path());
    sampledb::create(file, sampledb::demoOptions());
}

void AppFixture::storeSetting(const QString &name, const QString &value)
{
    TRegistry registry;
    // The key is opened with creation allowed, so it exists even in a fresh home.
    ASSERT_TRUE(registry.OpenKey(KeyPath, true));
    registry.WriteString(name, value);
}

QString AppFixture::storedSetting(const QString &name) const
{
    TRegistry registry;
    // A missing key or value gives a marker text rather than an empty string, so a test can tell
    // an absent setting from one stored empty.
    if (!registry.OpenKey(KeyPath, true) || !registry.ValueExists(name))
        return QStringLiteral("<missing>");
    return registry.ReadString(name);
}

void AppFixture::start(const std::function<void()> &makeForm)
{
    // With makeForm, the caller builds the main window itself. The remaining forms are then made
    // with DataProt and that window's ProgramSettings, and the window is bound to DataProt.
    // Without it, the program's own start-up routine creates everything.
    if (makeForm) {
        makeForm();
        forms::CreateForm(DataProt, *AppForm->ProgramSettings);
        AppForm->BindDataModule(DataProt);
    } else {
        CreateProgramInstances();
    }
    // This is set before the window is shown, so if an assertion below fails, TearDown's stop
    // still destroys the instances.
    m_started = true;
    AppForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(AppForm));
    QCoreApplication::processEvents(); // FormShow runs after the show
}

void AppFixture::stop()
{
    // The guard lets TearDown call stop after the test already did, or when start never ran.
    if (!m_started)
        return;
    m_started = false;
    DestroyProgramInstances();
}

QStringList AppFixture::registerNumbers() const
{
    QStringList numbers;
    TADOQuery &query = DataProt->ControlQuery;
    // A closed register query gives an empty list instead of reading rows.
    if (!query.Active())
        return numbers;
    for (int row = 0; row < query.RecordCount(); ++row)
        numbers.append(query.ValueAt(row, query.FieldByName(QStringLiteral("string1")).Index()).toString());
    return numbers;
}

void ReportingAppFixture::SetUp()
{
    AppFixture::SetUp();
    // The handler is installed after the base SetUp, so the error report's message box reaches the
    // recording handler.
    widgets::setErrorHandler(
        [](const std::exception_ptr &error) { ShowErrorReport(error, QStringLiteral("Plombinki Elektryczne")); });
}

void ReportingAppFixture::TearDown()
{
    // The handler is cleared before the base TearDown, which reverses SetUp's order.
    widgets::setErrorHandler({});
    AppFixture::TearDown();
}
