/*
 * Shows the file links of one owner in a dialog and lets the user add, scan, open and delete them,
 * as rows of a shared attachment table. One window is kept and reused: before each run it gets the
 * owner's code, a filter and a sort order, and on closing it posts what is pending and gives the
 * table its former order back. Links from the file list, a drop or a scan take the same path,
 * which draws a key, appends a row and posts it with the file's path. Scrolling the table
 * refreshes the icon, the counter and the panels, but only while the window is marked as open.
 */
#include "TFAttachment.h"

#include "data/modules/CommonTables.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "foundation/FileRoutines.h"
#include "foundation/KeyGenerator.h"
#include "foundation/MessageDialog.h"
#include "foundation/Progress.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "screens/main/ModuleLookup.h"
#include "screens/main/TFMain.h"
#include "screens/record/window/LinkedWindows.h"
#include "shared/CommonDataShare.h"
#include "shared/TtvnDBISAMTable.h"
#include "toolkit/DBLineEdit.h"
#include "toolkit/DBRichEdit.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"
#include "toolkit/GridSettings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QInputDialog>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

// The owner whose rows are shown. prepare sets it together with the filter, and CreateNewEntry
// writes it into a new row so that the row matches that filter.
QString TFAttachment::CurrentAttachCode;

namespace {

constexpr int AttachmentCounter = 17;

// The figure in this text is fixed, while linkFile tests MaxPathLength, so the two have to be
// changed together.
const QString TooLongText = QStringLiteral(
    "Sorry, this directory and file location is greater than 250 characters.  It cannot be linked");

QPointer<TFAttachment> &kept()
{
    // A weak pointer: when the main window destroys the dialog as its child, this turns null and
    // the next ShowAttachments makes a new one.
    static QPointer<TFAttachment> window;
    return window;
}

// Runs a handler, its failure reported under the window's name.
void guarded(const char *handler, const std::function<void()> &body)
{
    TovrinCommon::Guarded(QStringLiteral("AttachmentForm.") + QLatin1String(handler), body);
}

QString quoted(QString text)
{
    // Doubling the inner quotes keeps the text one literal within the filter: A'1 becomes 'A''1'.
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Mime types the desktop would run rather than show.
bool runsAsProgram(const QString &path)
{
    // A path that is no existing file is not a program here, so mayOpen lets it through without a
    // question.
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    if (info.isExecutable())
        return true;
    static const char *const programTypes[] = {
        "application/x-executable", "application/x-sharedlib",  "application/x-shellscript",
        "application/x-desktop",    "application/x-ms-dos-executable", "application/x-msdownload",
        "text/x-python",            "application/x-perl",       "application/x-java-archive",
    };
    // inherits accepts a listed type and also those derived from it, so the list need not name
    // each variant.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    return std::any_of(std::begin(programTypes), std::end(programTypes),
                       [&type](const char *name) { return type.inherits(QLatin1String(name)); });
}

// The save dialog's formats: those of the pictures the program writes.
QString defaultSavePath(QWidget *parent)
{
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Save Scanned Image"), QString(),
                                        TFMain::pictureWriteFilter());
}

QImage defaultAcquire(QWidget *parent)
{
    return TFMain::acquirePicture(parent);
}

} // namespace

// The table belongs to the common module and is only borrowed, so the module must outlive the
// window.
TFAttachment::TFAttachment(TCommonTables &common, QWidget *parent)
    : QDialog(parent)
    , m_common(common)
    , m_attachments(&common.dataSet(QStringLiteral("TcomAttachment")))
{
    setObjectName(QStringLiteral("FAttachment"));
    setAcceptDrops(true);
    resize(760, 560);
    // The picture source and the save dialog are held as functions that can be replaced;
    // btnScannerClick treats an empty one like a cancelled dialog.
    acquirePicture = [this] { return defaultAcquire(this); };
    chooseSavePath = &defaultSavePath;
    buildWidgets();
}

TFAttachment::~TFAttachment()
{
    // Cleared before the controls are destroyed, so that the scroll hook no longer reaches a
    // window that is being taken down.
    if (kept() == this)
        kept() = nullptr;
    // The controls go before the data source they show.
    qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    // Created without a parent, so no other object deletes it.
    delete m_source;
}

