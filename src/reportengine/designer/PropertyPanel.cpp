/*
 * Shows a form of editors for the selected components, or for the current band when none is
 * selected, and sends each edit to the ReportDesign. The form is thrown away and built again after
 * a selection change or an edit, so an editor's pointer is good only until the next rebuild.
 * Component edits pass through apply(), which reports refused values by failed(), while band edits
 * call the design directly. m_filling keeps rebuild() from re-entering and apply() from acting
 * while the form is being replaced.
 */
#include "PropertyPanel.h"

#include "DesignerProperties.h"
#include "ReportDesign.h"

#include "reportengine/Report.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QPixmap>
#include <QToolButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <exception>

namespace ReportEngine {

namespace {

// Commits a multi-line text when the editor loses the focus, not at every key.
class FocusOutCommit : public QObject
{
public:
    // The editor owns this object, so the filter and its callback, which may hold the editor's
    // pointer, go away with it.
    FocusOutCommit(QPlainTextEdit *editor, std::function<void()> commit)
        : QObject(editor), m_commit(std::move(commit))
    {
        editor->installEventFilter(this);
    }
    // Returning false lets the editor handle the event too, so its own focus handling still takes
    // place. The commit runs at each loss of focus, whether or not the text has changed.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut)
            m_commit();
        return false;
    }

private:
    std::function<void()> m_commit;
};

// An editable box shows the current text even when it is not among the items. A fixed one falls
// back to its first item, since indexOf() gives -1 and qMax() turns that into 0.
QComboBox *choiceBox(const QStringList &items, const QString &current, bool editable)
{
    auto *box = new QComboBox;
    box->setEditable(editable);
    box->addItems(items);
    if (editable)
        box->setCurrentText(current);
    else
        box->setCurrentIndex(qMax(0, items.indexOf(current)));
    return box;
}

} // namespace

PropertyPanel::PropertyPanel(ReportDesign &design, QWidget *parent)
    : QWidget(parent)
    , m_design(design)
{
    auto *layout = new QVBoxLayout(this);
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("lblSelection"));
    layout->addWidget(m_heading);
    m_form = new QFormLayout;
    layout->addLayout(m_form);
    layout->addStretch();
    connect(&m_design, &ReportDesign::selectionChanged, this, &PropertyPanel::rebuild);
    // After an edit the editors are rebuilt later: the editor that made it is still in its signal.
    connect(&m_design, &ReportDesign::changed, this, [this] {
        // The exchange returns the old flag, so the first change queues a rebuild and further ones
        // before it runs add none. The flag is cleared before rebuilding so that a later change
        // can queue again. Qt drops the queued call if the panel is destroyed first.
        if (!std::exchange(m_rebuildPending, true))
            QMetaObject::invokeMethod(this, [this] { m_rebuildPending = false; rebuild(); }, Qt::QueuedConnection);
    });
    rebuild();
}

// Starts with a blank entry so that the pipeline can be cleared. Names differing only in case are
// listed once, in the spelling of the first data view.
QStringList PropertyPanel::pipelines() const
{
    QStringList names{QString()};
    for (const DataView &view : m_design.report().dataViews) {
        if (!names.contains(view.pipeline, Qt::CaseInsensitive))
            names.append(view.pipeline);
    }
    return names;
}

void PropertyPanel::rebuild()
{
    if (m_filling)
        return;
    // Editors being deleted or filled can emit signals; with the flag set, apply() does not take
    // them for edits by the user.
    m_filling = true;
    // removeRow() also deletes the row's label and editor.
    while (m_form->rowCount() > 0)
        m_form->removeRow(0);
    const QList<Component *> selected = m_design.selectedComponents();
    if (selected.isEmpty())
        showBand();
    m_heading->setText(selected.isEmpty() ? tr("Band: %1").arg(m_design.currentBand().caption())
                       : selected.size() == 1 ? QStringLiteral("%1 (%2)").arg(selected.first()->name, componentKindName(selected.first()->kind()))
                                              : tr("%1 components").arg(selected.size()));
    if (!selected.isEmpty()) {
        // With several components selected, a row is offered only if it applies to each of them,
        // and its editor shows the first one's value. The test is by row, not by key: a label and
        // a memo together get no "text" editor, because each has it through a different row.
        for (const DesignerProperty *property : DesignerProperties::of(selected.first()->kind())) {
            bool shared = true;
            for (const Component *c : selected)
                shared = shared && property->appliesTo(c->kind());
            if (!shared)
                continue;
            const QString key = QString::fromLatin1(property->key);
            QWidget *editor = makeEditor(*property, DesignerProperties::value(*selected.first(), key));
            // editor() finds the widget by this name.
            editor->setObjectName(QStringLiteral("prop_") + key);
            m_form->addRow(tr(property->caption), editor);
        }
    }
    m_filling = false;
}

