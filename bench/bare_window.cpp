// The floor of the window's start-up: a bare Qt window of a size given,
// shown at once, with nothing in it.
//
// Usage: disctrace_bare_window WIDTH HEIGHT
#include <QApplication>
#include <QWidget>

#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(argc > 2 ? std::atoi(argv[1]) : 640, argc > 2 ? std::atoi(argv[2]) : 480);
    window.show();
    return app.exec();
}