TFAttachment *TFAttachment::instance()
{
    return kept();
}

void TFAttachment::buildWidgets()
{
    // Made first because the navigator, the edit fields and the grid below are all bound to it.
    m_source = new Toolkit::DataSource;
    m_source->setDataSet(m_attachments);

    auto *layout = new QVBoxLayout(this);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("splBrowser"));

    // Two models are used because each has one filter: this one lists folders only, the other
    // files only. showFolder ties them together.
    m_folderModel = new QFileSystemModel(this);
    m_folderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_folderModel->setRootPath(QDir::rootPath());
    m_folders = new QTreeView(split);
    m_folders->setObjectName(QStringLiteral("SystemTreeView1"));
    m_folders->setModel(m_folderModel);
    // Column 0 holds the name; size, type and date are of no use in the folder tree.
    for (int column = 1; column < m_folderModel->columnCount(); ++column)
        m_folders->hideColumn(column);
    m_folders->setHeaderHidden(true);

    m_fileModel = new QFileSystemModel(this);
    m_fileModel->setFilter(QDir::Files | QDir::NoDotAndDotDot);
    m_fileModel->sort(0);
    m_files = new QListView(split);
    m_files->setObjectName(QStringLiteral("SystemListView1"));
    m_files->setModel(m_fileModel);
    m_files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(m_folders->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { showFolder(m_folderModel->filePath(current)); });
    // Goes the same way as the Accept button, so it links the whole selection and not just the row
    // clicked.
    connect(m_files, &QListView::doubleClicked, this, [this] { btnAcceptClick(); });
    layout->addWidget(split, 2);

    auto *buttons = new QHBoxLayout;
    auto *accept = new QPushButton(QStringLiteral("Accept"), this);
    accept->setObjectName(QStringLiteral("btnAccept"));
    accept->setToolTip(QStringLiteral("Link the selected files"));
    connect(accept, &QPushButton::clicked, this, &TFAttachment::btnAcceptClick);
    auto *scanner = new QPushButton(QStringLiteral("Scan"), this);
    scanner->setObjectName(QStringLiteral("btnScanner"));
    scanner->setToolTip(QStringLiteral("Scan a picture and link its file"));
    connect(scanner, &QPushButton::clicked, this, &TFAttachment::btnScannerClick);
    m_navigator = new Toolkit::RecordNavigator(this);
    m_navigator->setObjectName(QStringLiteral("fxDBNav1"));
    // The buttons' work is done in fxDBNav1NavClick, which draws a key for a new row and asks
    // before deleting.
    m_navigator->setSuppressAction(true);
    m_navigator->setDataSource(m_source);
    connect(m_navigator, &Toolkit::RecordNavigator::clicked, this, &TFAttachment::fxDBNav1NavClick);
    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("lblCounter"));
    buttons->addWidget(accept);
    buttons->addWidget(scanner);
    buttons->addStretch();
    buttons->addWidget(m_navigator);
    buttons->addWidget(m_counter);
    layout->addLayout(buttons);

    m_editPanel = new QWidget(this);
    m_editPanel->setObjectName(QStringLiteral("pnlEdit"));
    auto *edit = new QGridLayout(m_editPanel);
    edit->setContentsMargins(0, 0, 0, 0);
    m_fileImage = new QToolButton(m_editPanel);
    m_fileImage->setObjectName(QStringLiteral("FileImage"));
    m_fileImage->setAutoRaise(true);
    m_fileImage->setIconSize(QSize(32, 32));
    m_fileImage->setToolTip(QStringLiteral("Open the file"));
    connect(m_fileImage, &QToolButton::clicked, this, &TFAttachment::FileImageClick);
    m_fileName = new Toolkit::DBLineEdit(m_editPanel);
    m_fileName->setObjectName(QStringLiteral("edFileName"));
    m_fileName->bind(m_source, QStringLiteral("FileName"));
    m_view = new QPushButton(QStringLiteral("View"), m_editPanel);
    m_view->setObjectName(QStringLiteral("btnView"));
    connect(m_view, &QPushButton::clicked, this, &TFAttachment::FileImageClick);
    m_notes = new Toolkit::DBRichEdit(m_editPanel);
    m_notes->setObjectName(QStringLiteral("reDescription"));
    m_notes->bind(m_source, QStringLiteral("Description"));
    edit->addWidget(m_fileImage, 0, 0, 2, 1);
    edit->addWidget(new QLabel(QStringLiteral("File"), m_editPanel), 0, 1);
    edit->addWidget(m_fileName, 0, 2);
    edit->addWidget(m_view, 0, 3);
    edit->addWidget(new QLabel(QStringLiteral("Notes"), m_editPanel), 1, 1, Qt::AlignTop);
    edit->addWidget(m_notes, 1, 2, 1, 2);
    layout->addWidget(m_editPanel, 1);

    m_grid = new Toolkit::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("dxDBGrid1"));
    m_grid->setDataSource(m_source);
    Toolkit::GridOptions options;
    options.defaultDisplayFields = QStringLiteral("FileName;DescriptionPlain");
    options.autoWidth = true;
    RecordWindow::assignLinkedGridSettings(*m_grid, *m_attachments, options);
    // The file's full path, the notes' plain text beside it as the row's preview.
    Toolkit::GridColumn file, notes;
    file.fieldName = QStringLiteral("FileName");
    file.caption = QStringLiteral("File");
    notes.fieldName = QStringLiteral("DescriptionPlain");
    notes.caption = QStringLiteral("Notes");
    m_grid->setColumns({file, notes});
    m_grid->setAutoWidth(true);
    m_grid->setEditable(false);
    layout->addWidget(m_grid, 2);
    // The table is shared and can scroll while the window is closed but kept, so the flag is
    // tested before anything is refreshed.
    connect(m_source, &Toolkit::DataSource::scrolled, this, [this] {
        if (AppState::instance().attachmentWindowOpen)
            AfterScroll();
    });
}

