#pragma once

#include "report/designer/designerdialogs.h"

#include <QPlainTextEdit>
#include <QStringList>
#include <QWidget>

#include <functional>

class DesignDocument;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class ReportObject;
class ReportTemplate;

// A text property's editor: the text is taken when the editor loses the focus or on
// Ctrl+Enter, not at every keystroke, so that one edit is one undo step.
class TextEditor : public QPlainTextEdit
{
    Q_OBJECT

public:
    using QPlainTextEdit::QPlainTextEdit;

signals:
    void committed();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// The object panel: the properties of the selected objects in Polish. It shows the
// primary selected object's values; a change applies to every selected object that
// has the property, as one undo step, and is drawn at once. With a band selected it
// shows the band's height.
class ObjectPanel : public QWidget
{
    Q_OBJECT

public:
    ObjectPanel(DesignDocument &document, QStringList aliases, QString dataSetName, DesignerDialogs dialogs,
        QString pictureFolder, QWidget *parent = nullptr);

    // Editors, for the window and for tests.
    QLabel *kindLabel;
    QLineEdit *nameEdit;
    QDoubleSpinBox *leftEdit;
    QDoubleSpinBox *topEdit;
    QDoubleSpinBox *widthEdit;
    QDoubleSpinBox *heightEdit;
    QGroupBox *textGroup;
    TextEditor *textEdit;
    QComboBox *aliasBox;
    QPushButton *insertAliasButton;
    QCheckBox *htmlBox;
    QComboBox *horzAlignBox;
    QComboBox *vertAlignBox;
    QComboBox *stretchBox;
    QCheckBox *fillBox;
    QPushButton *fillColorButton;
    QGroupBox *fontGroup;
    QComboBox *fontNameBox;
    QDoubleSpinBox *fontSizeEdit;
    QToolButton *boldButton;
    QToolButton *italicButton;
    QToolButton *underlineButton;
    QPushButton *fontColorButton;
    QGroupBox *frameGroup;
    QCheckBox *frameLeft;
    QCheckBox *frameTop;
    QCheckBox *frameRight;
    QCheckBox *frameBottom;
    QComboBox *frameStyleBox;
    QDoubleSpinBox *frameWidthEdit;
    QPushButton *frameColorButton;
    QGroupBox *barCodeGroup;
    QLineEdit *expressionEdit;
    QComboBox *barAliasBox;
    QDoubleSpinBox *ratioEdit;
    QCheckBox *showTextBox;
    QGroupBox *pictureGroup;
    QPushButton *loadPictureButton;
    QCheckBox *keepAspectBox;
    QGroupBox *bandGroup;
    QLabel *bandNameLabel;
    QDoubleSpinBox *bandHeightEdit;
    QGroupBox *objectGroup;

    // Reads the values of the selection anew.
    void refresh();
    // Puts the focus into the text of a selected text object.
    void editText();
    // Asks for a picture file and loads it into the selected pictures.
    void loadPicture();

signals:
    // The field the keys were typed into went away with what it showed (an undo or
    // another selection); the keys are for the page again.
    void fieldInUseHidden();

private:
    // Applies `edit` to every selected object of type T as one undo step; a refused
    // change is reported and the panel shows the values as they are.
    template<class T> void apply(const QString &text, std::function<void(T &)> edit);
    // Focus merely leaving a field, or a value typed back as it was, must not add an
    // undo step: only a value other than the first selected object's is applied.
    template<class T> void applyChanged(const QString &text, QString T::*field, const QString &value);
    void applyTemplate(const QString &text, const std::function<void(ReportTemplate &)> &edit);
    void report(const QString &message);
    void chooseColor(const QString &title, const std::function<QColor(const ReportObject &)> &current,
        const std::function<void(ReportObject &, const QColor &)> &set);
    void build();
    void insertAlias();

    DesignDocument &m_document;
    QStringList m_aliases;
    QString m_dataSetName;
    DesignerDialogs m_dialogs;
    QString m_pictureFolder;
    bool m_loading = false;
};
