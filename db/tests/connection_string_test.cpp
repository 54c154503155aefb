/*
 * Table tests for the connection helpers. They cover how a settings record and a database path
 * become a connection string, which port a connection string names, when settings point at this
 * computer, and which strings count as local files. Each failing case prints its inputs.
 */
#include "db/connection_string.h"

#include <gtest/gtest.h>

namespace molvik {
namespace {

// Fills in a fixed address and server name, so each case varies only the server flag, the protocol
// and the connect mode.
SettingsRecord server(const char* serverFlag, const char* protocol, const char* connect) {
    SettingsRecord s;
    s.Server = serverFlag;
    s.SV_PROTOCOL = protocol;
    s.SV_CONNECT = connect;
    s.SV_IP1 = "192";
    s.SV_IP2 = "168";
    s.SV_IP3 = "10";
    s.SV_IP4 = "5";
    s.SV_NAME = "SV01";
    return s;
}

TEST(ConnectionString, FollowsServerProtocolAndNaming) {
    const QString path = "D:\\Tarvek\\data\\DATA.FDB";
    const struct {
        const char* serverFlag;
        const char* protocol;
        const char* connect;
        QString expected;
    } cases[] = {
        {"True", "NamedPipe", "NAME", path},
        {"False", "TCP", "IP", "192.168.10.5:" + path},
        {"False", "TCP", "NAME", "SV01:" + path},
        {"False", "NamedPipe", "IP", "\\\\192.168.10.5\\" + path},
        {"", "NamedPipe", "NAME", "\\\\SV01\\" + path},
    };
    // In these cases a Server flag of "True" yields the bare path. Otherwise TCP gives host:path
    // and NamedPipe gives \\host\path, with the host taken from the address or the name according
    // to SV_CONNECT. An empty flag behaves like "False".
    for (const auto& c : cases)
        EXPECT_EQ(connectionString(server(c.serverFlag, c.protocol, c.connect), path), c.expected)
            << c.serverFlag << " " << c.protocol << " " << c.connect;
}

TEST(ConnectionString, ServerPortIsTheOneNamedElseFirebirdsOwn) {
    const struct {
        const char* database;
        int expected;
    } cases[] = {
        {"127.0.0.1/33579:/srv/data/DATA.FDB", 33579},
        {"SV01/3051:D:\\Tarvek\\data\\DATA.FDB", 3051},
        {"192.168.10.5:/srv/data/DATA.FDB", 3050},
        {"inet://SV01:3052//srv/data/DATA.FDB", 3052},
        {"inet://SV01//srv/data/DATA.FDB", 3050},
        {"/home/a/b/DATA.FDB", 3050},
        {"\\\\SV01\\D:\\DATA.FDB", 3050},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serverPort(QString::fromLatin1(c.database)), c.expected) << c.database;
}

TEST(ConnectionString, ThisComputerIsLoopbackByAddressOrLocalhostByName) {
    const struct {
        const char* connect;
        const char* ip3;
        const char* ip4;
        const char* name;
        bool expected;
    } cases[] = {
        {"IP", "0", "5", "SV01", true},
        {"IP", "1", "1", "localhost", false},
        {"NAME", "1", "1", "localhost", true},
        {"NAME", "0", "1", "SV01", false},
    };
    // Address mode looks only at the address and name mode only at the name. An address with third
    // part 0 counts as this computer and one with third part 1 does not, whatever the other field
    // holds.
    for (const auto& c : cases) {
        SettingsRecord s = server("True", "TCP", c.connect);
        s.SV_IP1 = "127";
        s.SV_IP2 = "0";
        s.SV_IP3 = c.ip3;
        s.SV_IP4 = c.ip4;
        s.SV_NAME = c.name;
        EXPECT_EQ(targetIsThisComputer(s), c.expected) << c.connect << " 127.0." << c.ip3 << "." << c.ip4 << " " << c.name;
    }
}

TEST(ConnectionString, PlainPathsAreLocalFilesAndServerFormsAreNot) {
    const struct {
        const char* database;
        bool local;
    } cases[] = {
        {"/home/user/data/DATA.FDB", true},
        {"/home/user/a:b/DATA.FDB", true},
        {"data/DATA.FDB", true},
        {"127.0.0.1:/srv/data/DATA.FDB", false},
        {"localhost/3051:/srv/data/DATA.FDB", false},
        {"SV01:D:\\Tarvek\\data\\DATA.FDB", false},
        {"inet://SV01/srv/DATA.FDB", false},
        {"\\\\SV01\\D:\\DATA.FDB", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isLocalFile(QString::fromUtf8(c.database)), c.local) << c.database;
}

}  // namespace
}  // namespace molvik