void TFAttachment::showFolder(const QString &folder)
{
    // The root path makes the model load the folder; without the root index on the next line the
    // list would not move to that folder's files.
    m_fileModel->setRootPath(folder);
    m_files->setRootIndex(m_fileModel->index(folder));
    const QModelIndex node = m_folderModel->index(folder);
    // When the call came from the tree the folder is already current there and nothing is left to
    // do.
    if (node.isValid() && m_folders->currentIndex() != node) {
        // Blocks currentChanged, which would otherwise call showFolder again for the same folder.
        const QSignalBlocker quiet(m_folders->selectionModel());
        m_folders->setCurrentIndex(node);
        m_folders->scrollTo(node);
    }
}

// Blocks until the dialog is closed and returns the number of links the owner then has, or 0 when
// the common tables are not available. The window is not destroyed afterwards, so the next owner
// finds the same controls with new contents.
int TFAttachment::ShowAttachments(const QString &attachCode, const QString &caption)
{
    TFAttachment *window = kept();
    if (!window) {
        TCommonTables *common = ModuleLookup::commonTables();
        if (!common)
            return 0;
        window = new TFAttachment(*common, TFMain::instance());
        kept() = window;
    }
    window->prepare(attachCode, caption);
    window->exec();
    return window->count();
}

void TFAttachment::install()
{
    WindowOpeners::install(QStringLiteral("FAttachment"), [](const QVariantList &arguments) {
        // The first argument is the owner's code, the second the window's title; a missing title
        // reads as an empty text.
        if (!arguments.isEmpty()) // no owner, nothing to show
            ShowAttachments(arguments.value(0).toString(), arguments.value(1).toString());
    });
    // Looks the window up on each call rather than capturing it, so the hook may stay installed
    // after the window is gone.
    MainWindowServices::windowHooks().AttachmentAfterScroll = [] {
        if (TFAttachment *window = kept())
            window->AfterScroll();
    };
}

