/*
 * Runs a throwaway Firebird server for tests. The constructor works in a fixed order. It picks a
 * free loopback port and a random password. It writes the server root's configuration through
 * FirebirdRoot, then creates the security database and its SYSDBA user with isql-fb. Only after
 * that does it start the server binary, then poll the port until it accepts connections, throwing
 * Error at any step that fails. The destructor stops the process. connectionString and params
 * build remote connection strings for the chosen port.
 */
#include "testsupport/firebird_server.h"

#include "common/error.h"
#include "db/firebird_root.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace molvik::test {
namespace {

// An IPv4 loopback address with port and address in network byte order. Port 0 asks the kernel to
// choose.
sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Binds to port 0, then reads back the port the kernel assigned. The socket is closed before
// returning, so the number is handed to the server configuration.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        throw Error(QStringLiteral("空きポートが見つかりません。"));
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

// True when a TCP connect to the loopback port succeeds. It is used as the sign that the server is
// listening.
bool accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(port);
    const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// Starts from the current environment without ISC_USER and ISC_PASSWORD, so credentials inherited
// from the caller do not apply. FirebirdRoot's NAME=VALUE assignments are then added.
QProcessEnvironment environmentFor(const QString& root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    for (const QString& assignment : FirebirdRoot::environmentFor(root)) {
        // The split is at the first '=', so a value may itself contain '='.
        const qsizetype eq = assignment.indexOf(QLatin1Char('='));
        env.insert(assignment.left(eq), assignment.mid(eq + 1));
    }
    return env;
}

}  // namespace

FirebirdServer::FirebirdServer()
{
    const QString root = dir_.path() + QStringLiteral("/root");
    const QString security = root + QStringLiteral("/security3.fdb");
    port_ = freePort();
    // 64 random bits written in base 36, at most 13 characters.
    password_ = QString::number(QRandomGenerator::system()->generate64(), 36);
    // The root and its configuration must exist before isql-fb and the server are started with the
    // environment that points at them.
    FirebirdRoot::prepare(root, {QStringLiteral("RemoteServicePort = %1").arg(port_),
                                 QStringLiteral("RemoteBindAddress = 127.0.0.1"),
                                 QStringLiteral("SecurityDatabase = %1").arg(security)},
                         QStringLiteral("Super"));
    QDir().mkpath(dataFolder());

    QProcess isql;
    isql.setProcessEnvironment(environmentFor(root));
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q")});
    // The script goes in on standard input. closeWriteChannel sends end of input, so isql-fb
    // reaches EXIT and finishes.
    isql.write(QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA';\n"
                              "CREATE USER SYSDBA PASSWORD '%2';\nCOMMIT;\nEXIT;\n")
                   .arg(security, password_)
                   .toUtf8());
    isql.closeWriteChannel();
    if (!isql.waitForFinished(30000) || isql.exitCode() != 0)
        throw Error(QStringLiteral("テスト用サーバのセキュリティデータベースを作成できません。\n")
                    + QString::fromLocal8Bit(isql.readAllStandardError()));

    server_.setProcessEnvironment(environmentFor(root));
    // The server's standard error goes straight to the test's output.
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_.start(QStringLiteral("/usr/sbin/firebird"), {});
    if (!server_.waitForStarted(10000))
        throw Error(QStringLiteral("テスト用の Firebird サーバを起動できません。"));
    // Polls up to 200 times at 25 ms, about 5 seconds.
    for (int i = 0; i < 200 && !accepts(port_); ++i)
        QThread::msleep(25);
    if (!accepts(port_))
        throw Error(QStringLiteral("テスト用の Firebird サーバが応答しません。"));
}

FirebirdServer::~FirebirdServer()
{
    // SIGTERM first, with 10 seconds to exit, then SIGKILL.
    server_.terminate();
    if (!server_.waitForFinished(10000)) {
        server_.kill();
        server_.waitForFinished(5000);
    }
}

QString FirebirdServer::dataFolder() const
{
    return dir_.path() + QStringLiteral("/data");
}

QString FirebirdServer::connectionString(const QString& databasePath) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(port_).arg(databasePath);
}

ConnectParams FirebirdServer::params(const QString& databasePath) const
{
    ConnectParams params;
    params.database = connectionString(databasePath);
    params.password = password_;
    return params;
}

}  // namespace molvik::test
