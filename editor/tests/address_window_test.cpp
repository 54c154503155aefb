/*
 * Tests the cover page's address window against a postal-code dictionary loaded from a small
 * nationwide file. A code typed into 〒 fills the first three address parts and keeps the rest, and
 * a code picked through the F4 search does the same; both results are saved to T_MITSUMORI and
 * read back with storedAddress. The windows run modally and block the test, so each step inside
 * one is queued with whenShown before the key or click that opens it, and it runs once that window
 * is the active modal widget.
 */
#include "editor/tests/editor_fixture.h"

#include "editor/cover_page.h"
#include "postal/ui/tf_mitsumori_address.h"
#include "postal/ui/tf_zip.h"
#include "postal/zip_update.h"
#include "testsupport/nationwide_zip_file.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace molvik::test {
namespace {

// The header's address as stored: 〒 and the five parts.
QStringList storedAddress(Connection& connection, const QString& id)
{
    Transaction transaction(connection);
    // The values come in SELECT order, so the list is 〒, the five parts, then TEL; an id with no
    // row gives an empty list.
    Statement statement(transaction, QStringLiteral("SELECT YUBIN, ADDRESS1, ADDRESS2, ADDRESS3, ADDRESS4, ADDRESS5, TEL "
                                                    "FROM T_MITSUMORI WHERE M_ID = ?"));
    statement.open({id});
    QStringList values;
    if (statement.fetch())
        for (int i = 0; i < 7; ++i)
            values << statement.value(i).toString();
    return values;
}

// Runs `act` on the modal window of type W as soon as it is shown.
template <typename W>
void whenShown(std::function<void(W&)> act)
{
    // A zero-delay timer fires only once the modal loop is running; it then polls until the active
    // modal widget is a W. A failed ASSERT_TRUE returns only from this lambda, so act is not run.
    QTimer::singleShot(0, [act] {
        W* window = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            window = qobject_cast<W*>(QApplication::activeModalWidget());
            return window != nullptr;
        }));
        act(*window);
    });
}

