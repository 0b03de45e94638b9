/*
 * Builds and drives the designer's property panel: one group of editors each for an object's place
 * and size, text, font, bar code, picture and frame, and one for a band's height. refresh, run at
 * construction and on each selectionChanged or contentChanged of the document, fills the editors
 * from the first selected object, or from the selected band when no object is selected. While it
 * fills them, it blocks every child's signals and sets m_loading, so filling never writes back.
 * Each editor's handler goes through apply, applyChanged or applyTemplate, which pass an undo text
 * and an edit to the document's changeSelected or change. A change the document refuses with an
 * Exception is shown by report, which then refreshes the panel to the stored values.
 */
#include "report/designer/objectpanel.h"

#include "core/exception.h"
#include "platform/messagebox.h"
#include "report/barcodeobject.h"
#include "report/designer/designdocument.h"
#include "report/pictureobject.h"
#include "report/templatelimits.h"
#include "report/textobject.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

void TextEditor::focusOutEvent(QFocusEvent *event)
{
    // The base handler runs first, then the text is committed on every loss of focus; applyChanged
    // drops it when nothing was altered.
    QPlainTextEdit::focusOutEvent(event);
    emit committed();
}

void TextEditor::keyPressEvent(QKeyEvent *event)
{
    // Ctrl with Return or the keypad Enter commits and is swallowed, so no line break goes into
    // the text; a plain Enter falls through and inserts one.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & Qt::ControlModifier)) {
        emit committed();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

namespace {

// Title of every error box the panel shows.
QString caption() { return QStringLiteral("Edycja szablonu"); }

// Polish writes 2,5; the keypad and habit give 2.5, which the locale would take as 25.
class DecimalSpinBox : public QDoubleSpinBox
{
public:
    using QDoubleSpinBox::QDoubleSpinBox;

    // `input` is a reference, so the replaced text is what the box keeps: with the Polish locale
    // each box sets, "2.5" becomes "2,5" before the base validation reads it.
    QValidator::State validate(QString &input, int &pos) const override
    {
        input.replace(QLatin1Char('.'), locale().decimalPoint());
        return QDoubleSpinBox::validate(input, pos);
    }
};

// Every length editor shares these settings. The default minimum lets an object sit left of or
// above its origin; the band height passes 0. Without keyboard tracking, valueChanged fires only
// on Enter, focus loss or the arrows, so typing 12.5 makes one undo step, not one each for 1, 12
// and 12.5.
QDoubleSpinBox *millimetres(QWidget *parent, double minimum = -100000)
{
    auto *box = new DecimalSpinBox(parent);
    box->setRange(minimum, 100000);
    box->setDecimals(2);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" mm"));
    box->setKeyboardTracking(false);
    box->setLocale(QLocale(QLocale::Polish));
    return box;
}

void showColor(QPushButton *button, const QColor &color)
{
    // Text on the button is white on dark colours and black on light ones: #202020 has lightness
    // 32, below 128, so it gets white. An invalid colour clears the style and shows "brak".
    if (color.isValid())
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; }")
                .arg(color.name(), color.lightness() < 128 ? QStringLiteral("white") : QStringLiteral("black")));
    else
        button->setStyleSheet(QString());
    button->setText(color.isValid() ? color.name().toUpper() : QStringLiteral("brak"));
}

// Only text and bar-code objects carry a ReportFont; any other object yields null, and every font
// edit skips it.
ReportFont *fontOf(ReportObject &o)
{
    if (auto *t = dynamic_cast<TextObject *>(&o))
        return &t->Font;
    if (auto *b = dynamic_cast<BarCodeObject *>(&o))
        return &b->Font;
    return nullptr;
}

// Reuses the non-const overload; the result is handed back only as a pointer to const.
const ReportFont *fontOf(const ReportObject &o) { return fontOf(const_cast<ReportObject &>(o)); }

} // namespace

ObjectPanel::ObjectPanel(DesignDocument &document, QStringList aliases, QString dataSetName, DesignerDialogs dialogs,
    QString pictureFolder, QWidget *parent)
    : QWidget(parent), m_document(document), m_aliases(std::move(aliases)), m_dataSetName(std::move(dataSetName)),
      m_dialogs(std::move(dialogs)), m_pictureFolder(std::move(pictureFolder))
{
    // The editors must exist before the handlers read them, and the first refresh makes the panel
    // match the current selection before any signal arrives.
    build();
    connect(&m_document, &DesignDocument::selectionChanged, this, &ObjectPanel::refresh);
    connect(&m_document, &DesignDocument::contentChanged, this, &ObjectPanel::refresh);
    refresh();
}

