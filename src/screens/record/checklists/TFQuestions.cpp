/*
 * Shows one panel per checklist question, takes the answers and writes them to the Questions table
 * when the window closes. ShowChecklist builds the window, LoadQuestions opens the query and adds
 * a panel for each row by cloning a hidden template, and the click and edit handlers mark a panel
 * Changed. Each way of closing ends in FormCloseQuery, which refuses while a mandatory question is
 * open and otherwise has writeAnswers save the changed panels in one transaction. A panel's number
 * is both its index in m_panels and the suffix of its controls' names, so panels are added in
 * order and stay in place.
 */
#include "TFQuestions.h"

#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables1.h"
#include "engine/DataSet.h"
#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/TransactionScope.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "screens/catalogue/FormCatalogue.h"
#include "screens/main/ModuleLookup.h"
#include "screens/main/ScreenState.h"
#include "screens/main/TFMain.h"
#include "screens/record/processes/SubProcessMenus.h"
#include "screens/record/window/KindFiles.h"
#include "shared/TtvnDBISAMTable.h"
#include "toolkit/FormUtilities.h"
#include "toolkit/FormHelpers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// Used for the label only; the row is given the QDateTime itself. With AP the hours run from 01 to
// 12, so 14:07 shows as 02:07 PM.
const QString WhenFormat = QStringLiteral("dd/MM/yyyy  hh:mm AP");
const QString MandatoryText =
    QStringLiteral("Mandatory questions have not been answered as denoted by a red asterisk (*)");

// An unanswered question has an invalid time and so shows an empty label.
QString whenText(const QDateTime &when)
{
    return when.isValid() ? when.toString(WhenFormat) : QString();
}

// The template's controls: name, class, caption, place in the 60-pixel panel.
struct TemplateControl
{
    // The name finds the control in m_templateControls and, with the panel's number added, names
    // its copies: cbYes in panel 2 is cbYes2.
    const char *name;
    enum { Label, Box, Lookup, Edit } kind;
    const char *caption;
    QRect place;
};
// The first line of a panel, at y 4, holds the question and its boxes; the second, around y 30,
// who answered, when and the notes. The lowest control ends at 52, inside the 60 pixels, and the
// rightmost at 678, inside the window's 700. Labels without a caption here get their text from the
// row.
const TemplateControl TemplateControls[] = {
    {"lblAsterisk", TemplateControl::Label, "*", {4, 4, 10, 16}},
    {"lblQuestion", TemplateControl::Label, "", {16, 4, 420, 18}},
    {"cbYes", TemplateControl::Box, "Yes", {440, 4, 50, 18}},
    {"cbNo", TemplateControl::Box, "No", {494, 4, 50, 18}},
    {"lblCheckedBy", TemplateControl::Label, "Answered By", {16, 32, 80, 18}},
    {"leCheckedBy", TemplateControl::Lookup, "", {98, 30, 170, 22}},
    {"lblWhen", TemplateControl::Label, "When", {276, 32, 36, 18}},
    {"lblAnswerWhen", TemplateControl::Label, "", {314, 32, 140, 18}},
    {"lblNotes", TemplateControl::Label, "Notes", {460, 32, 36, 18}},
    {"edNotes", TemplateControl::Edit, "", {498, 30, 180, 22}},
};

} // namespace

// The people are copied out of contacts here, so the data set is not read again afterwards. When
// it is null or closed, the lookups offer just the blank row.
TFQuestions::TFQuestions(TCustomTables1 &questions, Engine::DataSet *contacts, QWidget *parent)
    : QDialog(parent)
    , m_questions(questions)
{
    setObjectName(QStringLiteral("FQuestions"));
    resize(700, 480);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollBox1"));
    m_scroll->setWidgetResizable(true);
    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The stretch stays last in the column and keeps a few panels together at the top.
    column->addStretch();
    m_scroll->setWidget(m_content);
    layout->addWidget(m_scroll);

    // One list of people for every panel's lookup.
    m_contacts = new QStandardItemModel(this);
    // The blank row lets the user pick nobody: it has no UserRole data, so writeAnswers stores a
    // null CheckedBy for it.
    m_contacts->appendRow(new QStandardItem);
    if (contacts && contacts->isActive()) {
        const QList<QVariantList> rows =
            contacts->columnValues({contacts->fieldByName(QStringLiteral("Code")), contacts->fieldByName(QStringLiteral("FullName"))});
        for (const QVariantList &row : rows) {
            auto *item = new QStandardItem(row.value(1).toString());
            // The Code travels with the name, because findData and currentData work on UserRole
            // and two people may share a name.
            item->setData(row.value(0), Qt::UserRole);
            m_contacts->appendRow(item);
        }
    }
    buildTemplate();
}

