#pragma once

#include <QObject>

#include <exception>

class TDataSet;
class TField;

// Binds a data set to controls. Controls connect to its signals; nothing is emitted
// while the data set's controls are disabled (except updateData, so that a post never
// loses text typed into an editor), and stateChanged plus one dataSetChanged follow
// when the last disabling is undone.
class TDataSource : public QObject
{
    Q_OBJECT
public:
    explicit TDataSource(QObject *parent = nullptr);
    ~TDataSource() override;

    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *dataSet);

    // Called by the data set.
    void NotifyDataSetChanged();
    void NotifyScrolled();
    void NotifyStateChanged();
    void NotifyFieldChanged(TField *field);
    // Asks the controls for their pending text; throws the first failure a control
    // reported (the post that asked then does not take place).
    void NotifyUpdateData();
    // Called by a control whose pending text its field refused during updateData.
    void ReportUpdateFailure(std::exception_ptr failure);

signals:
    // Opened, closed, reloaded, a row added or removed: re-read everything.
    void dataSetChanged();
    // Another row became current.
    void dataSetScrolled();
    void stateChanged();
    // A value of the current row changed (field null: the whole row).
    void fieldChanged(TField *field);
    // Right before a post: editors write their pending text into their fields; one
    // that cannot reports it through ReportUpdateFailure.
    void updateData();

private:
    TDataSet *m_dataSet = nullptr;
    std::exception_ptr m_updateFailure;
};
