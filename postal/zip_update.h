#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace molvik {

class Connection;

// Replaces the postal-code dictionary `T_ZIP` from the postal service's
// nationwide file (CP932, one entry per line, fields 3, 7, 8 and 9 used):
// one transaction on the postal-code connection deletes every row and
// inserts one row per line, so readers see the whole old dictionary until
// the commit and the whole new one after it. A cancelled or failed load
// rolls back and changes nothing.
//
// Rows travel in blocks of kBlockRows per execute (EXECUTE BLOCK): over a
// server each execute is a round trip, and one per row would make the load
// ten times slower than embedded.
class ZipUpdate {
public:
    static constexpr int kBlockRows = 100;

    explicit ZipUpdate(Connection& zip);
    ~ZipUpdate();
    ZipUpdate(const ZipUpdate&) = delete;
    ZipUpdate& operator=(const ZipUpdate&) = delete;

    // Reads the file. Throws Error with the message to show: the connection
    // is already loading ("トランザクションエラーが発生しました。"), the file
    // does not exist ("CSVファイルを読込むことができません。"), or cannot be
    // read (the path followed by "を読み込めません。").
    void open(const QString& path);
    // The number of lines as the progress bar counts them: one more than the
    // carriage returns of the file.
    int estimatedLines() const { return estimatedLines_; }

    // Called after every line with the number of lines read; returning
    // false stops the load ("中止").
    using Progress = std::function<bool(int linesRead)>;

    // Loads the opened file. False when the progress stopped it (rolled back).
    // Throws Error ("エラーが発生しました。" and the reason on a second line)
    // on a bad line (fewer than nine fields, a code that is not seven digits,
    // text that is not CP932, a file in UTF-8) or a database failure, after
    // rolling back.
    bool run(const Progress& progress = {});
    // Rows inserted by the last run that committed.
    int rowsLoaded() const { return rowsLoaded_; }

private:
    Connection& zip_;
    QByteArray content_;
    int estimatedLines_ = 0;
    int rowsLoaded_ = 0;
};

// The dictionary code of the file's seven-digit code: "0600000" is "060-0000".
QString zipCodeOf(const QString& sevenDigits);

}  // namespace molvik