TFQuestions::~TFQuestions() = default;

// The template is a hidden child of the window and is never filled in itself; each question gets
// copies of it and of the controls recorded in m_templateControls.
void TFQuestions::buildTemplate()
{
    m_template = new QWidget(this);
    m_template->setObjectName(QStringLiteral("qPanel"));
    m_template->setFixedHeight(PanelHeight);
    m_template->hide();
    for (const TemplateControl &control : TemplateControls) {
        QWidget *widget = nullptr;
        switch (control.kind) {
        case TemplateControl::Label:
            widget = new QLabel(QLatin1String(control.caption), m_template);
            break;
        case TemplateControl::Box:
            widget = new QCheckBox(QLatin1String(control.caption), m_template);
            break;
        case TemplateControl::Lookup:
            widget = new QComboBox(m_template);
            break;
        case TemplateControl::Edit:
            widget = new QLineEdit(m_template);
            break;
        }
        widget->setObjectName(QLatin1String(control.name));
        widget->setGeometry(control.place);
        m_templateControls.insert(QLatin1String(control.name), widget);
    }
    QWidget *asterisk = m_templateControls.value(QStringLiteral("lblAsterisk"));
    QPalette red = asterisk->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    asterisk->setPalette(red);
}

// Copies one template control into a panel under its numbered name. The place is set again after
// the change of parent, and show() is needed because setParent hides a widget.
QWidget *TFQuestions::cloneInto(QWidget *panel, const char *name, int number)
{
    QWidget *original = m_templateControls.value(QLatin1String(name));
    QWidget *copy = Custom::CloneControl(original, this);
    copy->setObjectName(QLatin1String(name) + QString::number(number));
    copy->setParent(panel);
    copy->setGeometry(original->geometry());
    copy->show();
    return copy;
}

// Reads the questions of the form and tab for the record in key. The right to change is looked up
// once here; it decides both whether the panels are enabled and whether closing checks and saves.
void TFQuestions::LoadQuestions(int formCode, int tabCode, qint64 key)
{
    const QScopedValueRollback<bool> loading(m_loading, true);
    // The panels are laid out once, when all are there.
    m_content->setUpdatesEnabled(false);
    // The guard turns painting on again even when the query or a panel throws.
    const auto updates = qScopeGuard([this] { m_content->setUpdatesEnabled(true); });
    m_questions.OpenQuestions(formCode, tabCode, key);
    Engine::DataSet &rows = m_questions.dataSet(QStringLiteral("qryQuestions"));
    m_key = key;
    m_panels.clear();
    m_mayChange = Custom::HasRight(formCode, tabCode, Custom::RightChange);
    int number = 0;
    if (rows.isActive())
        for (rows.first(); !rows.eof(); rows.next())
            QuestionPanelAdd(rows, number++);
    // Shrinks the window to a short list but never enlarges it: 3 questions need 3 * 60 + 35 = 215
    // pixels, so a height of 480 becomes 215, while 8 need 515 and are scrolled.
    const int fitted = number * PanelHeight + 35;
    if (fitted < height())
        resize(width(), fitted);
}

