/*
 * Edits and paints the cells of a grid whose data comes from a dataset model. The row highlight
 * comes from the IsRowHighlighted callback, not from the view's selection. A pick-list column gets
 * an editable combo box, other cells the default editor, a line edit capped at the field's size,
 * and integer fields add a digit validator to either. setModelData reads the editor's text back
 * and writes it through the model's setData.
 */
#include "widgets/griddelegate.h"

#include "core/exception.h"
#include "db/dataset.h"
#include "widgets/datasetmodel.h"
#include "widgets/errorsink.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>

TGridDelegate::TGridDelegate(TDataSetModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) { }

void TGridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The view's own selection is discarded: with IsRowHighlighted unset, no cell is drawn
    // selected.
    const bool highlighted = IsRowHighlighted && IsRowHighlighted(index.row());
    if (highlighted)
        option->state |= QStyle::State_Selected;
    else
        option->state &= ~QStyle::State_Selected;
    // The selection stays visible when the grid has no focus.
    option->state |= QStyle::State_Active;
}

bool TGridDelegate::integerColumn(int column) const
{
    // A column without a field (negative index), or a model without a dataset, counts as
    // non-integer.
    const int field = m_model->FieldIndex(column);
    const TDataSet *ds = m_model->DataSet();
    if (field < 0 || !ds)
        return false;
    const TFieldType type = ds->Fields(field).DataType();
    return type == TFieldType::ftInteger || type == TFieldType::ftLargeint || type == TFieldType::ftAutoInc;
}

QWidget *TGridDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QValidator *validator = nullptr;
    // At most nine digits with an optional minus sign, so any accepted text fits an int; a lone
    // "-" passes here and is caught in setModelData.
    if (integerColumn(index.column()))
        validator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,9}")), parent);

    const TGridColumn &column = m_model->Columns().at(index.column());
    if (!column.PickList.isEmpty()) {
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(column.PickList);
        if (validator) {
            // Reparented so that the validator is destroyed together with the editor that uses it.
            validator->setParent(combo);
            combo->setValidator(validator);
        }
        return combo;
    }
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        const int field = m_model->FieldIndex(index.column());
        const int size = field >= 0 ? m_model->DataSet()->Fields(field).Size() : 0;
        // A size of 0 leaves the line edit without a length limit.
        if (size > 0)
            line->setMaxLength(size);
        if (validator) {
            validator->setParent(line);
            line->setValidator(validator);
        }
    } else {
        // No line edit took the validator, so it is freed here rather than left under the parent.
        delete validator;
    }
    return editor;
}

void TGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // The pick list opens on the cell's value and the arrow keys step from it.
        const QString value = index.data(Qt::EditRole).toString();
        // findText gives -1 for a value outside the list, which leaves no item current;
        // setEditText comes after it because changing the index replaces the edit text.
        combo->setCurrentIndex(combo->findText(value));
        combo->setEditText(value);
        combo->lineEdit()->selectAll();
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void TGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    QString text;
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        text = combo->currentText();
    else if (auto *line = qobject_cast<QLineEdit *>(editor))
        text = line->text();
    else {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    if (integerColumn(index.column())) {
        bool ok = false;
        // The text is checked trimmed and also stored trimmed, so " 42 " is written as "42".
        text.trimmed().toInt(&ok);
        if (!ok) {
            // The cell keeps its value; the user is told why.
            widgets::reportError(std::make_exception_ptr(
                Exception(QStringLiteral("\u201E%1\u201D nie jest liczb\u0105 ca\u0142kowit\u0105.").arg(text))));
            return;
        }
        text = text.trimmed();
    }
    model->setData(index, text, Qt::EditRole);
}