void ObjectPanel::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);

    kindLabel = new QLabel(this);
    QFont bold = kindLabel->font();
    bold.setBold(true);
    kindLabel->setFont(bold);
    layout->addWidget(kindLabel);

    // Name, place and size.
    objectGroup = new QGroupBox(QStringLiteral("Położenie i rozmiar"), this);
    auto *geometry = new QFormLayout(objectGroup);
    nameEdit = new QLineEdit(objectGroup);
    leftEdit = millimetres(objectGroup);
    topEdit = millimetres(objectGroup);
    widthEdit = millimetres(objectGroup);
    heightEdit = millimetres(objectGroup);
    geometry->addRow(QStringLiteral("&Nazwa:"), nameEdit);
    geometry->addRow(QStringLiteral("Od &lewej:"), leftEdit);
    geometry->addRow(QStringLiteral("Od &góry:"), topEdit);
    geometry->addRow(QStringLiteral("&Szerokość:"), widthEdit);
    geometry->addRow(QStringLiteral("&Wysokość:"), heightEdit);
    layout->addWidget(objectGroup);
    // editingFinished also fires when the focus merely leaves the field, so an unchanged name, or
    // more than one selected object, adds no undo step.
    connect(nameEdit, &QLineEdit::editingFinished, this, [this] {
        const QString name = nameEdit->text().trimmed();
        const auto selected = m_document.selectedObjects();
        if (m_loading || selected.size() != 1 || name == selected.front()->Name)
            return;
        // The old name is kept because the edit finds the object by that name in the template it
        // is given, on the document's current page.
        const QString old = selected.front()->Name;
        try {
            m_document.change(QStringLiteral("Zmiana nazwy"),
                [&](ReportTemplate &t) {
                    if (ReportObject *o = findObject(t.Pages[static_cast<std::size_t>(m_document.pageIndex())], old))
                        o->Name = name;
                },
                {name});
        } catch (const Exception &e) {
            report(e.message());
        }
    });
    // One handler serves all four boxes through a pointer to a double member. Left and top share
    // one undo text, width and height another.
    const auto geometryEdit = [this](QDoubleSpinBox *box, const QString &text, double ReportObject::*member) {
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, box, text, member] {
            const double value = box->value();
            apply<ReportObject>(text, [member, value](ReportObject &o) { o.*member = value; });
        });
    };
    geometryEdit(leftEdit, QStringLiteral("Przesunięcie"), &ReportObject::Left);
    geometryEdit(topEdit, QStringLiteral("Przesunięcie"), &ReportObject::Top);
    geometryEdit(widthEdit, QStringLiteral("Zmiana rozmiaru"), &ReportObject::Width);
    geometryEdit(heightEdit, QStringLiteral("Zmiana rozmiaru"), &ReportObject::Height);

    // Text.
    textGroup = new QGroupBox(QStringLiteral("Tekst"), this);
    auto *text = new QFormLayout(textGroup);
    textEdit = new TextEditor(textGroup);
    // Tab leaves the field instead of inserting a tab character; leaving then commits the text.
    textEdit->setTabChangesFocus(true);
    textEdit->setFixedHeight(72);
    textEdit->setToolTip(QStringLiteral("Tekst obiektu; pola danych w nawiasach kwadratowych, np. [%1.\"Numer\"]. "
                                        "Zmiana jest przyjmowana po wyjściu z pola lub Ctrl+Enter.")
                             .arg(m_dataSetName));
    text->addRow(textEdit);
    auto *aliasRow = new QHBoxLayout;
    aliasBox = new QComboBox(textGroup);
    aliasBox->addItems(m_aliases);
    insertAliasButton = new QPushButton(QStringLiteral("Wstaw &pole"), textGroup);
    // With no aliases the list is empty and there is nothing to insert.
    insertAliasButton->setEnabled(!m_aliases.isEmpty());
    aliasRow->addWidget(aliasBox, 1);
    aliasRow->addWidget(insertAliasButton);
    // The whole width of the panel: fields sharing their beginning ("ZleceniodawcaNazwa",
    // "ZleceniodawcaAdres") must be told apart before one is inserted.
    text->addRow(new QLabel(QStringLiteral("Wstaw pole danych do tekstu:"), textGroup));
    text->addRow(aliasRow);
    htmlBox = new QCheckBox(QStringLiteral("Znaczniki <B>, <I>, <U> w tekście"), textGroup);
    text->addRow(htmlBox);
    horzAlignBox = new QComboBox(textGroup);
    horzAlignBox->addItems({QStringLiteral("do lewej"), QStringLiteral("do prawej"), QStringLiteral("do środka"),
        QStringLiteral("obustronnie")});
    vertAlignBox = new QComboBox(textGroup);
    vertAlignBox->addItems({QStringLiteral("do góry"), QStringLiteral("do środka"), QStringLiteral("do dołu")});
    stretchBox = new QComboBox(textGroup);
    stretchBox->addItems({QStringLiteral("stała wysokość"), QStringLiteral("do wysokości tekstu")});
    text->addRow(QStringLiteral("Wyrównanie poziome:"), horzAlignBox);
    text->addRow(QStringLiteral("Wyrównanie pionowe:"), vertAlignBox);
    text->addRow(QStringLiteral("Rozciąganie:"), stretchBox);
    auto *fillRow = new QHBoxLayout;
    fillBox = new QCheckBox(QStringLiteral("wypełnione"), textGroup);
    fillColorButton = new QPushButton(textGroup);
    fillRow->addWidget(fillBox);
    fillRow->addWidget(fillColorButton, 1);
    text->addRow(QStringLiteral("Tło:"), fillRow);
    layout->addWidget(textGroup);
    connect(textEdit, &TextEditor::committed, this,
        [this] { applyChanged(QStringLiteral("Zmiana tekstu"), &TextObject::Text, textEdit->toPlainText()); });
    connect(insertAliasButton, &QPushButton::clicked, this, &ObjectPanel::insertAlias);
    connect(htmlBox, &QCheckBox::toggled, this, [this](bool on) {
        apply<TextObject>(QStringLiteral("Znaczniki HTML"), [on](TextObject &t) { t.AllowHTMLTags = on; });
    });
    // The index is cast straight to HAlign, and refresh sets the index from the enum's integer
    // value, so the items must stay in the enum's order.
    connect(horzAlignBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        apply<TextObject>(
            QStringLiteral("Wyrównanie tekstu"), [index](TextObject &t) { t.HorzAlign = static_cast<HAlign>(index); });
    });
    connect(vertAlignBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        apply<TextObject>(
            QStringLiteral("Wyrównanie tekstu"), [index](TextObject &t) { t.VertAlign = static_cast<VAlign>(index); });
    });
    // Index 1 means ActualHeight and anything else DontStretch; refresh maps the mode back the
    // same way.
    connect(stretchBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        apply<TextObject>(QStringLiteral("Rozciąganie"),
            [index](TextObject &t) { t.Stretch = index == 1 ? StretchMode::ActualHeight : StretchMode::DontStretch; });
    });
    connect(fillBox, &QCheckBox::toggled, this, [this](bool on) {
        // Turning fill off stores an invalid colour. Turning it on keeps an object's valid colour,
        // or gives white to one that has none. refresh shows fill as on only for a valid colour
        // with alpha above 0.
        apply<TextObject>(QStringLiteral("Tło"), [on](TextObject &t) {
            if (!on)
                t.FillColor = QColor();
            else if (!t.FillColor.isValid())
                t.FillColor = QColor(255, 255, 255);
        });
    });
    connect(fillColorButton, &QPushButton::clicked, this, [this] {
        // The dialog starts from the first selected object's fill; objects that are not texts give
        // an invalid colour and are skipped by the setter.
        chooseColor(
            QStringLiteral("Kolor tła"),
            [](const ReportObject &o) {
                const auto *t = dynamic_cast<const TextObject *>(&o);
                return t ? t->FillColor : QColor();
            },
            [](ReportObject &o, const QColor &c) {
                if (auto *t = dynamic_cast<TextObject *>(&o))
                    t->FillColor = c;
            });
    });

    // Font (texts and the line under a bar code).
    fontGroup = new QGroupBox(QStringLiteral("Czcionka"), this);
    auto *font = new QFormLayout(fontGroup);
    fontNameBox = new QComboBox(fontGroup);
    fontNameBox->setEditable(true);
    fontNameBox->addItems({QStringLiteral("Arial"), QStringLiteral("Courier New"), QStringLiteral("Times New Roman")});
    fontNameBox->setInsertPolicy(QComboBox::NoInsert);
    fontSizeEdit = new DecimalSpinBox(fontGroup);
    // Limits are half a point up to the template's maximum font size, in steps of 0.75 pt.
    fontSizeEdit->setRange(0.5, templatelimits::kMaxFontSize);
    fontSizeEdit->setDecimals(2);
    fontSizeEdit->setSingleStep(0.75);
    fontSizeEdit->setSuffix(QStringLiteral(" pt"));
    fontSizeEdit->setKeyboardTracking(false);
    fontSizeEdit->setLocale(QLocale(QLocale::Polish));
    auto *styleRow = new QHBoxLayout;
    // Adds checkable buttons to the style row in call order, so the row reads B, I, U and then the
    // colour button, which takes the spare width.
    const auto styleButton = [this, styleRow](const QString &label, const QString &tip) {
        auto *b = new QToolButton(fontGroup);
        b->setText(label);
        b->setToolTip(tip);
        b->setCheckable(true);
        styleRow->addWidget(b);
        return b;
    };
    boldButton = styleButton(QStringLiteral("B"), QStringLiteral("Pogrubienie"));
    italicButton = styleButton(QStringLiteral("I"), QStringLiteral("Kursywa"));
    underlineButton = styleButton(QStringLiteral("U"), QStringLiteral("Podkreślenie"));
    // Each button's letter is drawn in the style it toggles.
    QFont f = boldButton->font();
    f.setBold(true);
    boldButton->setFont(f);
    f = italicButton->font();
    f.setItalic(true);
    italicButton->setFont(f);
    f = underlineButton->font();
    f.setUnderline(true);
    underlineButton->setFont(f);
    fontColorButton = new QPushButton(fontGroup);
    styleRow->addWidget(fontColorButton, 1);
    font->addRow(QStringLiteral("Krój:"), fontNameBox);
    font->addRow(QStringLiteral("Rozmiar:"), fontSizeEdit);
    font->addRow(QStringLiteral("Styl i kolor:"), styleRow);
    layout->addWidget(fontGroup);
    // A family is taken when picked from the list or when the typed name is left,
    // not at every letter typed.
    const auto takeFamily = [this] {
        // An empty name, a first selected object without a font, or the family it already has
        // changes nothing, so leaving the field unaltered adds no undo step.
        const QString name = fontNameBox->currentText().trimmed();
        const auto selected = m_document.selectedObjects();
        const ReportFont *current = selected.empty() ? nullptr : fontOf(*selected.front());
        if (name.isEmpty() || !current || current->Name == name)
            return;
        apply<ReportObject>(QStringLiteral("Czcionka"), [name](ReportObject &o) {
            if (ReportFont *rf = fontOf(o))
                rf->Name = name;
        });
    };
    // activated fires only when the user picks an item, not when refresh sets the current text;
    // editingFinished of the line edit covers a typed name.
    connect(fontNameBox, &QComboBox::activated, this, takeFamily);
    connect(fontNameBox->lineEdit(), &QLineEdit::editingFinished, this, takeFamily);
    connect(fontSizeEdit, &QDoubleSpinBox::valueChanged, this, [this](double size) {
        apply<ReportObject>(QStringLiteral("Rozmiar czcionki"), [size](ReportObject &o) {
            if (ReportFont *rf = fontOf(o))
                rf->Size = size;
        });
    });
    // One handler serves the three style buttons through a pointer to a bool member of ReportFont.
    const auto styleToggle = [this](QToolButton *button, const QString &undoText, bool ReportFont::*member) {
        connect(button, &QToolButton::toggled, this, [this, undoText, member](bool on) {
            apply<ReportObject>(undoText, [member, on](ReportObject &o) {
                if (ReportFont *rf = fontOf(o))
                    rf->*member = on;
            });
        });
    };
    styleToggle(boldButton, QStringLiteral("Pogrubienie"), &ReportFont::Bold);
    styleToggle(italicButton, QStringLiteral("Kursywa"), &ReportFont::Italic);
    styleToggle(underlineButton, QStringLiteral("Podkreślenie"), &ReportFont::Underline);
    connect(fontColorButton, &QPushButton::clicked, this, [this] {
        chooseColor(
            QStringLiteral("Kolor czcionki"),
            [](const ReportObject &o) {
                const ReportFont *rf = fontOf(o);
                return rf ? rf->Color : QColor();
            },
            [](ReportObject &o, const QColor &c) {
                if (ReportFont *rf = fontOf(o))
                    rf->Color = c;
            });
    });

    // Bar code.
    barCodeGroup = new QGroupBox(QStringLiteral("Kod kreskowy (Code 39)"), this);
    auto *bar = new QFormLayout(barCodeGroup);
    expressionEdit = new QLineEdit(barCodeGroup);
    expressionEdit->setToolTip(QStringLiteral("Wartość kodu, np. <%1.\"Numer\">").arg(m_dataSetName));
    barAliasBox = new QComboBox(barCodeGroup);
    barAliasBox->addItem(QStringLiteral("(wybierz pole…)"));
    barAliasBox->addItems(m_aliases);
    ratioEdit = new DecimalSpinBox(barCodeGroup);
    ratioEdit->setRange(1, 10);
    ratioEdit->setSingleStep(0.5);
    ratioEdit->setDecimals(2);
    ratioEdit->setKeyboardTracking(false);
    ratioEdit->setLocale(QLocale(QLocale::Polish));
    showTextBox = new QCheckBox(QStringLiteral("tekst pod paskami"), barCodeGroup);
    bar->addRow(QStringLiteral("Wyrażenie:"), expressionEdit);
    bar->addRow(QStringLiteral("Kod z pola danych:"), barAliasBox);
    bar->addRow(QStringLiteral("Szeroki / wąski pasek:"), ratioEdit);
    bar->addRow(showTextBox);
    layout->addWidget(barCodeGroup);
    connect(expressionEdit, &QLineEdit::editingFinished, this,
        [this] { applyChanged(QStringLiteral("Wyrażenie kodu"), &BarCodeObject::Expression, expressionEdit->text()); });
    connect(barAliasBox, &QComboBox::activated, this, [this](int index) {
        // Index 0 is the prompt item and is never applied.
        if (index <= 0)
            return;
        // Builds the expression in angle brackets, as in the tooltip, unlike the square brackets
        // that insertAlias puts into texts.
        const QString value = QStringLiteral("<%1.\"%2\">").arg(m_dataSetName, barAliasBox->itemText(index));
        // The box goes back to the prompt, so the same field can be picked again; only activated
        // is connected, so this reset applies nothing.
        barAliasBox->setCurrentIndex(0);
        apply<BarCodeObject>(QStringLiteral("Wyrażenie kodu"), [value](BarCodeObject &b) { b.Expression = value; });
    });
    connect(ratioEdit, &QDoubleSpinBox::valueChanged, this, [this](double ratio) {
        apply<BarCodeObject>(QStringLiteral("Stosunek pasków"), [ratio](BarCodeObject &b) { b.WideBarRatio = ratio; });
    });
    connect(showTextBox, &QCheckBox::toggled, this, [this](bool on) {
        apply<BarCodeObject>(QStringLiteral("Tekst pod kodem"), [on](BarCodeObject &b) { b.ShowText = on; });
    });

    // Picture.
    pictureGroup = new QGroupBox(QStringLiteral("Obraz"), this);
    auto *picture = new QVBoxLayout(pictureGroup);
    loadPictureButton = new QPushButton(QStringLiteral("&Wczytaj obraz z pliku…"), pictureGroup);
    keepAspectBox = new QCheckBox(QStringLiteral("zachowaj proporcje"), pictureGroup);
    picture->addWidget(loadPictureButton);
    picture->addWidget(keepAspectBox);
    layout->addWidget(pictureGroup);
    connect(loadPictureButton, &QPushButton::clicked, this, &ObjectPanel::loadPicture);
    connect(keepAspectBox, &QCheckBox::toggled, this, [this](bool on) {
        apply<PictureObject>(QStringLiteral("Proporcje obrazu"), [on](PictureObject &p) { p.KeepAspectRatio = on; });
    });

    // Frame.
    frameGroup = new QGroupBox(QStringLiteral("Ramka"), this);
    auto *frame = new QFormLayout(frameGroup);
    auto *lines = new QGridLayout;
    frameLeft = new QCheckBox(QStringLiteral("lewa"), frameGroup);
    frameTop = new QCheckBox(QStringLiteral("górna"), frameGroup);
    frameRight = new QCheckBox(QStringLiteral("prawa"), frameGroup);
    frameBottom = new QCheckBox(QStringLiteral("dolna"), frameGroup);
    lines->addWidget(frameLeft, 0, 0);
    lines->addWidget(frameTop, 0, 1);
    lines->addWidget(frameRight, 1, 0);
    lines->addWidget(frameBottom, 1, 1);
    frameStyleBox = new QComboBox(frameGroup);
    frameStyleBox->addItems({QStringLiteral("ciągła"), QStringLiteral("kreskowana"), QStringLiteral("kropkowana"),
        QStringLiteral("kreska-kropka"), QStringLiteral("kreska-kropka-kropka"), QStringLiteral("podwójna")});
    frameWidthEdit = new DecimalSpinBox(frameGroup);
    frameWidthEdit->setRange(0, 100);
    frameWidthEdit->setSingleStep(0.25);
    frameWidthEdit->setSuffix(QStringLiteral(" pt"));
    frameWidthEdit->setKeyboardTracking(false);
    frameWidthEdit->setLocale(QLocale(QLocale::Polish));
    frameColorButton = new QPushButton(frameGroup);
    frame->addRow(QStringLiteral("Linie:"), lines);
    frame->addRow(QStringLiteral("Styl:"), frameStyleBox);
    frame->addRow(QStringLiteral("Grubość:"), frameWidthEdit);
    frame->addRow(QStringLiteral("Kolor:"), frameColorButton);
    layout->addWidget(frameGroup);
    const auto lineToggle = [this](QCheckBox *box, FrameLine line) {
        connect(box, &QCheckBox::toggled, this, [this, line](bool on) {
            // Only this line's bit changes in each object's own Lines. For example, with Left and
            // Top set, unchecking Top leaves Left; the other lines of every selected object stay
            // as they were.
            apply<ReportObject>(QStringLiteral("Ramka"), [line, on](ReportObject &o) {
                if (on)
                    o.Frame.Lines |= static_cast<int>(line);
                else
                    o.Frame.Lines &= ~static_cast<int>(line);
            });
        });
    };
    lineToggle(frameLeft, FrameLine::Left);
    lineToggle(frameTop, FrameLine::Top);
    lineToggle(frameRight, FrameLine::Right);
    lineToggle(frameBottom, FrameLine::Bottom);
    // The index is cast straight to FrameStyle, and refresh sets it back from the enum, so the
    // items follow the enum's order.
    connect(frameStyleBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        apply<ReportObject>(
            QStringLiteral("Ramka"), [index](ReportObject &o) { o.Frame.Style = static_cast<FrameStyle>(index); });
    });
    connect(frameWidthEdit, &QDoubleSpinBox::valueChanged, this, [this](double width) {
        apply<ReportObject>(QStringLiteral("Ramka"), [width](ReportObject &o) { o.Frame.Width = width; });
    });
    connect(frameColorButton, &QPushButton::clicked, this, [this] {
        chooseColor(
            QStringLiteral("Kolor ramki"), [](const ReportObject &o) { return o.Frame.Color; },
            [](ReportObject &o, const QColor &c) { o.Frame.Color = c; });
    });

    // Band.
    bandGroup = new QGroupBox(QStringLiteral("Pasmo danych"), this);
    auto *band = new QFormLayout(bandGroup);
    bandNameLabel = new QLabel(bandGroup);
    bandHeightEdit = millimetres(bandGroup, 0);
    band->addRow(QStringLiteral("Nazwa:"), bandNameLabel);
    band->addRow(QStringLiteral("Wysokość:"), bandHeightEdit);
    layout->addWidget(bandGroup);
    connect(bandHeightEdit, &QDoubleSpinBox::valueChanged, this, [this](double height) {
        // A band is not an object, so the edit goes to the template: every band on the current
        // page that has the selected band's name gets the new height.
        const QString name = m_document.selectedBand();
        applyTemplate(QStringLiteral("Wysokość pasma"), [&](ReportTemplate &t) {
            for (MasterDataBand &b : t.Pages[static_cast<std::size_t>(m_document.pageIndex())].Bands)
                if (b.Name == name)
                    b.Height = height;
        });
    });

    // Pushes the groups to the top of the panel when they need less than its height.
    layout->addStretch(1);
    // Long entries (aliases, frame styles) must not widen the panel beyond its column.
    for (QComboBox *box : findChildren<QComboBox *>()) {
        // The box's width follows eight characters, not its longest entry.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(8);
    }
    // Enter in a field takes its value; it must not press a button of the window.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        // Without this, the first push button could take Enter pressed in a field.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

