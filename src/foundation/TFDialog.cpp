/*
 * Builds a modal message box that can be used again for request after request, and returns the
 * pressed button's result together with the entry field's text. The constructor creates the
 * lasting widgets once. For a request, execute() clears them, adds the buttons listed for its
 * kind, sets the texts and the size, and blocks in exec(). A button's click handler stores its
 * result in m_result, which is Cancel beforehand, so a box closed without a button answers Cancel.
 */
#include "TFDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int LineHeight = 16;
constexpr int WordsPerLine = 14;
constexpr int ButtonBarHeight = 132;
constexpr int TallBoxHeight = 400;
constexpr int BoxWidth = 460;

struct ButtonInfo
{
    DialogResult result;
    const char *caption;
};

// Buttons of each kind, left to right.
struct KindButtons
{
    DialogKind kind;
    QList<ButtonInfo> buttons;
};

// The order inside an entry matters twice: it is the order on screen, and the first button becomes
// the default one. A kind without an entry here gets no buttons.
const QList<KindButtons> &kindButtons()
{
    static const QList<KindButtons> table = {
        {DialogKind::YesNo, {{DialogResult::Yes, "  &Yes"}, {DialogResult::No, "  &No"}}},
        {DialogKind::OkCancel, {{DialogResult::Ok, "  &OK"}, {DialogResult::Cancel, "  &Cancel"}}},
        {DialogKind::YesNoCancel,
         {{DialogResult::Yes, "  &Yes"}, {DialogResult::No, "  &No"}, {DialogResult::Cancel, "  &Cancel"}}},
        {DialogKind::YesNoBack, {{DialogResult::Yes, "  &Yes"}, {DialogResult::No, "  &No"}, {DialogResult::Back, "&Back"}}},
        {DialogKind::Ok, {{DialogResult::Ok, "  &OK"}}},
        {DialogKind::Error, {{DialogResult::Cancel, "  &Cancel"}}},
        {DialogKind::DeleteConfirm, {{DialogResult::Ok, "  &OK"}, {DialogResult::Cancel, "  &Cancel"}}},
        {DialogKind::DeleteConfirmDetail, {{DialogResult::Ok, "  &OK"}, {DialogResult::Cancel, "  &Cancel"}}},
        {DialogKind::OkPicture, {{DialogResult::Ok, "  &OK"}}},
        {DialogKind::ContinueCancel, {{DialogResult::Continue, "Con&tinue"}, {DialogResult::Cancel, "  &Cancel"}}},
    };
    return table;
}

QString displayText(const QString &text)
{
    // The pair comes before the lone carriage return in the pattern, so "a\r\nb" gives one line
    // break and not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r"));
    return QString(text).replace(lineBreak, QStringLiteral("\n"));
}

} // namespace

void TFDialog::setCallerPanel(QWidget *panel)
{
    // The previous panel is deleted, not handed back. ClearSettings leaves the panel alone, so one
    // set before execute() is still there when AssignStrings adds its height.
    delete m_callerPanel;
    m_callerPanel = panel;
    if (panel)
        m_textColumn->insertWidget(1, panel);
}

