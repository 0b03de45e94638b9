/*
 * Keeps Alt with a shared letter from cycling through menus. It intercepts the menu bar's Shortcut
 * events and opens the first visible menu carrying that mnemonic, with its first usable item
 * active. The filter is the bar's child and installs itself in the constructor, so it lives and
 * dies with the bar.
 */
#include "app/menumnemonics.h"

#include <QMenu>
#include <QMenuBar>
#include <QShortcutEvent>

FirstMenuMnemonics::FirstMenuMnemonics(QMenuBar *bar) : QObject(bar), m_bar(bar) { bar->installEventFilter(this); }

bool FirstMenuMnemonics::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_bar || event->type() != QEvent::Shortcut)
        return QObject::eventFilter(watched, event);
    const QKeySequence pressed = static_cast<QShortcutEvent *>(event)->key();
    QAction *first = nullptr;
    int sharing = 0;
    // Counts visible actions whose mnemonic matches; first stays the earliest in menu-bar order.
    for (QAction *action : m_bar->actions()) {
        if (!action->isVisible() || QKeySequence::mnemonic(action->text()) != pressed)
            continue;
        if (!first)
            first = action;
        ++sharing;
    }
    // A letter of one menu only, or none: the menu bar's own handling.
    if (sharing < 2 || !first->isEnabled() || !first->menu())
        return QObject::eventFilter(watched, event);
    m_bar->setActiveAction(first);
    QMenu *menu = first->menu();
    // Separators, hidden and disabled items are skipped. A menu with none still consumes the
    // event, but leaves no item active.
    for (QAction *item : menu->actions())
        if (!item->isSeparator() && item->isVisible() && item->isEnabled()) {
            menu->setActiveAction(item);
            break;
        }
    return true;
}