// Adds no rows if the reference no longer leads to a band in the report.
void PropertyPanel::showBand()
{
    const BandRef ref = m_design.currentBand();
    const Band *band = ref.resolve(m_design.report());
    if (!band)
        return;
    auto *height = new QDoubleSpinBox;
    height->setObjectName(QStringLiteral("prop_bandHeight"));
    height->setDecimals(2);
    height->setRange(0, 2000);
    height->setValue(band->height);
    // The handlers keep their own copy of the reference, so an edit reaches the band the form was
    // built for even if another has become current since.
    connect(height, &QDoubleSpinBox::editingFinished, this, [this, height, ref] {
        m_design.setBandProperty(ref, QStringLiteral("height"), height->value());
    });
    m_form->addRow(tr("Height"), height);
    struct Switch
    {
        const char *key, *caption, *editorName;
        bool on;
    };
    for (const Switch &entry : {Switch{"visible", "Visible", "prop_bandVisible", band->visible},
                                Switch{"dynamicHeight", "Dynamic Height", "prop_bandDynamicHeight", band->dynamicHeight}}) {
        auto *box = new QCheckBox;
        box->setObjectName(QString::fromLatin1(entry.editorName));
        // Set before the signal is connected, so filling in the state does not count as an edit.
        box->setChecked(entry.on);
        connect(box, &QCheckBox::toggled, this, [this, ref, key = QString::fromLatin1(entry.key)](bool value) {
            m_design.setBandProperty(ref, key, value);
        });
        m_form->addRow(tr(entry.caption), box);
    }
}

// Takes the template key, or bandHeight, bandVisible or bandDynamicHeight for a band. Returns null
// when the form has no such row.
QWidget *PropertyPanel::editor(const QString &key) const
{
    return findChild<QWidget *>(QStringLiteral("prop_") + key);
}

void PropertyPanel::apply(const QString &key, const QVariant &value)
{
    if (m_filling)
        return;
    try {
        m_design.setProperty(key, value);
    } catch (const std::exception &error) {
        // The editor still holds the refused value, so the form is rebuilt from the design to show
        // the stored one again.
        Q_EMIT failed(QString::fromUtf8(error.what()));
        rebuild();
    }
}

