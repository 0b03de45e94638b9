#pragma once

#include "platform/messagebox.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <ostream>
#include <vector>

class TAppForm;

// Readable values in the tests' failure messages.
inline std::ostream &operator<<(std::ostream &os, const QString &text) { return os << text.toStdString(); }

struct ShownBox
{
    QString text;
    QString caption;
    unsigned flags;
};

// A sample label.
struct SampleLabel
{
    QString number; // string1
    QString customer; // string4
    QString object; // string6
    QString printDate = QStringLiteral("2023-05-10");
};

// The program's instances on a user of their own (settings, documents and runtime
// folders in a temporary folder), with message boxes answered by the test: each box
// takes the next queued answer, or its default button when none is queued.
class AppFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the database file at the default path with the labels.
    void makeDatabase(const std::vector<SampleLabel> &labels);
    // Makes the demo database (the run script's) at the default path.
    void makeDemoDatabase();
    // Stores settings values before the program starts.
    void storeSetting(const QString &name, const QString &value);
    QString storedSetting(const QString &name) const;

    // Creates the instances as start-up does (with `makeForm` in place of the main
    // window when given) and shows the main window.
    void start(const std::function<void()> &makeForm = {});
    void stop();

    QString databaseFile() const;
    // string1 of the register's rows in their order.
    QStringList registerNumbers() const;

    QTemporaryDir m_home;
    std::vector<ShownBox> boxes;
    std::deque<int> answers;

private:
    MessageBoxHandler m_previous;
    QByteArray m_saved[3];
    bool m_started = false;
};

// As start-up sets it: a failure in a data control goes to the standard error report
// (a message box here) and the control goes on.
class ReportingAppFixture : public AppFixture
{
protected:
    void SetUp() override;
    void TearDown() override;
};
