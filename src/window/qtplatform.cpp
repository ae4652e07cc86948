#include "window/qtplatform.h"

#include "texts/messages.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <limits>

namespace disctrace {

Dialogs::Answer QtDialogs::message(const Message& said, Buttons buttons)
{
    QMessageBox box(parent_);
    box.setWindowTitle(QString());
    box.setIcon(QMessageBox::NoIcon);
    // The sentences carry file names, shown as they are spelt.
    box.setTextFormat(Qt::PlainText);
    box.setText(messageText(said));
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        break;
    case Buttons::YesNoDefaultYes:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        return buttons == Buttons::YesNoCancel ? Answer::Cancel : Answer::Ok;
    }
}

std::string QtDialogs::saveFileName(const std::string& title, const std::string& suggestedPath,
                                    const std::string& filter, const std::string& defaultSuffix)
{
    // An instance rather than the static call, for the default suffix: the
    // dialog then also asks before replacing the file that name gives.
    QFileDialog dialog(parent_, QString::fromStdString(title));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(QString::fromStdString(filter).split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(QString::fromStdString(defaultSuffix));
    // A name typed without a suffix takes the one of the filter chosen.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& chosen) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\(\\*\\.(\\w+)")).match(chosen);
        if (m.hasMatch())
            dialog.setDefaultSuffix(m.captured(1));
    });
    dialog.selectFile(QString::fromStdString(suggestedPath));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst().toStdString();
}

namespace {

class QtProgressBox : public ProgressBox {
public:
    QtProgressBox(QWidget* parent, const QString& text, std::int64_t total)
        : perUnit_((std::max<std::int64_t>(total, 1) - 1) / std::numeric_limits<int>::max() + 1),
          dialog_(text, QCoreApplication::translate("QtDialogs", "Cancel"), 0, units(total), parent)
    {
        dialog_.setWindowModality(Qt::WindowModal);
        dialog_.setMinimumDuration(500);
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
        dialog_.setValue(0);
    }
    bool advance(std::int64_t done) override
    {
        // A modal box handles the events itself as its value changes; the
        // rest of the time they are handled here.
        dialog_.setValue(units(done));
        QCoreApplication::processEvents();
        return !dialog_.wasCanceled();
    }

private:
    // The box counts in int: a total past its range is counted in units of
    // as many steps as bring it within.
    int units(std::int64_t steps) const { return int(steps / perUnit_); }

    std::int64_t perUnit_;
    QProgressDialog dialog_;
};

} // namespace

std::unique_ptr<ProgressBox> QtDialogs::progress(const std::string& text, std::int64_t total)
{
    return std::make_unique<QtProgressBox>(parent_, QString::fromStdString(text), total);
}

std::string QtDialogs::input(const Prompt& prompt, const std::string& defaultAnswer)
{
    QInputDialog dialog(parent_);
    dialog.setWindowTitle(QString());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(promptText(prompt));
    for (QLabel* label : dialog.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    dialog.setTextValue(QString::fromStdString(defaultAnswer));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.textValue().toStdString();
}

double QtClock::secondsSinceMidnight()
{
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

void QtEventPump::processEvents(std::int64_t maxWaitMs)
{
    // The timer bounds the wait: with events pending the call returns at
    // once, without any it sleeps until one arrives or the timer fires.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    deadline.start(int(std::clamp<std::int64_t>(maxWaitMs, 0, INT_MAX)));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}


namespace {

bool isStopKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Escape && (key->modifiers() & Qt::ShiftModifier);
}

// What a run without pauses does with input while it is busy. Input held
// and replayed afterwards would act on whatever image is shown by then, so
// it is dropped; releases go through, so that a press made before the run
// (a drag, a key) still ends; the close request goes through and ends the
// runs as it does in a pause.
enum class WhileBusy { Handle, Drop };

WhileBusy whileBusy(const QEvent* event)
{
    if (isStopKey(event))
        return WhileBusy::Handle;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::InputMethod:
        return WhileBusy::Drop;
    default:
        return WhileBusy::Handle;
    }
}

// Installed last, so it sees every event before the window's own filter.
class DropInput : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override { return whileBusy(event) == WhileBusy::Drop; }
};

} // namespace

void QtEventPump::processStopKey()
{
    DropInput drop;
    QCoreApplication::instance()->installEventFilter(&drop);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::instance()->removeEventFilter(&drop);
}

} // namespace disctrace
