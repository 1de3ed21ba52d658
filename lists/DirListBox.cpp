// SPDX-License-Identifier: GPL-3.0-or-later

#include "DirListBox.h"

#include "DriveTable.h"
#include "FileSystem.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Shifts each entry right by its level, so that the folders read as a path from the root down.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem shifted(option);
        shifted.rect.setLeft(shifted.rect.left() + indent(option, index));
        QStyledItemDelegate::paint(painter, shifted, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rwidth() += indent(option, index);
        return size;
    }

private:
    static int indent(const QStyleOptionViewItem& option, const QModelIndex& index)
    {
        const int step = std::max(4, option.decorationSize.width() / 2);
        return step * index.data(DirListBox::LevelRole).toInt();
    }
};

bool isDriveText(const QString& text)
{
    // "c:" or "c: [label]"
    return text.size() >= 2 && driveLetterOf(text) && text.at(1) == QLatin1Char(':') &&
           (text.size() == 2 || text.at(2) == QLatin1Char(' '));
}

enum class FolderIcon { Open, Closed };

// Qt's own folder pictures, the ones its styles show where no icon theme is set, read as the PNG
// files they are: a reader left to find the format asks every installed image plugin, and loading
// them all took a tenth of the start-up. The style's icon where they cannot be read.
QIcon folderIcon(const QStyle& style, FolderIcon kind)
{
    const char* name = kind == FolderIcon::Open ? "diropen" : "dirclosed";
    QIcon icon;
    for (const int size : {16, 32, 128}) {
        QImageReader reader(
            QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png").arg(QLatin1String(name)).arg(size),
            "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (image.isNull())
            return style.standardIcon(kind == FolderIcon::Open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirIcon);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
} // namespace

DirListBox::DirListBox(const DriveTable& drives, FileSystem& files, QWidget* parent)
    : ListBoxView(parent)
    , m_drives(drives)
    , m_files(files)
    , m_model(new FolderListModel(files, this))
{
    setModel(m_model);
    setItemDelegate(new IndentDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    // The rows take their height from one sample row; the open and the closed folder icon come in
    // different sizes, so without one icon size the rows would change height from folder to folder.
    setIconSize(QSize(16, 16));
    // The icons are decoded once, not at every change of folder.
    m_model->setIcons(folderIcon(*style(), FolderIcon::Open), folderIcon(*style(), FolderIcon::Closed));

    // The process's current folder, else the root of the first drive.
    if (const auto current = m_drives.fromHost(QDir::currentPath()); current && showFolder(*current))
        return;
    if (!m_drives.drives().empty()) {
        const DrivePath root{m_drives.drives().front().letter, {}};
        if (!showFolder(root)) {
            // An unreadable root still shows itself, so that the list names where it stands.
            m_lastShown.insert(root.drive, root);
            m_model->showAlone(root);
            showCurrent();
        }
    }
}

QString DirListBox::path() const
{
    return folder().text();
}

Result<> DirListBox::setPath(const QString& text)
{
    const std::optional<DrivePath> folder = parseDrivePath(text);
    if (!folder && !isDriveText(text))
        return FileError::of(ErrorNumber::PathNotFound);

    const QChar letter = folder ? folder->drive : driveLetterOf(text)->toUpper();
    const Drive* drive = m_drives.find(letter);
    if (!drive || !m_drives.isReady(*drive))
        return FileError::of(ErrorNumber::DeviceUnavailable);

    return showFolder(folder ? *folder : currentFolderOf(letter));
}

DrivePath DirListBox::currentFolderOf(QChar letter)
{
    // A remembered folder may have gone since; the next choice then stands in for it.
    const auto readable = [this](const DrivePath& folder) { return m_files.checkFolder(folder.text()).ok(); };
    if (const auto last = m_lastShown.constFind(letter); last != m_lastShown.constEnd() && readable(*last))
        return *last;
    if (const auto current = m_drives.fromHost(QDir::currentPath());
        current && current->drive == letter && readable(*current))
        return *current;
    return DrivePath{letter, {}};
}

Result<> DirListBox::showFolder(const DrivePath& folder)
{
    if (Result<> checked = m_files.checkFolder(folder.text()); !checked)
        return checked;
    const bool moved = folder != m_model->folder();
    if (Result<> read = m_model->read(folder); !read)
        return read;

    m_lastShown.insert(folder.drive, folder);
    showCurrent();
    if (moved)
        emit changed();
    return {};
}

void DirListBox::showCurrent()
{
    const QModelIndex current = m_model->index(m_model->folderRow(), 0);
    setCurrentIndex(current);
    scrollTo(current);
}

void DirListBox::open(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // A folder that has vanished since the list was filled is not opened; reading the current folder
    // again drops it from the list. Should that read fail too, the list stays as it was.
    if (!setPath(index.data(FolderPathRole).toString()))
        ignoreFailure(showFolder(folder()));
}

void DirListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        open(currentIndex());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void DirListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        open(indexAt(event->position().toPoint()));
}
