// The floor of "trace --summary": a program that only reads the PNG with Qt
// and says its size.
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const QImage image(QString::fromLocal8Bit(argv[1]));
    std::printf("%d x %d\n", image.width(), image.height());
    return image.isNull() ? 1 : 0;
}
