// Pictures and images from anywhere: Open…, Open Recent and a drop.
#include "window/mainwindow.h"

#include "window/windowsettings.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QStandardPaths>
#include <QTimer>

namespace disctrace {

void MainWindow::openChosen()
{
    if (openFolder_.isEmpty()) {
        const QStringList recent = WindowSettings::recentFiles();
        openFolder_ = recent.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                                       : QFileInfo(recent.constFirst()).absolutePath();
        if (openFolder_.isEmpty() || !QFileInfo(openFolder_).isDir())
            openFolder_ = QDir::homePath();
    }
    const QString filter =
        tr("Images and pictures (*.txt *.dat *.png *.jpg *.jpeg *.bmp *.ppm *.pgm *.pbm *.gif *.xbm *.tif *.tiff "
           "*.webp);;All files (*)");
    const QString chosen = QString::fromStdString(
        session_.dialogs().openFileName(tr("Open").toStdString(), openFolder_.toStdString(), filter.toStdString()));
    if (chosen.isEmpty())
        return;
    openFolder_ = QFileInfo(chosen).absolutePath();
    openPath(chosen);
}

void MainWindow::openPath(const QString& path)
{
    const Session::OpenedFile opened = session_.openFile(path.toStdString());
    showRunStatus();
    if (!opened.opened)
        return;
    const QString file = QFile::decodeName(tracer().document().folder().pathOf(opened.file).c_str());
    WindowSettings::addRecentFile(file);
    if (opened.copied)
        runStatus_->setText(tr("Copied into the image folder as %1").arg(file));
}

void MainWindow::fillRecentMenu()
{
    recentMenu_->clear();
    const QStringList files = WindowSettings::recentFiles();
    for (int k = 0; k < files.size(); ++k) {
        // 1 to 9, then 0, as the mnemonics.
        const QString number = k < 9 ? QString::number(k + 1) : QStringLiteral("1&0");
        const QString mnemonic = k < 9 ? QStringLiteral("&") + number : number;
        QAction* item = recentMenu_->addAction(QStringLiteral("%1 %2").arg(mnemonic, QFileInfo(files[k]).fileName()));
        item->setToolTip(files[k]);
        connect(item, &QAction::triggered, this, [this, file = files[k]] {
            returnToLastFrame();
            openPath(file);
        });
    }
    if (files.isEmpty())
        recentMenu_->addAction(tr("No picture opened yet"))->setEnabled(false);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    draggedFiles_.clear();
    dragMoveEvent(event);
}

// The files are fetched from the other program as soon as it offers them,
// and fetched again at each move while it is too slow to hand them over
// (a loaded machine): the drag is taken only once they are here.
void MainWindow::dragMoveEvent(QDragMoveEvent* event)
{
    if (!event->mimeData()->hasUrls())
        return;
    if (draggedFiles_.isEmpty())
        draggedFiles_ = event->mimeData()->urls();
    if (draggedFiles_.isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    // Fetched once more at the drop, which may come back empty as well.
    QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        urls = draggedFiles_;
    draggedFiles_.clear();
    if (urls.isEmpty())
        return;
    event->acceptProposedAction();
    // Of several, the first.
    const QUrl& url = urls.constFirst();
    returnToLastFrame();
    if (!url.isLocalFile()) {
        session_.dialogs().message(
            Message::ofText(tr("Only a file on this computer can be opened, not %1").arg(url.toDisplayString()).toStdString()),
            Dialogs::Buttons::Ok);
        return;
    }
    // After the drop has ended: the save question must not hold up the
    // program the file came from.
    QTimer::singleShot(0, this, [this, file = url.toLocalFile()] { openPath(file); });
}

} // namespace disctrace
