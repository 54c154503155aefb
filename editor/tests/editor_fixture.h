#pragma once

#include "settings/settings_record.h"
#include "settings/settings_store.h"
#include "db/dm_db_lookup.h"
#include "kit/ui/tests/scripted_prompter.h"
#include "editor/tf_mitsumori_sub.h"
#include "estimate/model/mitsumori_module.h"
#include "testsupport/temp_database.h"
#include "testsupport/temp_env.h"

#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace molvik::test {

// Chooses `path` in every file dialog that opens modally while it lives.
class FileDialogAnswerer {
public:
    explicit FileDialogAnswerer(QString path);
    int answered = 0;

private:
    QString path_;
    QTimer timer_;
};

// One client of a real embedded database with the masters loaded, private
// settings, and editors opened on it as the estimate list opens them.
class EditorTest : public ::testing::Test {
protected:
    EditorTest();

    // An estimate of a few levels stored in the database, as saved.
    QString storedEstimate();
    // Creates the placeholder record as the estimate list does for 新規.
    QString placeholder();
    // The editor shown (not modally, so the test goes on) and activated; a
    // window of `parent` (the main window) when one is given.
    std::unique_ptr<TF_mitsumori_sub> openEditor(const QString& id, OpenMode mode, const QString& line = QString(),
                                                 QWidget* parent = nullptr);

    // Types a value into a line's field and posts it, as the grid does.
    void type(const QString& subId, const QString& field, const QVariant& value);
    // Every line's stored values, in M_SUB_ID order; the header's stored
    // values but its id, number and dates. Plain strings, so that a failure
    // shows them.
    std::vector<std::string> lineTexts() const;
    std::string headerTexts() const;
    // The lines in tree order as level, names and amounts: what an import
    // must give back although every id is new.
    std::vector<std::string> treeTexts() const;
    MitsumoriWorkingSet& ws() { return module->workingSet; }
    // Where the formats look for their templates (none are installed there).
    QString templatesFolder() const { return env.path(QStringLiteral("Documents/Tarvek/excel")); }

    TempEnv env;
    TempDatabase db;
    TempDatabase zipDb;   // the postal-code database, empty
    SettingsStore store;
    SettingsRecord settings;
    ScriptedPrompter prompter;
    TDM_db_lookup lookup;
    std::unique_ptr<MitsumoriModule> module;
    int autoSaveChoices = 0;
};

}  // namespace molvik::test