// Builds the panel of the current row. The number must equal the size of m_panels on entry,
// because the handlers connected below look the question up by that index and it is appended at
// the end.
void TFQuestions::QuestionPanelAdd(Engine::DataSet &row, int number)
{
    QWidget *panel = Custom::CloneControl(m_template, this);
    panel->setObjectName(QStringLiteral("qPanel") + QString::number(number));
    panel->setProperty("tag", number);
    panel->setFixedHeight(PanelHeight);
    auto *column = static_cast<QVBoxLayout *>(m_content->layout());
    // Inserted before the trailing stretch, so the panels keep the order of the rows.
    column->insertWidget(column->count() - 1, panel);
    panel->show();

    const auto value = [&row](const char *field) { return row.fieldByName(QLatin1String(field))->value(); };
    TQuestionPanel question;
    question.AnswerCode = value("Code").toLongLong();
    question.QuestionCode = value("QuestionCode").toLongLong();
    question.Mandatory = value("Mandatory").toBool();
    question.AsteriskLabel = static_cast<QLabel *>(cloneInto(panel, "lblAsterisk", number));
    question.AsteriskLabel->setVisible(question.Mandatory);
    static_cast<QLabel *>(cloneInto(panel, "lblQuestion", number))->setText(value("Question").toString());
    question.YesBox = static_cast<QCheckBox *>(cloneInto(panel, "cbYes", number));
    question.NoBox = static_cast<QCheckBox *>(cloneInto(panel, "cbNo", number));
    const QVariant yes = value("Yes");
    // Yes has three states: null leaves both boxes empty, true ticks Yes and false ticks No. The
    // boxes are set from this field alone.
    question.YesBox->setChecked(!yes.isNull() && yes.toBool());
    question.NoBox->setChecked(!yes.isNull() && !yes.toBool());
    QWidget *checkedByLabel = cloneInto(panel, "lblCheckedBy", number);
    question.AnsweredByLookup = static_cast<QComboBox *>(cloneInto(panel, "leCheckedBy", number));
    question.AnsweredByLookup->setModel(m_contacts);
    const QVariant checkedBy = value("CheckedBy");
    // A contact that is gone shows nothing.
    const int found = checkedBy.isNull() ? -1 : question.AnsweredByLookup->findData(checkedBy.toLongLong(), Qt::UserRole);
    question.AnsweredByLookup->setCurrentIndex(found);
    QWidget *whenCaption = cloneInto(panel, "lblWhen", number);
    question.WhenLabel = static_cast<QLabel *>(cloneInto(panel, "lblAnswerWhen", number));
    // The stored time is kept in full, so an edit of the notes alone writes the old time back
    // instead of a new one.
    question.AnswerTime = value("When").toDateTime();
    question.WhenLabel->setText(whenText(question.AnswerTime));
    QWidget *notesLabel = cloneInto(panel, "lblNotes", number);
    question.NotesEdit = static_cast<QLineEdit *>(cloneInto(panel, "edNotes", number));
    question.NotesEdit->setText(value("Notes").toString());
    // Without the right to change, the answers can be read but not altered.
    for (QWidget *answer : {static_cast<QWidget *>(question.YesBox), static_cast<QWidget *>(question.NoBox),
                            static_cast<QWidget *>(question.AnsweredByLookup), static_cast<QWidget *>(question.NotesEdit)})
        answer->setEnabled(m_mayChange);

    // A single box stands alone without its caption. Clearing it leaves neither box ticked, which
    // counts as unanswered and not as No.
    if (value("ShowSingle").toBool()) {
        question.YesBox->setText(QString());
        question.NoBox->hide();
    }
    const bool checkedByShown = value("ShowCheckedBy").toBool(), whenShown = value("ShowCheckedWhen").toBool(),
               notesShown = value("ShowNotes").toBool();
    question.AnsweredByLookup->setVisible(checkedByShown);
    checkedByLabel->setVisible(checkedByShown);
    question.WhenLabel->setVisible(whenShown);
    whenCaption->setVisible(whenShown);
    question.NotesEdit->setVisible(notesShown);
    notesLabel->setVisible(notesShown);

    // These signals come from the user's actions and not from setChecked, setCurrentIndex or
    // setText, so filling a panel does not mark it. The handlers capture the number and not a
    // reference, which would dangle when m_panels grows.
    connect(question.YesBox, &QCheckBox::clicked, this, [this, number] { cbYesClick(number, true); });
    connect(question.NoBox, &QCheckBox::clicked, this, [this, number] { cbYesClick(number, false); });
    connect(question.AnsweredByLookup, &QComboBox::activated, this, [this, number] { QuestionChanged(m_panels[number]); });
    connect(question.NotesEdit, &QLineEdit::textEdited, this, [this, number] { QuestionChanged(m_panels[number]); });
    m_panels << question;
}

