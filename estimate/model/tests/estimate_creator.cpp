// A client of its own for the tests that need several processes on one
// database: creates estimates the way the register's "新規" does and prints
// each new id. Usage: estimate_creator DATABASE COUNT GO-FILE. It attaches
// and reads the masters, prints "ready", and starts only once GO-FILE
// exists, so that several of them create at the same moment.
#include "estimate_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <cstdio>

using namespace molvik;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    try {
        ConnectParams params;
        params.database = args.at(1);
        Connection connection = Connection::attach(params);
        test::Client client(connection);
        std::printf("ready\n");
        std::fflush(stdout);
        while (!QFile::exists(args.at(3)))
            QThread::msleep(5);
        for (int i = 0; i < args.at(2).toInt(); ++i)
            std::printf("%s\n", qPrintable(client.module->records.INSERT_T_MITSUMORI()));
        return 0;
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
}