TFDialog::TFDialog(QWidget *parent)
    : QDialog(parent)
    , m_picture(new QLabel(this))
    , m_entry(new QLineEdit(this))
    , m_buttonBar(new QWidget(this))
{
    setObjectName(QStringLiteral("FDialog"));
    auto *textColumn = new QVBoxLayout;
    m_textColumn = textColumn;
    // The loop variable is a reference to the pointer, so the assignment fills m_lines itself.
    for (QLabel *&line : m_lines) {
        line = new QLabel(this);
        line->setWordWrap(true);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        textColumn->addWidget(line);
    }
    textColumn->addWidget(m_entry);
    textColumn->addStretch();

    auto *body = new QHBoxLayout;
    m_picture->setAlignment(Qt::AlignTop);
    body->addWidget(m_picture);
    body->addSpacing(3);
    body->addLayout(textColumn, 1);

    // The layout installs itself on the bar; addButton and applyKind fetch it from there and cast
    // it back to QHBoxLayout.
    new QHBoxLayout(m_buttonBar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(m_buttonBar);
    // Comes last because it touches the labels, the picture and the entry, which must all exist by
    // now.
    ClearSettings();
}

// Expects the text before displayText has replaced its carriage returns. Thirty words with one
// carriage return: 30 / 14 gives 2, the remainder adds 1, the second part adds 1, so 4 lines or 64
// pixels. An empty text still counts as one line.
int TFDialog::estimatedHeight(const QString &text)
{
    const int parts = int(text.count(QLatin1Char('\r')) + 1);
    const int words = int(text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
    int lines = words / WordsPerLine + (words % WordsPerLine ? 1 : 0);
    lines = qMax(1, lines) + parts - 1;
    return lines * LineHeight;
}

void TFDialog::ClearSettings()
{
    setWindowTitle(QString());
    for (QLabel *line : m_lines) {
        line->clear();
        line->hide();
        // Without this a long text of an earlier request would keep its height in the next box.
        line->setMinimumHeight(0);
    }
    m_picture->hide();
    m_entry->clear();
    m_entry->hide();
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_result = DialogResult::Cancel;
}

QPushButton *TFDialog::addButton(const QString &caption, DialogResult result)
{
    auto *button = new QPushButton(caption, m_buttonBar);
    static_cast<QHBoxLayout *>(m_buttonBar->layout())->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, result] {
        m_result = result;
        // Every button accepts, also No and Cancel, so the return value of exec() does not tell
        // them apart; m_result does.
        accept();
    });
    m_buttons << button;
    return button;
}

void TFDialog::applyKind(const DialogRequest &request)
{
    auto *bar = static_cast<QHBoxLayout *>(m_buttonBar->layout());
    // This stretch and the one after the buttons keep them centred in the bar.
    bar->addStretch();
    for (const KindButtons &entry : kindButtons()) {
        if (entry.kind != request.kind)
            continue;
        for (const ButtonInfo &info : entry.buttons) {
            QPushButton *button = addButton(QString::fromLatin1(info.caption), info.result);
            if (info.result == DialogResult::Back)
                button->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
        }
    }
    bar->addStretch();
    if (!m_buttons.isEmpty())
        m_buttons.first()->setDefault(true);

    if (request.kind == DialogKind::OkPicture) {
        const QPixmap picture = request.picturePath.isEmpty()
                                    ? style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48)
                                    : QPixmap(request.picturePath);
        m_picture->setPixmap(picture);
        m_picture->show();
    }
}

void TFDialog::AssignStrings(const QString &first, const QString &second, const QString &third)
{
    const QString texts[3] = {first, second, third};
    int height = 0;
    for (int i = 0; i < 3; ++i) {
        m_lines[i]->setText(displayText(texts[i]));
        m_lines[i]->setVisible(!texts[i].isEmpty());
        if (texts[i].isEmpty())
            continue;
        // The original text is measured, not the label's, because the estimate counts the carriage
        // returns that displayText removes.
        const int lineHeight = estimatedHeight(texts[i]);
        m_lines[i]->setMinimumHeight(lineHeight);
        height += lineHeight + 6;
    }
    if (m_callerPanel)
        height += m_callerPanel->sizeHint().height() + 6;
    // Two short texts without a panel give 2 * (16 + 6) + 132 = 176 pixels.
    resize(BoxWidth, height + ButtonBarHeight);
}

DialogAnswer TFDialog::execute(const DialogRequest &request)
{
    ClearSettings();
    applyKind(request);
    setWindowTitle(request.caption);
    // A list of lines takes precedence over the single text. Missing entries read as empty and
    // hide their label; entries after the third are not shown.
    const QStringList lines = request.lines.isEmpty() ? QStringList{request.text} : request.lines;
    AssignStrings(lines.value(0), lines.value(1), lines.value(2));
    // Has to follow AssignStrings, which sets a size of its own.
    if (request.kind == DialogKind::DeleteConfirmDetail)
        resize(BoxWidth, TallBoxHeight);
    if (request.withEntry) {
        m_entry->setText(request.entryText);
        m_entry->setEchoMode(request.maskedEntry ? QLineEdit::Password : QLineEdit::Normal);
        m_entry->show();
        m_entry->setFocus();
    }
    m_result = DialogResult::Cancel;
    exec();
    // The entry's text is returned whichever button was pressed, so the caller must look at the
    // result first. Without an entry it is empty, as ClearSettings emptied the field.
    return DialogAnswer{m_result, m_entry->text()};
}
