// Numbers are read and shown with "." whatever the machine's settings, so
// the captions the tests give and expect mean the same everywhere. Tests of
// other settings set their own.
#include <QLocale>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QLocale::setDefault(QLocale::c());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
