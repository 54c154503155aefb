#include <QCoreApplication>

#include <gtest/gtest.h>

// gbak runs are waited for in an event loop, which needs an application.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
