#pragma once

#include <QToolButton>
#include <QWidget>

class QAction;
class QHBoxLayout;
class QVBoxLayout;

// A tool button showing its action (picture above, caption below). Its tool tip is its
// own: the short part of the action's hint, or a text set for the button, or none.
class TToolButton : public QToolButton
{
    Q_OBJECT
public:
    TToolButton(QAction *action, QWidget *parent);

    // Empty: no tool tip.
    void SetHint(const QString &hint);
    const QString &Hint() const { return m_hint; }

protected:
    void actionEvent(QActionEvent *event) override;

private:
    QString m_hint;
};

// The main window's tool bar: rows of equal buttons; a separator may end a row.
class TToolBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kButtonWidth = 137;
    static constexpr int kButtonHeight = 53;
    static constexpr int kPictureSize = 32;

    explicit TToolBar(QWidget *parent = nullptr);

    TToolButton *AddButton(QAction *action, const QString &name);
    // endsRow: the next button starts a new row.
    void AddSeparator(bool endsRow = false);

    // The buttons and separators in their order (separators are plain frames).
    QList<QWidget *> Items() const { return m_items; }

private:
    QHBoxLayout *row();

    QVBoxLayout *m_rows;
    QHBoxLayout *m_current = nullptr;
    QList<QWidget *> m_items;
};

// The short part of a hint "short|long" (all of it when it has no bar).
QString shortHint(const QString &hint);