template<class T> void ObjectPanel::apply(const QString &text, std::function<void(T &)> edit)
{
    // refresh sets m_loading while it fills the editors, so nothing is written back then; with no
    // selection there is nothing to edit.
    if (m_loading || m_document.selection().isEmpty())
        return;
    try {
        // Each selected object that is not a T is skipped. For example, toggling bold with a text
        // and a picture selected changes only the text, as one undo step.
        m_document.changeSelected(text, [&edit](ReportObject &o) {
            if (auto *typed = dynamic_cast<T *>(&o))
                edit(*typed);
        });
    } catch (const Exception &e) {
        report(e.message());
    }
}

template<class T> void ObjectPanel::applyChanged(const QString &text, QString T::*field, const QString &value)
{
    const auto selected = m_document.selectedObjects();
    // Compares with the first selected object alone; when that object is not a T, nothing is
    // applied.
    const auto *first = selected.empty() ? nullptr : dynamic_cast<const T *>(selected.front());
    if (!first || first->*field == value)
        return;
    apply<T>(text, [field, value](T &o) { o.*field = value; });
}

// For edits of the whole template that need no selected object, such as a band's height.
void ObjectPanel::applyTemplate(const QString &text, const std::function<void(ReportTemplate &)> &edit)
{
    if (m_loading)
        return;
    try {
        m_document.change(text, edit);
    } catch (const Exception &e) {
        report(e.message());
    }
}

