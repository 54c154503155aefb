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
    QList<int> appliedSteps;   // steps that ran (they were not complete) and passed
    // "更新エラー (n)" for the failed step, empty when none failed.
    QString stepErrorText() const;
};

// Brings a main database of any earlier generation up to the current schema,
// step by step. A step is complete when every object it makes is there and
// the database records it complete (`T_SCHEMA_STEP`; a database upgraded
// before that record was kept counts the steps whose objects are there). A
// step's DDL is one transaction and its rows with its record the next, so a
// run stopped anywhere, even by a killed process, is finished by the next
// one; a step that fails leaves the database as it was.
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
