// A client of its own for the tests of saves that meet: opens one estimate,
// gives every line the name NAME, prints "ready" and saves once GO-FILE
// exists, then prints "saved" or the message the save gave. Usage:
// estimate_saver DATABASE PASSWORD M_ID NAME GO-FILE.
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
    if (args.size() != 6)
        return 2;
    try {
        ConnectParams params;
        params.database = args.at(1);
        params.password = args.at(2);
        Connection connection = Connection::attach(params);
        test::Client client(connection);
        client.module->records.open(args.at(3), OpenMode::Modify);
        ClientDataset& lines = client.ws().CDS_MITSUMORI_SUB;
        const int name = lines.field(QStringLiteral("KOMOKU_NAME"));
        for (RowId row : lines.rowIds())
            lines.setValuesAt(row, {{name, args.at(4)}});
        std::printf("ready\n");
        std::fflush(stdout);
        while (!QFile::exists(args.at(5)))
            QThread::msleep(5);
        const CommitResult saved = client.module->records.MITSUMORI_COMMIT();
        std::printf("%s\n", saved.ok ? "saved" : saved.message.toUtf8().constData());
        return 0;
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
}