void ObjectPanel::report(const QString &message)
{
    MessageBox(message, caption(), MB_OK | MB_ICONERROR);
    // After the message, the editors show the stored values again instead of the refused one.
    refresh();
}

void ObjectPanel::chooseColor(const QString &title, const std::function<QColor(const ReportObject &)> &current,
    const std::function<void(ReportObject &, const QColor &)> &set)
{
    const auto selected = m_document.selectedObjects();
    // Does nothing with no selection or when no colour dialog was supplied.
    if (selected.empty() || !m_dialogs.chooseColor)
        return;
    const QColor color = m_dialogs.chooseColor(this, current(*selected.front()), title);
    // An invalid colour from the dialog leaves every object as it was.
    if (!color.isValid())
        return;
    // The title also serves as the undo text.
    apply<ReportObject>(title, [&set, color](ReportObject &o) { set(o, color); });
}

void ObjectPanel::insertAlias()
{
    // The index is negative only when the list has no items.
    if (aliasBox->currentIndex() < 0)
        return;
    const QString field = QStringLiteral("[%1.\"%2\"]").arg(m_dataSetName, aliasBox->currentText());
    // Inserted at the editor's cursor; the editor's whole text is then applied at once, so typing
    // not yet committed goes into this same undo step.
    textEdit->insertPlainText(field);
    const QString value = textEdit->toPlainText();
    apply<TextObject>(QStringLiteral("Wstawienie pola"), [value](TextObject &t) { t.Text = value; });
}

