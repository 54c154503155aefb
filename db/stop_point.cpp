/*
 * Kills the process with SIGKILL at the stop point named by the environment, counting calls across
 * the whole process.
 */
#include "db/stop_point.h"

#include <QByteArray>
#include <QtGlobal>

#include <csignal>

#include <unistd.h>

namespace molvik {

void stopPoint()
{
    // Read once; an unset, zero, negative or unparsable value never stops the process.
    static const long long stopAt = qEnvironmentVariableIsSet("MOLVIK_STOP_AFTER_STATEMENTS")
                                        ? qgetenv("MOLVIK_STOP_AFTER_STATEMENTS").toLongLong()
                                        : 0;
    static long long passed = 0;
    if (stopAt > 0 && ++passed == stopAt)
        ::kill(::getpid(), SIGKILL);
}

}  // namespace molvik
