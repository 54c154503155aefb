#pragma once

#include "db/firebird.h"

#include <QList>
#include <QString>

#include <functional>

namespace molvik {

// Where the upgrade finds what lives outside the database.
struct UpgradeEnvironment {
    QString gridFolder;        // "GRIDPass": saved grid layouts some steps delete
    QString templatesFolder;   // Documents + "/Tarvek/excel": default format templates
};

struct UpgradeResult {
    bool ok = true;
    int failedStep = 0;        // the step that failed, 0 when none did
    QString message;           // the server's text of the failure
    QList<int> appliedSteps;   // steps that ran (their probe failed) and passed
    // "更新エラー (n)" for the failed step, empty when none failed.
    QString stepErrorText() const;
};

// Brings a main database of any earlier generation up to the current schema,
// step by step. Each step starts with a probe that succeeds when the step is
// already applied. A step that runs either passes whole or leaves the
// database as it was, so the next start resumes at the step that failed.
class SchemaUpgrade {
public:
    SchemaUpgrade(Connection& connection, UpgradeEnvironment environment);

    // Told before the first step that actually runs and after the last one,
    // so a window can show its wait panel only while work is done.
    std::function<void()> started;
    std::function<void()> finished;

    UpgradeResult UpgradeSchema();

private:
    Connection& connection_;
    UpgradeEnvironment environment_;
};

}  // namespace molvik
