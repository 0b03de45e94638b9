#pragma once

#include <QObject>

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
    void NotifyUpdateData();

signals:
    // Opened, closed, reloaded, a row added or removed: re-read everything.
    void dataSetChanged();
    // Another row became current.
    void dataSetScrolled();
    void stateChanged();
    // A value of the current row changed (field null: the whole row).
    void fieldChanged(TField *field);
    // Right before a post: editors write their pending text into their fields.
    void updateData();

private:
    TDataSet *m_dataSet = nullptr;
};
