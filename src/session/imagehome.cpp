#include "session/imagehome.h"

#include "grid/abstractimagefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace disctrace {

bool canCreateFilesIn(const QString& folder, Failure* reason)
{
    auto refuse = [reason](Failure why) {
        if (reason)
            *reason = std::move(why);
        return false;
    };
    const QFileInfo info(folder);
    if (!info.isDir())
        return refuse(Failure::of(info.exists() ? FailureReason::NotAFolder : FailureReason::NoSuchFolder));
    if (!info.isWritable())
        return refuse(Failure::of(FailureReason::FolderPermissions));
    // Removed again when the probe goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".disctrace-probe-XXXXXX")));
    if (!probe.open())
        return refuse(Failure::ofSystem(probe.errorString().toStdString(), FailureReason::NoFileInFolder));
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

// Makes the folder and its missing parents; none failed when it worked,
// else why not.
Failure makeFolder(const QString& folder)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
    return error ? Failure::ofSystem(error.message(), FailureReason::FolderNotMade) : Failure{};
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
    Failure why;
    if (data.isEmpty())
        why = Failure::of(FailureReason::NoDataFolder);
    else if (!existed)
        why = makeFolder(data);
    if (!why.failed())
        canCreateFilesIn(data, &why);
    if (why.failed()) {
        // The window still opens; each save then reports its own failure.
        return {own, Message::of(Message::Kind::HomeUnusable)
                         .withPath(data.toStdString())
                         .withFailure(std::move(why))
                         .withName(own.toStdString())};
    }

    placeMissingSamples(samples, data);
    if (existed)
        return {data, {}};
    const Message::Kind told =
        installed && canCreateFilesIn(own) ? Message::Kind::HomeNotBesideProgram : Message::Kind::HomeOwnUnwritable;
    return {data, Message::of(told).withPath(data.toStdString()).withName(own.toStdString())};
}

void tellImageHome(const ImageHome& home, Dialogs& dialogs)
{
    if (home.notice)
        dialogs.message(*home.notice, Dialogs::Buttons::Ok);
}

} // namespace disctrace
