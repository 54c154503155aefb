#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <vector>

namespace molvik::test {

// A private home for one test: settings, user data and the Documents folder
// all live in a fresh temporary folder, so nothing depends on the user's own
// files or on other tests. The environment is restored on destruction.
//
// Layout: config/ (XDG_CONFIG_HOME, holding user-dirs.dirs), data/
// (XDG_DATA_HOME), cache/ (XDG_CACHE_HOME) and Documents/.
class TempEnv {
public:
    TempEnv();
    ~TempEnv();
    TempEnv(const TempEnv&) = delete;
    TempEnv& operator=(const TempEnv&) = delete;

    // An absolute path inside the temporary folder; "" gives the folder itself.
    QString path(const QString& relative = QString()) const;

private:
    struct SavedVariable {
        const char* name;
        std::optional<QByteArray> value;
    };

    void setVariable(const char* name, const QString& value);

    QTemporaryDir dir_;
    std::vector<SavedVariable> saved_;
};

}  // namespace molvik::test