void ObjectPanel::editText()
{
    // refresh's visibility decides: a text object's text first, otherwise a bar code's expression,
    // otherwise nothing.
    if (textGroup->isVisible()) {
        textEdit->setFocus(Qt::OtherFocusReason);
        textEdit->selectAll();
    } else if (barCodeGroup->isVisible()) {
        expressionEdit->setFocus(Qt::OtherFocusReason);
        expressionEdit->selectAll();
    }
}

void ObjectPanel::loadPicture()
{
    const auto selected = m_document.selectedObjects();
    // The first selected object must be a picture and a file dialog must have been supplied.
    if (selected.empty() || !dynamic_cast<const PictureObject *>(selected.front()) || !m_dialogs.openPicture)
        return;
    const QString file = m_dialogs.openPicture(this, m_pictureFolder);
    // An empty path means no file was chosen.
    if (file.isEmpty())
        return;
    const TemplatePicture picture = readPictureForTemplate(file);
    // A picture that cannot be read leaves every object unchanged; the message names the file and
    // the reader's error.
    if (picture.image.isNull()) {
        report(QStringLiteral("Nie można wczytać obrazu z pliku „%1”: %2. Obraz pozostaje bez zmian.")
                   .arg(file, picture.error));
        return;
    }
    // The image goes into every selected picture as one undo step.
    apply<PictureObject>(
        QStringLiteral("Wczytanie obrazu"), [&picture](PictureObject &p) { p.Picture = picture.image; });
}