// Runs after Qt has toggled the box. Ticking one box clears the other, so at most one is ticked;
// clicking a ticked box again clears it and takes the answer back.
void TFQuestions::cbYesClick(int number, bool yesBox)
{
    TQuestionPanel &question = m_panels[number];
    QCheckBox *box = yesBox ? question.YesBox : question.NoBox;
    QCheckBox *partner = yesBox ? question.NoBox : question.YesBox;
    // setChecked does not emit clicked, so the partner's handler does not run in turn.
    if (box->isChecked())
        partner->setChecked(false);
    question.Changed = true;
    AnswerStamp(question, box->isChecked());
}

// Records who answered and when for a tick, and clears both on screen for an unticked box.
// AnswerTime keeps its old value then, but writeAnswers stores a null When while no box is ticked.
void TFQuestions::AnswerStamp(TQuestionPanel &panel, bool ticked)
{
    if (!ticked) {
        panel.AnsweredByLookup->setCurrentIndex(-1);
        panel.WhenLabel->clear();
        return;
    }
    panel.AnswerTime = Clock::now();
    panel.WhenLabel->setText(whenText(panel.AnswerTime));
    // The signed-in user's contact is preselected and can be changed afterwards. Without a user or
    // contact code the lookup stays as it was; a contact missing from the list gives -1 and
    // empties it.
    const int contact = MainWindowServices::values().UserContactCode;
    if (!AppState::instance().userCode.isEmpty() && contact > 0)
        panel.AnsweredByLookup->setCurrentIndex(panel.AnsweredByLookup->findData(qint64(contact), Qt::UserRole));
}

// Marks the panel for saving after a change of person or notes. Neither alters the time or the
// boxes, so notes alone do not answer a mandatory question.
void TFQuestions::QuestionChanged(TQuestionPanel &panel)
{
    if (!m_loading)
        panel.Changed = true;
}

// Decides whether the window may close. Without the right to change it returns at once, so a
// reader is not held by mandatory questions they cannot answer.
bool TFQuestions::FormCloseQuery()
{
    if (!m_mayChange)
        return true;
    // Every panel is checked before anything is written, so that a refused close writes nothing.
    bool failed = false;
    for (const TQuestionPanel &question : std::as_const(m_panels)) {
        const bool answered = question.YesBox->isChecked() || question.NoBox->isChecked();
        // After loading, the asterisk marks each mandatory question; from here on it marks those
        // still open, so the user sees what is holding the window.
        question.AsteriskLabel->setVisible(question.Mandatory && !answered);
        if (question.Mandatory && !answered)
            failed = true;
    }
    if (failed) {
        QVariant unused;
        TovrinCommon::DisplayDialog(6, QString(), MandatoryText, QString(), QString(), false, unused);
        return false;
    }
    // Set only after writeAnswers has returned, so a failed save does not count as permission to
    // close and the entered answers stay on screen.
    bool written = false;
    TovrinCommon::Guarded(QStringLiteral("Question.FormCloseQuery"), [this, &written] {
        writeAnswers();
        written = true;
    });
    return written;
}