void TFAttachment::prepare(const QString &attachCode, const QString &caption)
{
    CurrentAttachCode = attachCode;
    setWindowTitle(caption);
    // An owner code of P12 gives AttachCode = 'P12'.
    const QString filter = QStringLiteral("AttachCode = ") + quoted(attachCode);
    // A new filter in force, or the filter switched on, reads the owner's rows afresh at the first.
    const bool reread = m_attachments->isActive() && (!m_attachments->isFiltered() || m_attachments->filter() != filter);
    // The comparison above has to come before these two calls, as they change the very state it
    // looks at.
    m_attachments->setFilter(filter);
    m_attachments->setFiltered(true);
    // Ordered once while shown (the next owner keeps the order); the table's own order comes back
    // when the window closes.
    bool reordered = false;
    // Empty sort fields mean that the window has not sorted the table since the last restoreOrder.
    // Only then is the table's order its own and worth saving; a later save would store the
    // window's order instead.
    if (m_grid->sortFields().isEmpty()) {
        reordered = true;
        if (auto *table = dynamic_cast<Engine::Table *>(m_attachments)) {
            // The table is ordered either by a named index or by a list of fields, and the flag
            // tells restoreOrder which one to set back. Without an index name, the fields Code and
            // Created are kept as Code;Created.
            m_savedOrder = table->indexName().isEmpty() ? table->indexFields().join(QLatin1Char(';')) : QString();
            m_savedOrderIsIndex = !table->indexName().isEmpty();
            m_savedIndex = table->indexName();
        }
        m_grid->setSortFields({{QStringLiteral("FileName"), true}});
    }
    // Skipped only if the filter changed and the order did not, because the rows were then just
    // read from the first. The same owner shown again, or a new sort, needs the move.
    if (!reread || reordered)
        m_attachments->first();
}

int TFAttachment::count() const
{
    // Gives 0 for a closed table, so the other methods can use it as the test to make before they
    // read a field.
    return m_attachments->isActive() ? m_attachments->recordCount() : 0;
}

QString TFAttachment::counterText() const
{
    return m_counter->text();
}

void TFAttachment::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFAttachment::FormShow()
{
    // Raised before the refresh below; from now on scrolls reach AfterScroll until FormCloseQuery
    // lowers it.
    AppState::instance().attachmentWindowOpen = true;
    m_counter->setText(QString::number(count()) + QStringLiteral(" entries"));
    AfterScroll();
}

void TFAttachment::AfterScroll()
{
    guarded("AfterScroll", [this] {
        const int n = count();
        const Engine::Field *file = m_attachments->isActive() ? m_attachments->findField(QStringLiteral("FileName"))
                                                             : nullptr;
        m_fileImage->setIcon(n > 0 && file ? TovrinCommon::GetFileGraphic(file->asString()) : QIcon());
        m_counter->setText(QString::number(n) + QStringLiteral(" entries"));
        // Without links only the file browser and the button row remain, the counter then reading
        // 0 entries.
        m_editPanel->setVisible(n > 0);
        m_grid->setVisible(n > 0);
        m_view->setVisible(n > 0);
    });
}

void TFAttachment::savePending()
{
    if (m_attachments->isEditing()) {
        // Comes before post so that text still held in the bound controls can reach the row before
        // it is written.
        m_source->updateRecord();
        m_attachments->post();
    }
}

// Leaves the new row open: linkFile adds the path and posts it, while after the navigator's Insert
// the user fills it in and a later savePending posts it. The result turns true in the last step,
// so a missing key or a failure on the way gives false.
bool TFAttachment::CreateNewEntry()
{
    bool created = false;
    guarded("CreateNewEntry", [this, &created] {
        const qint64 code = TovrinCommon::NextKey(
            m_common.table(QStringLiteral("TcomCheckKey")), m_common.dataSet(QStringLiteral("TcomTableCode")),
            AttachmentCounter, QStringLiteral("Attachment"), m_common.databaseName(), m_common.sessionName(),
            CommonDataShare::NextKey, 1, false);
        // The key is drawn before anything is touched, so without one the table and the panels
        // stay as they were.
        if (code <= 0)
            return;
        // With no links AfterScroll has hidden these controls, and the first row needs them to be
        // filled in.
        m_editPanel->show();
        m_grid->show();
        m_view->show();
        // A row still being edited is posted before append begins another.
        savePending();
        const QDate today = Clock::today();
        // Taken before the append, as the counter is to include the row that is not posted yet:
        // with 3 links it shows 4 entries.
        const int before = count();
        m_attachments->append();
        m_attachments->fieldByName(QStringLiteral("Code"))->setAsInteger(code);
        m_attachments->fieldByName(QStringLiteral("AttachCode"))->setAsString(CurrentAttachCode);
        m_attachments->fieldByName(QStringLiteral("LastAccessed"))->setAsDate(today);
        m_attachments->fieldByName(QStringLiteral("Created"))->setAsDate(today);
        m_counter->setText(QString::number(before + 1) + QStringLiteral(" entries"));
        created = true;
    });
    return created;
}

