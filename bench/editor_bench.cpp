// The estimate editor on the largest estimates: opening it until its cover
// is first painted, beside the model's own opening of the same estimate;
// a quantity typed deep in the tree until the footer is painted again,
// beside the model's roll-up of the same keystroke without a window.
// Usage: editor_bench [NAME-FILTER] (figures whose name contains it).

#include "common/prompter.h"
#include "settings/settings_record.h"
#include "settings/settings_store.h"
#include "bench/bench_estimate.h"
#include "bench/bench_support.h"
#include "editor/breakdown_page.h"
#include "editor/cover_page.h"
#include "editor/line_grid.h"
#include "editor/tf_mitsumori_sub.h"
#include "editor/totals_footer.h"
#include "estimate/model/fields.h"
#include "estimate/model/mitsumori_editing.h"
#include "testsupport/temp_database.h"

#include <QApplication>
#include <QEvent>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace molvik {
namespace {

using bench::Client;
using bench::millisecondsOf;
using bench::report;

constexpr int kRuns = 5;
constexpr int kKeystrokes = 21;


// Nobody answers: the editor asks nothing when an unchanged estimate closes.
class SilentPrompter : public Prompter {
public:
    void message(MessageKind, const QString& text) override
    {
        std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
    }
    bool confirm(const QString&) override { return false; }
};

// Notes when a widget, or any widget inside it, paints.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* watched) : watched_(watched) { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    // Runs the event loop until the widget has painted.
    void waitForPaint()
    {
        painted_ = false;
        while (!painted_)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && object->isWidgetType()
            && (object == watched_ || watched_->isAncestorOf(static_cast<QWidget*>(object))))
            painted_ = true;
        return false;
    }

private:
    QWidget* watched_;
    bool painted_ = false;
};

using BenchDatabase = bench::LargestEstimateDatabase;

// The editor's surroundings as the register gives them.
struct EditorHost {
    explicit EditorHost(BenchDatabase& db) : db_(db), client(db.connection)
    {
        store.writeWindowValue(TF_mitsumori_sub::kForm, QStringLiteral("AUTO_SAVE_INI"), QStringLiteral("True"));
    }

    std::unique_ptr<TF_mitsumori_sub> editor()
    {
        const MitsumoriSubContext context{WindowContext{settings, store, prompter}, *client.module, db_.connection,
                                          client.lookup, programFolder.path(), db_.templatesFolder(), nullptr,
                                          ZipDatabase{zip.connection, {}}};
        auto editor = std::make_unique<TF_mitsumori_sub>(context);
        editor->EditM_ID = db_.mId;
        editor->setMode(OpenMode::Modify);
        return editor;
    }

    BenchDatabase& db_;
    Client client;
    QTemporaryDir programFolder;
    test::TempDatabase zip;   // the address window's database, never opened here
    SettingsStore store{programFolder.path()};
    SettingsRecord settings;
    SilentPrompter prompter;
};

// The window shown until its cover has painted, beside the model opening
// the estimate as the window does (header, lines, tree, totals).
void benchOpen(BenchDatabase& db)
{
    EditorHost host(db);
    const auto openWindow = [&] {
        std::unique_ptr<TF_mitsumori_sub> editor;
        const double ms = millisecondsOf([&] {
            editor = host.editor();
            PaintWatch cover(editor->coverPage());
            editor->show();
            cover.waitForPaint();
        });
        editor->close();
        return ms;
    };
    const auto openModel = [&] {
        MitsumoriEditing editing(*host.client.module, host.client.lookup);
        const double ms = millisecondsOf([&] { editing.open(db.mId, OpenMode::Modify); });
        editing.close();
        return ms;
    };
    openWindow();
    openModel();
    std::vector<double> values, baselines;
    for (int run = 0; run < kRuns; ++run) {
        values.push_back(openWindow());
        baselines.push_back(openModel());
    }
    report("editor_open_20k", values, baselines);
}

// A quantity written into the grid cell and posted, as Enter does, until
// the footer has painted the new totals; beside the same value set on the
// line without a window.
void benchEdit(BenchDatabase& db)
{
    std::vector<double> values, baselines;
    {
        EditorHost host(db);
        auto editor = host.editor();
        editor->show();
        editor->showBreakdown();
        MitsumoriWorkingSet& ws = host.client.ws();
        BreakdownPage& page = *editor->breakdownPage();
        page.showLine(bench::deepestOrdinaryLine(ws)->data().M_SUB_ID);
        LineGrid* grid = page.DBGrid2;
        const QModelIndex cell
            = grid->model()->index(ws.CDS_MITSUMORI_SUB.currentRow(), grid->columnOf(QStringLiteral("M_SU")));
        PaintWatch footer(editor->footer());
        footer.waitForPaint();
        for (int run = 0; run < kKeystrokes; ++run) {
            values.push_back(millisecondsOf([&] {
                grid->model()->setData(cell, QString::number(2 + run % 7));
                page.postPending();
                footer.waitForPaint();
            }));
        }
        editor->editing().discard();
        editor->close();
    }
    Client client(db.connection);
    bench::openOnDeepestLine(client, db.mId);
    ClientDataset& lines = client.ws().CDS_MITSUMORI_SUB;
    const int quantity = client.ws().lineFields().M_SU;
    for (int run = 0; run < kKeystrokes; ++run) {
        baselines.push_back(millisecondsOf([&] {
            lines.edit();
            lines.setValue(quantity, moneyValue(Money::fromInt(2 + run % 7)));
            lines.post();
        }));
    }
    report("editor_edit_20k", values, baselines);
}

}  // namespace
}  // namespace molvik

int main(int argc, char** argv)
{
    using namespace molvik;
    // Windows without a screen, and settings of their own.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    return bench::runFigures<BenchDatabase>(argc, argv,
                                            {
                                                {"editor_open_20k", benchOpen},
                                                {"editor_edit_20k", benchEdit},
                                            });
}
