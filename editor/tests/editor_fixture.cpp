/*
 * Sets up and drives the editor tests. The constructor prepares the main and postal-code
 * databases, loads the masters and builds the module, and openEditor builds each window's context
 * from those members and shows it. The helpers type into lines as the grid does and turn the
 * header, the lines and the tree into plain strings, which tests compare before and after an
 * action. FileDialogAnswerer answers file dialogs by polling for them.
 */
#include "editor/tests/editor_fixture.h"

#include "db/schema.h"
#include "estimate/model/fields.h"
#include "estimate/model/sample_estimate.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

namespace molvik::test {
namespace {

// Adapts the shared storedTexts to one row of a dataset by handing it a reader of that row's
// values; `skipped` names the fields left out.
QStringList storedTexts(const ClientDataset& dataset, RowId row, const QStringList& skipped = {})
{
    return molvik::storedTexts(dataset, [&](int field) { return dataset.valueOf(row, field); }, skipped);
}

}  // namespace

FileDialogAnswerer::FileDialogAnswerer(QString path) : path_(std::move(path))
{
    // Every 20 ms the active modal widget is checked, and only a visible QFileDialog is answered,
    // so prompts and other modals are left alone. Because the timer keeps running, each such
    // dialog opened while the answerer lives is answered and counted.
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Typed into the name box, as the user would.
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(path_);
        // When no name box is found, the dialog is still accepted as it stands.
        static_cast<QDialog*>(dialog)->accept();
        ++answered;
    });
    timer_.start(20);
}

// The store's folder comes from env, which is declared before it and so is built first.
EditorTest::EditorTest() : store(env.path(QStringLiteral("program")))
{
    prepareMainDatabase(db.connection, templatesFolder());
    createZipTables(zipDb.connection);
    // A failed master load throws, so no test runs on an empty lookup.
    if (!lookup.Master_Open(db.connection))
        throw Error(QStringLiteral("マスタを読み込めません。"));
    // The module is built only after the masters are open, on the same connection and lookup.
    module = std::make_unique<MitsumoriModule>(db.connection, lookup);
    // The first-time auto-save choice has been made.
    store.writeWindowValue(TF_mitsumori_sub::kForm, QStringLiteral("AUTO_SAVE_INI"), QStringLiteral("True"));
}

QString EditorTest::storedEstimate()
{
    return writeSampleEstimate(db.connection, {{3, 1}, {2, 0}}, true, 7);
}

QString EditorTest::placeholder()
{
    return module->records.INSERT_T_MITSUMORI();
}

std::unique_ptr<TF_mitsumori_sub> EditorTest::openEditor(const QString& id, OpenMode mode, const QString& line,
                                                         QWidget* parent)
{
    // The auto-save choice callback only counts its calls in autoSaveChoices; the postal-code
    // database is the fixture's empty one.
    const MitsumoriSubContext context{WindowContext{settings, store, prompter}, *module, db.connection, lookup, env.path(),
                                      templatesFolder(),
                                      [this](QWidget*) { ++autoSaveChoices; }, ZipDatabase{zipDb.connection, {}}};
    auto editor = std::make_unique<TF_mitsumori_sub>(context, parent);
    // The id and the line to locate are assigned before the mode is set, and the window is shown
    // only after both.
    editor->EditM_ID = id;
    editor->LocateM_SUB_ID = line;
    editor->setMode(mode);
    editor->show();
    editor->activateWindow();
    // EXPECT and not ASSERT, since an ASSERT cannot be used in a function returning a value. A
    // window that failed to activate is still returned, with the failure recorded.
    EXPECT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    EXPECT_TRUE(editor->isOpen());
    return editor;
}

void EditorTest::type(const QString& subId, const QString& field, const QVariant& value)
{
    // The node is focused and the cursor moved to its row before the edit, so the value lands in
    // that line. An ASSERT failure returns from this helper only.
    MitsumoriNode* node = ws().tree.findBySubId(subId);
    ASSERT_NE(node, nullptr) << subId.toStdString();
    ws().tree.setFocused(node);
    ASSERT_TRUE(ws().moveCursorTo(node));
    ClientDataset& lines = ws().CDS_MITSUMORI_SUB;
    lines.edit();
    lines.setValue(field, value);
    // Posting is skipped when the dataset is already back in Browse.
    if (lines.state() != DatasetState::Browse)
        lines.post();
}

std::vector<std::string> EditorTest::lineTexts() const
{
    // Keyed by M_SUB_ID. QMap keeps its keys sorted, so the strings come out in id order whatever
    // the dataset's row order.
    QMap<QString, QString> rows;
    const ClientDataset& lines = module->workingSet.CDS_MITSUMORI_SUB;
    const int subId = lines.field(QStringLiteral("M_SUB_ID"));
    for (const RowId row : lines.rowIds())
        rows.insert(lines.valueOf(row, subId).toString(), storedTexts(lines, row).join(QLatin1Char(',')));
    std::vector<std::string> texts;
    for (const QString& row : rows)
        texts.push_back(row.toStdString());
    return texts;
}

std::string EditorTest::headerTexts() const
{
    const ClientDataset& header = module->workingSet.CDS_MITSUMORI;
    return storedTexts(header, header.rowIds().front(),
                       {QStringLiteral("M_ID"), QStringLiteral("M_NO"), QStringLiteral("INSERT_DATE"),
                        QStringLiteral("UPDATE_DATE")})
        .join(QLatin1Char(','))
        .toStdString();
}

std::vector<std::string> EditorTest::treeTexts() const
{
    const MitsumoriWorkingSet& set = module->workingSet;
    const ClientDataset& lines = set.CDS_MITSUMORI_SUB;
    const QStringList ids{QStringLiteral("M_ID"), QStringLiteral("M_SUB_ID"), QStringLiteral("M_LINK_ID"),
                          QStringLiteral("P_M_LINK_ID"), QStringLiteral("PAGE_KUBUN")};
    std::vector<std::string> texts;
    // Each node's level, then its row's values with the ids and PAGE_KUBUN left out, so an import
    // that gives new ids can still compare equal.
    for (MitsumoriNode* node : set.tree.inTreeOrder())
        texts.push_back((QString::number(node->level()) + QLatin1Char(' ')
                         + storedTexts(lines, set.rowOf(node), ids).join(QLatin1Char(',')))
                            .toStdString());
    return texts;
}

}  // namespace molvik::test