void ObjectPanel::refresh()
{
    // Both guards together keep filling from writing back. The blockers lift when the vector is
    // destroyed at the end of the method, after m_loading is cleared.
    m_loading = true;
    // The focused field is noted before any group is hidden, so its loss can be detected below.
    QWidget *const inUse = QApplication::focusWidget();
    const bool inUseHere = inUse && isAncestorOf(inUse);
    const QList<QWidget *> editors = findChildren<QWidget *>();
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QWidget *w : editors)
        blockers.push_back(std::make_unique<QSignalBlocker>(w));

    const auto selected = m_document.selectedObjects();
    const ReportObject *o = selected.empty() ? nullptr : selected.front();
    const auto *text = dynamic_cast<const TextObject *>(o);
    const auto *barCode = dynamic_cast<const BarCodeObject *>(o);
    const auto *picture = dynamic_cast<const PictureObject *>(o);
    // A band is looked up only when no object is selected, so a selected object takes priority.
    const MasterDataBand *band = o ? nullptr : m_document.band(m_document.selectedBand());

    if (o)
        kindLabel->setText(selected.size() == 1
                ? QStringLiteral("%1: %2").arg(objectKindName(*o), o->Name)
                : QStringLiteral("Zaznaczone obiekty: %1 (pokazany: %2)").arg(selected.size()).arg(o->Name));
    else if (band)
        kindLabel->setText(QStringLiteral("Pasmo: %1").arg(band->Name));
    else
        kindLabel->setText(QStringLiteral("Nic nie zaznaczono.\nKliknij obiekt na stronie lub wstaw nowy."));
    kindLabel->setWordWrap(true);

    objectGroup->setVisible(o != nullptr);
    frameGroup->setVisible(o != nullptr);
    textGroup->setVisible(text != nullptr);
    fontGroup->setVisible(text != nullptr || barCode != nullptr);
    barCodeGroup->setVisible(barCode != nullptr);
    pictureGroup->setVisible(picture != nullptr);
    bandGroup->setVisible(band != nullptr);
    // Qt hands the focus of a hidden field to the next one along, which may be a tool
    // bar's text (the zoom) that takes Ctrl+Z, Delete and the arrows for itself.
    if (inUseHere && !inUse->isVisibleTo(this))
        emit fieldInUseHidden();

    if (o) {
        nameEdit->setText(o->Name);
        // Renaming is allowed only with one object selected; the name handler checks the same.
        nameEdit->setEnabled(selected.size() == 1);
        leftEdit->setValue(o->Left);
        topEdit->setValue(o->Top);
        widthEdit->setValue(o->Width);
        heightEdit->setValue(o->Height);
        frameLeft->setChecked(o->Frame.has(FrameLine::Left));
        frameTop->setChecked(o->Frame.has(FrameLine::Top));
        frameRight->setChecked(o->Frame.has(FrameLine::Right));
        frameBottom->setChecked(o->Frame.has(FrameLine::Bottom));
        frameStyleBox->setCurrentIndex(static_cast<int>(o->Frame.Style));
        frameWidthEdit->setValue(o->Frame.Width);
        showColor(frameColorButton, o->Frame.Color);
    }
    // Font editors are filled only for an object that has a font; otherwise the font group is
    // hidden.
    if (const ReportFont *rf = o ? fontOf(*o) : nullptr) {
        fontNameBox->setCurrentText(rf->Name);
        fontSizeEdit->setValue(rf->Size);
        boldButton->setChecked(rf->Bold);
        italicButton->setChecked(rf->Italic);
        underlineButton->setChecked(rf->Underline);
        showColor(fontColorButton, rf->Color);
    }
    if (text) {
        // The text is set only when it differs, so the editor keeps its cursor and undo history
        // when refresh follows a change to another property.
        if (textEdit->toPlainText() != text->Text) {
            textEdit->setPlainText(text->Text);
            // A field inserted before the text is clicked into goes after it, not
            // before its first word.
            textEdit->moveCursor(QTextCursor::End);
        }
        htmlBox->setChecked(text->AllowHTMLTags);
        horzAlignBox->setCurrentIndex(static_cast<int>(text->HorzAlign));
        vertAlignBox->setCurrentIndex(static_cast<int>(text->VertAlign));
        stretchBox->setCurrentIndex(text->Stretch == StretchMode::ActualHeight ? 1 : 0);
        fillBox->setChecked(text->FillColor.isValid() && text->FillColor.alpha() > 0);
        showColor(fillColorButton, text->FillColor);
        // The fill colour can be chosen only while fill is on.
        fillColorButton->setEnabled(fillBox->isChecked());
    }
    if (barCode) {
        expressionEdit->setText(barCode->Expression);
        ratioEdit->setValue(barCode->WideBarRatio);
        showTextBox->setChecked(barCode->ShowText);
    }
    if (picture)
        keepAspectBox->setChecked(picture->KeepAspectRatio);
    if (band) {
        bandNameLabel->setText(band->Name);
        bandHeightEdit->setValue(band->Height);
    }
    // From here on, editor signals apply changes again.
    m_loading = false;
}
