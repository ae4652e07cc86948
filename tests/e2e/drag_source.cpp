// A window to drag a file from, for the end-to-end tests: xdotool can press
// on it, move onto another window and release, and Qt's XDND on both sides
// makes that a real drop of the file's URL.
//
// Usage: e2e_drag_source FILE X Y
//   FILE  the file each drag carries, as a text/uri-list of one URL
//   X Y   where the window stands on the screen
// Prints "accepted" the first time a window under the pointer takes a drag,
// and "dropped" or "not dropped" after each drag, for the test to wait on.

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <cstdio>

namespace {

class DragSource : public QLabel {
public:
    explicit DragSource(const QString& file) : QLabel(file), file_(file)
    {
        setWindowTitle(QStringLiteral("e2e drag source"));
        setAlignment(Qt::AlignCenter);
        setWordWrap(true);
        setFixedSize(200, 120);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(file_)});
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        connect(drag, &QDrag::actionChanged, this, [taken = false](Qt::DropAction action) mutable {
            if (action != Qt::IgnoreAction && !taken) {
                taken = true;
                std::printf("accepted\n");
                std::fflush(stdout);
            }
        });
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        std::printf("%s\n", done == Qt::IgnoreAction ? "not dropped" : "dropped");
        std::fflush(stdout);
    }

private:
    QString file_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FILE X Y\n", argv[0]);
        return 2;
    }
    DragSource source(QString::fromLocal8Bit(argv[1]));
    source.move(QString::fromLocal8Bit(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]).toInt());
    source.show();
    return app.exec();
}