// Each editor gets its value before its signals are connected, so creating it commits nothing. It
// is returned without a parent and belongs to the panel once it is added to the form.
QWidget *PropertyPanel::makeEditor(const DesignerProperty &property, const QVariant &value)
{
    const QString key = QString::fromLatin1(property.key);
    switch (property.editor) {
    case DesignerProperty::Text: {
        auto *edit = new QLineEdit(value.toString());
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, key] { apply(key, edit->text()); });
        return edit;
    }
    case DesignerProperty::Lines: {
        auto *edit = new QPlainTextEdit(value.toString());
        edit->setMaximumHeight(80);
        new FocusOutCommit(edit, [this, edit, key] { apply(key, edit->toPlainText()); });
        return edit;
    }
    case DesignerProperty::Number:
    case DesignerProperty::Geometry: {
        auto *spin = new QDoubleSpinBox;
        spin->setDecimals(2);
        spin->setRange(0, 2000);
        spin->setValue(value.toDouble());
        // Committed on Enter or loss of focus: typing 125 is one edit, not one each for 1, 12 and
        // 125.
        connect(spin, &QDoubleSpinBox::editingFinished, this, [this, spin, key] { apply(key, spin->value()); });
        return spin;
    }
    case DesignerProperty::Integer: {
        auto *spin = new QSpinBox;
        spin->setRange(0, 9999);
        spin->setValue(value.toInt());
        connect(spin, &QSpinBox::editingFinished, this, [this, spin, key] { apply(key, spin->value()); });
        return spin;
    }
    case DesignerProperty::Boolean: {
        auto *box = new QCheckBox;
        box->setChecked(value.toBool());
        connect(box, &QCheckBox::toggled, this, [this, key](bool on) { apply(key, on); });
        return box;
    }
    case DesignerProperty::Colour: {
        auto *button = new QToolButton;
        const QColor colour = QColor::fromString(value.toString());
        // The caption leaves out the alpha, while the stored value keeps it: a half-transparent
        // red is shown as #ff0000 and stored as #80ff0000.
        button->setText(colour.name());
        QPixmap swatch(12, 12);
        swatch.fill(colour);
        button->setIcon(swatch);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        connect(button, &QToolButton::clicked, this, [this, key, colour] {
            const QColor chosen = QColorDialog::getColor(colour, this, tr("Colour"), QColorDialog::ShowAlphaChannel);
            // Cancelling the colour dialog gives an invalid colour, and the property stays as it
            // is.
            if (chosen.isValid())
                apply(key, chosen.name(QColor::HexArgb));
        });
        return button;
    }
    case DesignerProperty::Picture: {
        auto *button = new QToolButton;
        button->setText(value.toString().isEmpty() ? tr("Load...") : tr("Replace..."));
        connect(button, &QToolButton::clicked, this, [this, key] {
            const QString file = QFileDialog::getOpenFileName(this, tr("Picture"), QString(), tr("Pictures (*.png *.jpg *.jpeg)"));
            if (file.isEmpty())
                return;
            QFile picture(file);
            // A file that cannot be opened is reported, and the present picture is kept.
            if (!picture.open(QIODevice::ReadOnly)) {
                Q_EMIT failed(tr("The picture \"%1\" cannot be read: %2").arg(file, picture.errorString()));
                return;
            }
            // The file's bytes are stored as they are, as Base64 text, without being decoded here.
            // Every 3 bytes take 4 characters, so a 300 kB file adds about 400 kB to the property.
            apply(key, QString::fromLatin1(picture.readAll().toBase64()));
        });
        return button;
    }
    case DesignerProperty::Choice:
    case DesignerProperty::Pipeline:
    case DesignerProperty::Field:
    case DesignerProperty::GroupName: {
        // Choices and group names come from a closed list. Pipelines and fields can also be typed,
        // so a name that is not listed can still be entered.
        QStringList items;
        bool editable = false;
        if (property.editor == DesignerProperty::Choice) {
            items = DesignerProperties::choices(key);
        } else if (property.editor == DesignerProperty::Pipeline) {
            items = pipelines();
            editable = true;
        } else if (property.editor == DesignerProperty::Field) {
            // The fields offered are those of the first selected component's pipeline, or of the
            // report's master pipeline if it has none. Without a field callback the list is empty
            // and the name has to be typed.
            const Component *first = m_design.selectedComponents().value(0);
            const QString pipeline = first && !first->pipeline.isEmpty() ? first->pipeline : m_design.report().masterPipeline;
            items = m_fields ? m_fields(pipeline) : QStringList();
            editable = true;
        } else {
            // The blank entry stands for no group.
            items.append(QString());
            for (const auto &group : m_design.report().groups())
                items.append(group->name);
        }
        QComboBox *box = choiceBox(items, value.toString(), editable);
        // Only an editable box has a line edit to connect to. Typed text is committed here, a pick
        // from the list by the connection below.
        if (editable)
            connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, box, key] { apply(key, box->currentText()); });
        // activated comes only from a choice by the user, not from setting the index in code.
        connect(box, &QComboBox::activated, this, [this, box, key] { apply(key, box->currentText()); });
        return box;
    }
    }
    // Reached only for a value outside the enumerators, all of which are handled above; the caller
    // still gets a widget it can name and add.
    return new QWidget;
}

} // namespace ReportEngine
