/*
 * Builds a framed section whose top bar holds a bold caption and a drop-down button that starts
 * hidden, while the body widget fills the rest. SetHeaderMenu shows the button only while a menu
 * is set, and SetBuddy lets the caption's accelerator move the focus.
 */
#include "widgets/headerpanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

THeaderPanel::THeaderPanel(const QString &caption, QWidget *parent)
    : QFrame(parent), m_caption(new QLabel(caption)), m_button(new QToolButton), m_body(new QWidget)
{
    setFrameShape(QFrame::StyledPanel);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("HeaderBar"));
    bar->setAutoFillBackground(true);
    bar->setBackgroundRole(QPalette::Mid);
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    // Plain text until a buddy is set, so the caption's characters are shown as they are.
    m_caption->setTextFormat(Qt::PlainText);

    m_button->setParent(bar);
    m_button->setObjectName(QStringLiteral("HeaderButton"));
    m_button->setPopupMode(QToolButton::InstantPopup);
    m_button->setAutoRaise(true);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setArrowType(Qt::DownArrow);
    m_button->setFixedSize(18, 16);
    // The arrow already marks the drop-down, so the style's menu indicator is hidden; InstantPopup
    // opens the menu on any click.
    m_button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    m_button->hide();

    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(6, 3, 3, 3);
    barLayout->setSpacing(4);
    // The caption's stretch pushes the button to the bar's right end.
    barLayout->addWidget(m_caption, 1);
    barLayout->addWidget(m_button);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_body, 1);
}

QString THeaderPanel::Caption() const { return m_caption->text(); }

void THeaderPanel::SetCaption(const QString &caption) { m_caption->setText(caption); }

void THeaderPanel::SetBuddy(QWidget *buddy)
{
    // The accelerator needs rich-text-free mnemonic handling, which QLabel gives only
    // with a buddy.
    m_caption->setTextFormat(Qt::AutoText);
    m_caption->setBuddy(buddy);
}

void THeaderPanel::SetHeaderMenu(QMenu *menu)
{
    m_menu = menu;
    m_button->setMenu(menu);
    // Passing null hides the button and leaves the panel without a menu.
    m_button->setVisible(menu != nullptr);
}