TEST_F(EditorTest, AChangedPostalCodeFillsTheFirstThreePartsKeepsTheRestAndIsSaved)
{
    const QString dictionary = env.path(QStringLiteral("KEN_ALL.CSV"));
    // Two rows share code 5300001; the checks below expect ADDRESS3 to get 梅田 alone.
    ASSERT_TRUE(writeBytes(dictionary, nationwideFile({{QStringLiteral("0600042"), QStringLiteral("北海道"),
                                                         QStringLiteral("札幌市中央区"), QStringLiteral("大通西")},
                                                        {QStringLiteral("5300001"), QStringLiteral("大阪府"),
                                                         QStringLiteral("大阪市北区"), QStringLiteral("梅田")},
                                                        {QStringLiteral("5300001"), QStringLiteral("大阪府"),
                                                         QStringLiteral("大阪市北区"), QStringLiteral("梅田（次行）")}})));
    ZipUpdate update(zipDb.connection);
    update.open(dictionary);
    // The dictionary goes into the zip database before the editor opens, so the address window has
    // codes to look up.
    ASSERT_TRUE(update.run());

    const QString id = storedEstimate();
    auto editor = openEditor(id, OpenMode::Modify);
    ASSERT_TRUE(editor->coverPage()->button(QStringLiteral("ADDRESS"))->isEnabled());

    // Typed: the parts first, then 〒 is typed and left.
    whenShown<TF_mitsumori_address>([](TF_mitsumori_address& window) {
        EXPECT_EQ(window.windowTitle(), QStringLiteral("住所入力"));
        // 〒 takes plain keys with the input method off, while the address parts accept it.
        EXPECT_FALSE(window.field(QStringLiteral("YUBIN"))->testAttribute(Qt::WA_InputMethodEnabled));
        EXPECT_TRUE(window.field(QStringLiteral("ADDRESS3"))->testAttribute(Qt::WA_InputMethodEnabled));
        for (const auto& [name, text] : {std::pair{"ADDRESS1", "東京都"}, {"ADDRESS3", "丸の内"},
                                         {"ADDRESS4", "1-2-3"}, {"ADDRESS5", "丸の内ビル5F"}, {"TEL", "03-1234-5678"}}) {
            QLineEdit* field = window.field(QLatin1String(name));
            field->setFocus();
            field->selectAll();
            // Japanese arrives from the input method as committed text.
            QInputMethodEvent typed;
            typed.setCommitString(QString::fromUtf8(text));
            QApplication::sendEvent(field, &typed);
        }
        QLineEdit* code = window.field(QStringLiteral("YUBIN"));
        code->setFocus();
        // Typed with a hyphen: 530-0001 matches the stored 5300001 and is saved in this hyphenated
        // form.
        QTest::keyClicks(code, QStringLiteral("530-0001"));
        QTest::keyClick(code, Qt::Key_Return);
        // Return in 〒 fills ADDRESS1 to ADDRESS3 from the dictionary and moves focus back to
        // ADDRESS1; ADDRESS4, ADDRESS5 and TEL keep what was typed.
        EXPECT_EQ(window.focusWidget(), window.field(QStringLiteral("ADDRESS1")));
        EXPECT_EQ(window.field(QStringLiteral("ADDRESS1"))->text(), QStringLiteral("大阪府"));
        EXPECT_EQ(window.field(QStringLiteral("ADDRESS3"))->text(), QStringLiteral("梅田"));
        // The window is left with Escape, yet the filled values are saved below.
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    // Alt+A opens the address window, and the step queued above runs inside its modal loop.
    QTest::keyClick(editor.get(), Qt::Key_A, Qt::AltModifier);
    editor->save();
    // ADDRESS2 was never typed but comes from the dictionary, and the typed 丸の内 in ADDRESS3 is
    // replaced by 梅田.
    const QStringList filled{QStringLiteral("530-0001"), QStringLiteral("大阪府"), QStringLiteral("大阪市北区"),
                             QStringLiteral("梅田"), QStringLiteral("1-2-3"), QStringLiteral("丸の内ビル5F"),
                             QStringLiteral("03-1234-5678")};
    EXPECT_EQ(storedAddress(db.connection, id), filled);
    // The cover's single address field shows the saved parts joined.
    EXPECT_TRUE(static_cast<QLineEdit*>(editor->coverPage()->field(QStringLiteral("ADDRESS")))
                    ->text()
                    .contains(QStringLiteral("大阪市北区梅田")));
    editor->close();

    // Chosen through the address search: F4 in 〒, one matching row.
    editor = openEditor(id, OpenMode::Modify);
    whenShown<TF_mitsumori_address>([](TF_mitsumori_address& window) {
        QLineEdit* code = window.field(QStringLiteral("YUBIN"));
        EXPECT_EQ(code->text(), QStringLiteral("530-0001"));
        code->setFocus();
        // The search window is queued before F4 is pressed, because F4 opens it modally and blocks
        // until it closes.
        whenShown<TF_zip>([](TF_zip& search) {
            // 060 matches only the 0600042 row, so the search finds the one row that is taken back
            // into 〒.
            QTest::keyClicks(search.E_ZIPCODE, QStringLiteral("060"));
            QTest::keyClick(search.B_SEARCH, Qt::Key_Space);
        });
        QTest::keyClick(code, Qt::Key_F4);
        EXPECT_EQ(code->text(), QStringLiteral("060-0042"));
        // After a pick, focus goes to ADDRESS4, the first part the dictionary does not fill.
        EXPECT_EQ(window.focusWidget(), window.field(QStringLiteral("ADDRESS4")));
        window.close();
    });
    static_cast<QAbstractButton*>(editor->coverPage()->button(QStringLiteral("ADDRESS")))->click();
    editor->save();
    editor->close();
    // The first three parts take the picked code's values, while ADDRESS4, ADDRESS5 and TEL are
    // kept from the first round.
    EXPECT_EQ(storedAddress(db.connection, id),
              (QStringList{QStringLiteral("060-0042"), QStringLiteral("北海道"), QStringLiteral("札幌市中央区"),
                           QStringLiteral("大通西"), QStringLiteral("1-2-3"), QStringLiteral("丸の内ビル5F"),
                           QStringLiteral("03-1234-5678")}));
}

}  // namespace
}  // namespace molvik::test
