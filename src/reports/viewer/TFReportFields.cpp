/*
 * Fills a small dialog from one dataset row and writes the user's changes back to that same row.
 * The constructor builds the controls, connects their signals and only then runs FormCreate, which
 * loads the row, so the change signals raised by loading have to be ignored through m_loading. OK
 * runs ButtonOKClick, which edits and posts the row; Cancel leaves it untouched. Loading and
 * saving mirror each other: a stored override that is empty shows the field's own value, and a
 * value equal to the field's own is stored as empty.
 */
#include "TFReportFields.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "foundation/FormatLists.h"
#include "toolkit/FormHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Reports {

namespace {

// By the first letter of the row's type: its name, the format list and which boxes it allows.
struct TypeRule
{
    char letter;
    const char *name;
    const char *formats; // the FormatLists kind; empty: no list
    bool format;
    bool caseSensitive;
};

const TypeRule TypeRules[] = {
    {'A', "AlphaNumeric", "", false, true}, {'B', "Boolean", "", false, false},
    {'D', "Date", "Date", true, false},     {'E', "Money", "Number", true, false},
    {'F', "Float", "Number", true, false},  {'G', "Graphic", "", false, false},
    {'M', "Memo", "", false, false},        {'N', "Number", "Number", true, false},
    {'T', "Time", "Time", true, false},
};

// Only the first character counts, and it is compared exactly: "A20" gives the AlphaNumeric rule,
// while "a20" falls through to the blank rule.
TypeRule ruleOf(const QString &type)
{
    // The isEmpty() test must come before at(0), which may not be called on an empty string.
    for (const TypeRule &rule : TypeRules)
        if (!type.isEmpty() && type.at(0) == QLatin1Char(rule.letter))
            return rule;
    // An unknown or empty type gets no name and no format list, and both flags are false, so
    // FormCreate passes false for the format box and the case box.
    return {' ', "", "", false, false};
}

QLabel *heading(const char *text, QWidget *parent)
{
    auto *label = new QLabel(QLatin1String(text), parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

} // namespace

TFReportFields::TFReportFields(Engine::DataSet &fieldRow, QWidget *parent) : QDialog(parent), m_row(fieldRow)
{
    setObjectName(QStringLiteral("FReportFields"));
    setWindowTitle(QStringLiteral("Extra Field Options"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setFixedSize(181, 213);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    RxLabel1 = new QLabel(this);
    RxLabel1->setObjectName(QStringLiteral("RxLabel1"));
    RxLabel1->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    RxLabel8 = new QLabel(this);
    RxLabel8->setObjectName(QStringLiteral("RxLabel8"));
    RxLabel8->setStyleSheet(QStringLiteral("color: blue;"));
    layout->addWidget(RxLabel1);
    layout->addWidget(RxLabel8);
    layout->addWidget(heading("General", this));
    auto *form = new QFormLayout;
    fldTitle = new QLineEdit(this);
    fldTitle->setObjectName(QStringLiteral("fldTitle"));
    form->addRow(QStringLiteral("Title:"), fldTitle);
    auto *widthRow = new QHBoxLayout;
    fldWidth = new QSpinBox(this);
    fldWidth->setObjectName(QStringLiteral("fldWidth"));
    fldWidth->setRange(0, 9999);
    widthRow->addWidget(fldWidth);
    widthRow->addWidget(new QLabel(QStringLiteral("characters"), this));
    form->addRow(QStringLiteral("Width:"), widthRow);
    FldFormat = new QComboBox(this);
    FldFormat->setObjectName(QStringLiteral("FldFormat"));
    // The box is editable so that a format missing from the list can be typed, and so that
    // FormCreate can show "Default", or a stored format, through setEditText without a matching
    // item.
    FldFormat->setEditable(true);
    FldFormat->setMaxVisibleItems(14);
    form->addRow(QStringLiteral("Format:"), FldFormat);
    layout->addLayout(form);
    layout->addWidget(heading("Selection Criteria", this));
    fldCaseSens = new QCheckBox(QStringLiteral("Case Sensitive?"), this);
    fldCaseSens->setObjectName(QStringLiteral("fldCaseSens"));
    layout->addWidget(fldCaseSens);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        ButtonOKClick();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // textEdited fires for typing only, but the signals of the other three controls also fire when
    // code sets a value. Those are the ones markEdited has to ignore while FormCreate is loading.
    connect(fldTitle, &QLineEdit::textEdited, this, [this] { markEdited(); });
    connect(fldWidth, &QSpinBox::valueChanged, this, [this] { markEdited(); });
    connect(FldFormat, &QComboBox::currentTextChanged, this, [this] { markEdited(); });
    connect(fldCaseSens, &QCheckBox::toggled, this, [this] { markEdited(); });
    // The fixed size set above makes rect() final before the dialog is shown: 181 by 213 has its
    // centre at (90, 106), which is taken off the screen's centre to get the top left corner.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    TovrinCommon::Guarded(QStringLiteral("ReportFieldForm.FormCreate"), [this] { FormCreate(); });
}

void TFReportFields::markEdited()
{
    if (!m_loading)
        m_edited = true;
}

void TFReportFields::FormCreate()
{
    // Must be set before the first control is touched, otherwise filling the format list or
    // setting the width would already count as a user's edit.
    m_loading = true;
    m_edited = false;
    const auto field = [this](const char *name) { return m_row.fieldByName(QLatin1String(name)); };
    const QString name = field("Name")->asString();
    RxLabel1->setText(name);
    const TypeRule rule = ruleOf(field("FldType")->asString());
    RxLabel8->setText(QLatin1String(rule.name));
    FldFormat->clear();
    if (*rule.formats)
        FldFormat->addItems(FormatLists::formats(QLatin1String(rule.formats)));
    Toolkit::setChildrenEnabled(FldFormat, rule.format, true);
    Toolkit::setChildrenEnabled(fldCaseSens, rule.caseSensitive, true);
    const QString title = field("defTitle")->asString();
    // An empty defTitle means the title was never overridden, so the field's name stands in for
    // it.
    fldTitle->setText(title.isEmpty() ? name : title);
    const int width = field("defWidth")->asInteger();
    // A stored width below 1 counts as not set: defWidth 0 with FldWidth 20 shows 20, while
    // defWidth 35 shows 35.
    fldWidth->setValue(width >= 1 ? width : field("FldWidth")->asInteger());
    const QString format = field("defFormat")->asString();
    // "Default" is the text for an empty format. ButtonOKClick compares with the same word, so the
    // two must stay alike.
    FldFormat->setEditText(format.isEmpty() ? QStringLiteral("Default") : format);
    fldCaseSens->setChecked(field("defCaseSens")->asBoolean());
    m_loading = false;
}

bool TFReportFields::ButtonOKClick()
{
    return TovrinCommon::Guarded(QStringLiteral("ReportFieldForm.ButtonOKClick"), [this] {
        const auto field = [this](const char *name) { return m_row.fieldByName(QLatin1String(name)); };
        try {
            m_row.edit();
            const QString title = fldTitle->text();
            // Clearing instead of storing a copy lets the title go on following Name if that
            // changes later.
            if (title == field("Name")->asString())
                field("defTitle")->clear();
            else
                field("defTitle")->setAsString(title);
            const QString format = FldFormat->currentText();
            if (format == QLatin1String("Default"))
                field("defFormat")->clear();
            else
                field("defFormat")->setAsString(format);
            // With FldWidth 20, a box showing 20 clears defWidth and a box showing 35 stores 35.
            if (fldWidth->value() == field("FldWidth")->asInteger())
                field("defWidth")->clear();
            else
                field("defWidth")->setAsInteger(fldWidth->value());
            field("defCaseSens")->setAsBoolean(fldCaseSens->isChecked());
            m_row.post();
        } catch (...) {
            // The row must not stay in edit mode after a failure. The rethrow hands the error on
            // to Guarded, around this block, for reporting.
            m_row.cancel();
            throw;
        }
    });
}

} // namespace Reports