void TFAttachment::linkFile(const QString &path)
{
    // Tested before a row is made, so a refused path uses up no key and leaves no open row. A path
    // of exactly MaxPathLength characters is still accepted.
    if (path.size() > MaxPathLength) {
        TovrinCommon::CallError(TooLongText);
        return;
    }
    if (!CreateNewEntry())
        return;
    m_attachments->fieldByName(QStringLiteral("FileName"))->setAsString(path);
    m_attachments->post();
}

void TFAttachment::linkFiles(const QStringList &paths)
{
    for (const QString &path : paths)
        guarded("btnAcceptClick", [&] { linkFile(path); });
    AfterScroll();
}

void TFAttachment::btnAcceptClick()
{
    QModelIndexList chosen = m_files->selectionModel()->selectedIndexes();
    // The selection model promises no order, so the rows are sorted to link the files in the order
    // in which they are listed.
    std::sort(chosen.begin(), chosen.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList paths;
    // Column 0 stands for its row; indexes of further columns would add the same file again.
    for (const QModelIndex &index : chosen)
        if (index.column() == 0 && !m_fileModel->isDir(index))
            paths << QDir::toNativeSeparators(m_fileModel->filePath(index));
    linkFiles(paths);
}

void TFAttachment::DragDrop1FileDrop(const QList<QUrl> &urls)
{
    QStringList paths;
    // Keeps existing local files only, so folders and web addresses are dropped. If none is left,
    // the method ends before it posts the row being edited.
    for (const QUrl &url : urls)
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            paths << QDir::toNativeSeparators(url.toLocalFile());
    if (paths.isEmpty())
        return;
    guarded("DragDrop1FileDrop", [this] { savePending(); });
    linkFiles(paths);
}

void TFAttachment::dragEnterEvent(QDragEnterEvent *event)
{
    // Any address is accepted at this point; which of them are files is settled on the drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TFAttachment::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    DragDrop1FileDrop(event->mimeData()->urls());
}

void TFAttachment::btnScannerClick()
{
    const QImage picture = acquirePicture ? acquirePicture() : QImage();
    // A null picture or, below, an empty path means that the user gave up, and no file or link is
    // made.
    if (picture.isNull())
        return;
    const QString path = chooseSavePath ? chooseSavePath(this) : QString();
    if (path.isEmpty())
        return;
    // No format is set, so Qt takes it from the suffix of the path. A suffix it cannot write fails
    // in write, and the method ends without a link.
    QImageWriter writer(path);
    if (!writer.write(picture)) {
        TovrinCommon::CallError(
            QStringLiteral("The picture cannot be saved to %1: %2").arg(QFileInfo(path).fileName(), writer.errorString()));
        return;
    }
    linkFiles({QDir::toNativeSeparators(path)});
}

bool TFAttachment::mayOpen(const QString &path)
{
    // Only what runsAsProgram recognises leads to the question; after it, answer 6 alone lets the
    // file be opened.
    if (!runsAsProgram(path))
        return true;
    QVariant unused;
    return TovrinCommon::DisplayDialog(0, QStringLiteral("Open File"), QStringLiteral("This file is a program or script:"),
                                       path, QStringLiteral("Run it?"), false, unused)
        == 6;
}

// Serves both the icon and the View button. The question comes first, so a refusal leaves the
// access date unchanged, and the row is posted before the file is opened, so it does not stay in
// edit while another program runs.
void TFAttachment::FileImageClick()
{
    guarded("FileImageClick", [this] {
        if (count() == 0)
            return;
        const QString path = m_attachments->fieldByName(QStringLiteral("FileName"))->asString();
        if (!mayOpen(path))
            return;
        // A row already in edit or insert is not put into edit again; its pending changes are
        // posted together with the new date.
        if (!m_attachments->isEditing())
            m_attachments->edit();
        m_attachments->fieldByName(QStringLiteral("LastAccessed"))->setAsDate(Clock::today());
        savePending();
        TovrinCommon::ShellExecuteGo(path);
    });
}

void TFAttachment::fxDBNav1NavClick(Toolkit::RecordNavigator::Button button)
{
    // Insert and Delete end early, and the four moves are looked up in the table below. A button
    // found in neither has no effect.
    guarded("fxDBNav1NavClick", [this, button] {
        if (button == Toolkit::RecordNavigator::Insert) {
            CreateNewEntry();
            return;
        }
        if (button == Toolkit::RecordNavigator::Delete) {
            deleteEntry();
            return;
        }
        static const struct
        {
            Toolkit::RecordNavigator::Button button;
            Toolkit::DataGrid::Where where;
        } Moves[] = {
            {Toolkit::RecordNavigator::First, Toolkit::DataGrid::Where::First},
            {Toolkit::RecordNavigator::Prior, Toolkit::DataGrid::Where::Prior},
            {Toolkit::RecordNavigator::Next, Toolkit::DataGrid::Where::Next},
            {Toolkit::RecordNavigator::Last, Toolkit::DataGrid::Where::Last},
        };
        for (const auto &move : Moves)
            if (move.button == button) {
                TovrinCommon::ProgressBarDo(TovrinCommon::ProgressStart, 1, 0, 0, QStringLiteral("Wait"), true);
                // Ends the progress bar on leaving the block, also when the move fails with an
                // exception.
                const auto finish = qScopeGuard(
                    [] { TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 0, 0, 0, QString(), true); });
                m_grid->gotoRow(move.where);
                // Refreshes the controls even if the move did not change the row and no scroll was
                // reported.
                AfterScroll();
            }
    });
}

