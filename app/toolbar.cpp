/*
 * Builds the main window's tool bar as a vertical stack of horizontal rows that hold fixed-size
 * buttons and separator frames. TToolBar opens a row only when an item arrives and no row is open,
 * which happens at the start and after a row-ending separator. Each row ends in a stretch, so its
 * items pack to the left in the order they were added. TToolButton keeps its own tool tip, the
 * part of the action's "hint" property before a bar, and puts it back each time its action
 * changes.
 */
#include "app/toolbar.h"

#include "app/narrowfont.h"

#include <QAction>
#include <QActionEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

QString shortHint(const QString &hint)
{
    // Example: "a|b" gives "a"; a hint with no bar, an empty one included, comes back whole.
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.left(bar);
}

TToolButton::TToolButton(QAction *action, QWidget *parent) : QToolButton(parent)
{
    // All buttons are the same 137 x 53 size so rows line up, with the 32-pixel picture above the
    // caption.
    setFixedSize(TToolBar::kButtonWidth, TToolBar::kButtonHeight);
    setIconSize(QSize(TToolBar::kPictureSize, TToolBar::kPictureSize));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setAutoRaise(true);
    // A click does not take keyboard focus from the window's other widgets.
    setFocusPolicy(Qt::NoFocus);
    setDefaultAction(action);
    // A missing "hint" property converts to an empty string, which leaves the button with no tool
    // tip.
    m_hint = shortHint(action->property("hint").toString());
    setToolTip(m_hint);
    // A button whose action starts hidden starts hidden too; actionEvent keeps the two in step
    // after that.
    if (!action->isVisible())
        setVisible(false);
}

void TToolButton::SetHint(const QString &hint)
{
    m_hint = hint;
    setToolTip(m_hint);
}

void TToolButton::actionEvent(QActionEvent *event)
{
    QToolButton::actionEvent(event);
    // The default action puts its own tool tip (at least its caption) back on every
    // change; and a tool button, unlike a tool bar, does not follow its action's
    // visibility by itself.
    setToolTip(m_hint);
    // Visibility follows only the default action; events from any other action on the button leave
    // it alone.
    if (event->action() == defaultAction())
        setVisible(defaultAction()->isVisible());
}

TToolBar::TToolBar(QWidget *parent) : QWidget(parent), m_rows(new QVBoxLayout(this))
{
    m_rows->setContentsMargins(2, 2, 2, 2);
    m_rows->setSpacing(0);
    // The height is fixed at the rows' size hint, so the bar never grows taller than its buttons.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Every caption whole on its button.
    setFont(narrowFont(font()));
}

QHBoxLayout *TToolBar::row()
{
    // m_current is null at the start and after a row-ending separator, so the next item opens a
    // new row.
    if (!m_current) {
        m_current = new QHBoxLayout;
        m_current->setSpacing(0);
        m_current->setContentsMargins(0, 0, 0, 0);
        m_current->addStretch(1);
        m_rows->addLayout(m_current);
    }
    return m_current;
}

TToolButton *TToolBar::AddButton(QAction *action, const QString &name)
{
    auto *button = new TToolButton(action, this);
    button->setObjectName(name);
    QHBoxLayout *r = row();
    // Inserted just before the row's trailing stretch, the last layout item, so buttons keep their
    // insertion order.
    r->insertWidget(r->count() - 1, button);
    m_items.append(button);
    return button;
}

void TToolBar::AddSeparator(bool endsRow)
{
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedWidth(8);
    QHBoxLayout *r = row();
    r->insertWidget(r->count() - 1, line);
    m_items.append(line);
    // A row-ending separator is hidden, so no line shows at the row's end, but it stays in
    // m_items. Clearing m_current makes the next item start a fresh row.
    if (endsRow) {
        line->hide();
        m_current = nullptr;
    }
}
