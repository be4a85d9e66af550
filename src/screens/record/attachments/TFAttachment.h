#pragma once

#include "platform/ImageAcquirer.h"
#include "toolkit/RecordNavigator.h"

#include <QDialog>
#include <QImage>
#include <QUrl>

#include <functional>

class QFileSystemModel;
class QLabel;
class QListView;
class QPushButton;
class QToolButton;
class QTreeView;
class TCommonTables;

namespace Engine {
class DataSet;
}

namespace Toolkit {
class DataGrid;
class DataSource;
class DBLineEdit;
class DBRichEdit;
} // namespace Toolkit

// The files linked to one owner (a record, a child row, a contact or a company), by the owner's
// AttachCode. Files are linked by their full path, never copied: chosen in the folder and file
// browser, dropped from the desktop or scanned and saved as a picture. The window is made on first
// use and kept; each opener filters the common module's attachment table to its owner.
class TFAttachment : public QDialog
{
    Q_OBJECT
public:
    // The longest path a link keeps (the column's width).
    static constexpr int MaxPathLength = 250;

    explicit TFAttachment(TCommonTables &common, QWidget *parent = nullptr);
    ~TFAttachment() override;

    // The kept window, or none before the first use.
    static TFAttachment *instance();
    // Every opener's steps: the window made when there is none, the owner's key, the caption, the
    // table filtered to the owner, the window shown modally. Returns the owner's count afterwards
    // (the opener shows it as countText).
    static int ShowAttachments(const QString &attachCode, const QString &caption);
    static QString countText(int count) { return QStringLiteral("(%1)").arg(count); }
    // Makes ShowAttachments the opener of "FAttachment" ({key, caption}) and the window's
    // after-scroll the common module's hook.
    static void install();

    // The AttachCode of the owner shown.
    static QString CurrentAttachCode;

    // What ShowAttachments does before the modal show, for the window shown another way.
    void prepare(const QString &attachCode, const QString &caption);

    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    void AfterScroll();
    // Appends an entry of the owner; false when no key could be drawn (nothing added).
    bool CreateNewEntry();
    // The selected files of the list, in list order.
    void btnAcceptClick();
    // Links the files: each path checked and added on its own.
    void linkFiles(const QStringList &paths);
    // Files dropped onto the window: local files only, folders and other URLs link nothing.
    void DragDrop1FileDrop(const QList<QUrl> &urls);
    void btnScannerClick();
    // Opens the current entry's file with the desktop's program, its last viewed date today.
    void FileImageClick();
    void fxDBNav1NavClick(Toolkit::RecordNavigator::Button button);

    // The folder whose files the list shows.
    void showFolder(const QString &folder);
    QListView *fileList() const { return m_files; }
    Toolkit::DataGrid *grid() const { return m_grid; }
    Toolkit::RecordNavigator *navigator() const { return m_navigator; }
    Engine::DataSet &attachments() const { return *m_attachments; }
    QString counterText() const;

    // How a scan is made and where it is saved; a test replaces them. A null picture, or an
    // empty path, stops the scan with nothing added.
    std::function<QImage()> acquirePicture;
    std::function<QString(QWidget *parent)> chooseSavePath;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildWidgets();
    void linkFile(const QString &path);
    void deleteEntry();
    void savePending();
    int count() const;
    // Asked before a file that can run as a program is opened.
    static bool mayOpen(const QString &path);
    void restoreOrder();

    TCommonTables &m_common;
    Engine::DataSet *m_attachments;
    Toolkit::DataSource *m_source = nullptr;
    QFileSystemModel *m_folderModel = nullptr;
    QFileSystemModel *m_fileModel = nullptr;
    QTreeView *m_folders = nullptr;
    QListView *m_files = nullptr;
    Toolkit::DataGrid *m_grid = nullptr;
    Toolkit::RecordNavigator *m_navigator = nullptr;
    QWidget *m_editPanel = nullptr;
    Toolkit::DBLineEdit *m_fileName = nullptr;
    Toolkit::DBRichEdit *m_notes = nullptr;
    QToolButton *m_fileImage = nullptr;
    QPushButton *m_view = nullptr;
    QLabel *m_counter = nullptr;
    QString m_savedOrder;
    QString m_savedIndex;
    bool m_savedOrderIsIndex = false;
    bool m_closing = false;
};