// Only the link goes; the file stays where it is.
void TFAttachment::deleteEntry()
{
    if (count() == 0)
        return;
    QVariant unused;
    const QString file = QFileInfo(m_attachments->fieldByName(QStringLiteral("FileName"))->asString()).fileName();
    // Answer 1 alone goes on to remove the link; any other leaves the row as it is.
    if (TovrinCommon::DisplayDialog(7, QStringLiteral("Delete?"), file, QStringLiteral("Attachment"),
                                    QStringLiteral("The file itself stays where it is."), false, unused)
        != 1)
        return;
    // A row still being inserted is not in the table yet, so cancelling discards it. A posted row
    // has to be deleted.
    if (m_attachments->state() == Engine::DataSetState::Insert)
        m_attachments->cancel();
    else
        m_attachments->deleteRecord();
    AfterScroll();
}

bool TFAttachment::FormCloseQuery()
{
    // Lowered before the order is restored, so that scrolls caused by closing no longer refresh
    // the window. Closing by the window frame runs this twice, from closeEvent and from done,
    // which changes nothing as it only sets the same value.
    AppState::instance().attachmentWindowOpen = false;
    return true;
}

void TFAttachment::FormClose()
{
    // The post has its own guard, so a failure there is reported and the table's order is still
    // restored.
    guarded("FormClose", [this] { savePending(); });
    restoreOrder();
}

void TFAttachment::restoreOrder()
{
    // Empty sort fields also tell the next prepare to save the table's order afresh. The saved
    // order is set after this, so that it is the one that remains.
    m_grid->setSortFields({});
    auto *table = dynamic_cast<Engine::Table *>(m_attachments);
    if (!table)
        return;
    if (m_savedOrderIsIndex)
        table->setIndexName(m_savedIndex);
    else
        table->setIndexFieldNames(m_savedOrder);
}

void TFAttachment::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Accepting, rejecting and closing a QDialog all lead here, so the posting and the restoring of
// the order are done in this one place.
void TFAttachment::done(int result)
{
    // Stops a nested call, made while this one is still running, from posting and restoring a
    // second time.
    if (m_closing)
        return;
    // Falls back to false on return; the window is reused and must be able to close again next
    // time.
    const QScopedValueRollback<bool> closing(m_closing, true);
    FormCloseQuery();
    FormClose();
    QDialog::done(result);
}