// Writes the changed panels through a table of its own, leaving the question query's position
// alone. The rows belong to one transaction, so the answers are stored together or not at all.
void TFQuestions::writeAnswers()
{
    TtvnDBISAMTable answers;
    answers.setDatabase(m_questions.database());
    answers.setTableName(QStringLiteral("Questions"));
    answers.open();
    Engine::TransactionScope unit(m_questions.database(), {&answers});
    QList<qint64> written;
    for (const TQuestionPanel &question : std::as_const(m_panels)) {
        if (!question.Changed) {
            // An unchanged panel adds its own code to the list, so that written.at(i) belongs to
            // panel i in the last loop.
            written << question.AnswerCode;
            continue;
        }
        // A code above 0 whose row is still there is edited; a first answer, or one whose row is
        // gone, is appended. The record key, the question and the creator are set for new rows
        // only.
        if (question.AnswerCode > 0 && answers.locate(QStringLiteral("Code"), question.AnswerCode)) {
            answers.edit();
        } else {
            answers.append();
            answers.fieldByName(QStringLiteral("Key"))->setAsInteger(m_key);
            answers.fieldByName(QStringLiteral("QuestionCode"))->setAsInteger(question.QuestionCode);
            answers.fieldByName(QStringLiteral("CreatedBy"))->setAsString(AppState::instance().userCode);
            answers.fieldByName(QStringLiteral("CreatedByEmployee"))->setAsString(AppState::instance().userFullName);
            answers.fieldByName(QStringLiteral("CreatedWhen"))->setAsDateTime(Clock::now());
        }
        // With neither box ticked, Yes, No and When are all null. A ticked No gives Yes false, No
        // true and the time of the tick, which is how the next load tells No from unanswered.
        const bool ticked = question.YesBox->isChecked() || question.NoBox->isChecked();
        const auto set = [&answers](const char *field, const QVariant &value) {
            answers.fieldByName(QLatin1String(field))->setValue(value);
        };
        set("Yes", ticked ? QVariant(question.YesBox->isChecked()) : QVariant());
        set("No", ticked ? QVariant(question.NoBox->isChecked()) : QVariant());
        set("When", ticked ? QVariant(question.AnswerTime) : QVariant());
        const QVariant contact = question.AnsweredByLookup->currentData(Qt::UserRole);
        set("CheckedBy", contact.isNull() ? QVariant() : contact);
        set("Notes", question.NotesEdit->text());
        answers.post();
        // Read after the post, so a new row's Code reaches its panel and a later save edits that
        // row instead of adding another.
        written << answers.fieldByName(QStringLiteral("Code"))->asInteger();
    }
    unit.commit();
    // Only once the rows are there do the panels take their codes.
    for (int i = 0; i < m_panels.size(); ++i) {
        m_panels[i].AnswerCode = written.at(i);
        m_panels[i].Changed = false;
    }
}

// QDialog::closeEvent goes on through reject() to done(), where the query runs again; nothing is
// written twice, because a successful save has cleared the Changed marks. When done() itself
// causes the close, m_closing skips the query.
void TFQuestions::closeEvent(QCloseEvent *event)
{
    if (!m_closing && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// accept() and reject() both end here, so Escape cannot pass by the mandatory check or the save. A
// refusal returns without calling QDialog::done, which keeps the modal loop running.
void TFQuestions::done(int result)
{
    if (m_closing)
        return;
    if (!FormCloseQuery())
        return;
    // Set while QDialog hides the window, so that a close event or a nested done() does not start
    // the query again.
    const QScopedValueRollback<bool> closing(m_closing, true);
    QDialog::done(result);
}

// Joins the kind's name and the current record's name, and from tab 2 on the tab's caption and any
// sub-description. Kind K, record R and a tab captioned T give "Checklist for K - R - T", while
// tab 1 gives "Checklist for K - R". An unknown kind or a closed main table leaves its part empty.
QString TFQuestions::checklistCaption(int kind, int tab)
{
    const QString kindName =
        kind >= 0 && kind <= TovrinCommon::NumberOfScreens ? TovrinCommon::FormInfo[size_t(kind)].Name : QString();
    const Engine::DataSet *main = ScreenState::instance().CurrentMainTable;
    const Engine::Field *name = main && main->isActive() ? main->findField(Custom::CurrentNameField) : nullptr;
    QString caption = QStringLiteral("Checklist for ") + kindName + QStringLiteral(" - ") + (name ? name->asString() : QString());
    if (tab >= 2) {
        caption += QStringLiteral(" - ") + TovrinCommon::tabOf(kind, tab).Caption.trimmed();
        const QString description = Custom::AttachSubDescription(tab);
        if (!description.isEmpty())
            caption += QStringLiteral(" - ") + description;
    }
    return caption;
}

// Does nothing when the questions module does not exist. The window lives on the stack and only
// refers to that module, which must therefore outlast exec().
void TFQuestions::ShowChecklist(int kind, int tab, qint64 code)
{
    TovrinCommon::Guarded(QStringLiteral("Custom.ShowChecklist"), [kind, tab, code] {
        TCustomTables1 *questions = TCustomTables1::instance();
        if (!questions)
            return;
        TCommonTables *common = ModuleLookup::commonTables();
        TFQuestions window(*questions, common ? common->component(QStringLiteral("TcomContact")) : nullptr,
                           TFMain::instance());
        window.LoadQuestions(kind, tab, code);
        window.setWindowTitle(checklistCaption(kind, tab));
        window.exec();
    });
}
