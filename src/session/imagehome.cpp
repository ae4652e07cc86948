#include "session/imagehome.h"

#include "grid/abstractimagefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace disctrace {

bool canCreateFilesIn(const QString& folder, QString* reason)
{
    auto refuse = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    const QFileInfo info(folder);
    if (!info.isDir())
        return refuse(info.exists() ? QStringLiteral("it is not a folder") : QStringLiteral("it does not exist"));
    if (!info.isWritable())
        return refuse(QStringLiteral("its permissions do not allow it"));
    // Removed again when the probe goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".disctrace-probe-XXXXXX")));
    if (!probe.open())
        return refuse(QStringLiteral("no file can be made in it (%1)").arg(probe.errorString()));
    return true;
}

QStringList placeMissingSamples(const QString& samples, const QString& folder)
{
    QStringList placed;
    const QDir from(samples);
    const QDir to(folder);
    for (const QString& name : from.entryList(QDir::Files, QDir::Name)) {
        if (!AbstractImageFolder::isListedName(name.toStdString()))
            continue;
        QFile source(from.filePath(name));
        if (!source.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = source.readAll();
        // NewOnly: whatever has the name already, even a dangling link, stays.
        // A new file takes the umask's permissions, not the read-only ones a
        // resource has, so the user can save over a sample.
        QFile target(to.filePath(name));
        if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue;
        if (target.write(bytes) != bytes.size() || !target.flush()) {
            // No cut sample: the next start tries again.
            target.close();
            target.remove();
            continue;
        }
        placed << name;
    }
    return placed;
}

namespace {

QString shown(const QString& folder) { return QDir::toNativeSeparators(folder); }

// Makes the folder and its missing parents; empty when it worked, else why not.
QString makeFolder(const QString& folder)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
    return error ? QStringLiteral("it cannot be made (%1)").arg(QString::fromStdString(error.message())) : QString();
}

} // namespace

bool isInstalledIn(const QString& exeDir)
{
    const QDir dir(exeDir);
    return dir.dirName() == QLatin1String("bin")
           && QFileInfo::exists(dir.filePath(QStringLiteral("../share/applications/disctrace.desktop")));
}

ImageHome chooseImageHome(const QString& exeDir, const std::optional<QString>& folderOption, const QString& dataDir,
                          const QString& samples)
{
    if (folderOption)
        return {QDir(*folderOption).absolutePath(), {}};
    const QString own = QDir(exeDir).absolutePath();
    // Installed under a prefix the user may write, such as ~/.local, the
    // program still keeps no images among the programs of bin.
    const bool installed = isInstalledIn(own);
    if (!installed && canCreateFilesIn(own))
        return {own, {}};

    // An installed program: its folder belongs to root, the images to the user.
    const QString data = dataDir.isEmpty() ? QString() : QDir(dataDir).absolutePath();
    const bool existed = !data.isEmpty() && QFileInfo::exists(data);
    QString why;
    if (data.isEmpty())
        why = QStringLiteral("no such folder is known for this user");
    else if (!existed)
        why = makeFolder(data);
    if (why.isEmpty())
        canCreateFilesIn(data, &why);
    if (!why.isEmpty()) {
        // The window still opens; each save then reports its own failure.
        return {own, QStringLiteral("disctrace cannot keep its images in %1: %2.\n"
                                    "It opens its own folder %3 instead, where it cannot save them.")
                         .arg(data.isEmpty() ? QStringLiteral("a per-user data folder") : shown(data), why, shown(own))};
    }

    placeMissingSamples(samples, data);
    if (existed)
        return {data, {}};
    if (installed && canCreateFilesIn(own))
        return {data, QStringLiteral("disctrace keeps its images in %1, not beside the installed program in %2.")
                          .arg(shown(data), shown(own))};
    return {data, QStringLiteral("disctrace keeps its images in %1, because its own folder %2 cannot be written.")
                      .arg(shown(data), shown(own))};
}

void tellImageHome(const ImageHome& home, Dialogs& dialogs)
{
    if (!home.notice.isEmpty())
        dialogs.message(home.notice.toStdString(), Dialogs::Buttons::Ok);
}

} // namespace disctrace
