#pragma once

#include <QObject>

class QMenuBar;

// Alt with a letter that several menus of a menu bar share opens the first of them
// every time, with its first item ready for Enter. Qt would open them in turn, one per
// press, so that "Alt+P, Enter" would run a different command every second time.
class FirstMenuMnemonics : public QObject
{
    Q_OBJECT
public:
    explicit FirstMenuMnemonics(QMenuBar *bar);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMenuBar *m_bar;
};
