#pragma once

#include <QFrame>

class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

// A captioned section: a caption bar across the top and the section's controls below
// it. The caption may carry an accelerator ("Podgląd &szablonu"), which focuses the
// section's buddy control. With a header menu the caption bar shows a button at its
// right end that drops the menu down.
class THeaderPanel : public QFrame
{
    Q_OBJECT
public:
    explicit THeaderPanel(const QString &caption, QWidget *parent = nullptr);

    QString Caption() const;
    void SetCaption(const QString &caption);
    QLabel *CaptionLabel() const { return m_caption; }

    // The control that the caption's accelerator focuses.
    void SetBuddy(QWidget *buddy);

    // Null: no header button. Not owned.
    QMenu *HeaderMenu() const { return m_menu; }
    void SetHeaderMenu(QMenu *menu);
    QToolButton *HeaderButton() const { return m_button; }

    // Where the section's controls go.
    QWidget *Body() const { return m_body; }

private:
    QLabel *m_caption;
    QToolButton *m_button;
    QWidget *m_body;
    QMenu *m_menu = nullptr;
};
