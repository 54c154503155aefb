// The register's search on 10,000 estimates of 200 lines each: a 項目 を含む
// search through the program's query builder (byte tests on the server, each
// candidate checked again after decoding) beside a bare EXISTS ... LIKE of
// the same condition, both read into the list dataset. The lines hold no
// extension characters, so LIKE can run at all.
// search_item_contains: a word in one line of every 50th estimate;
// search_item_contains_all: a word in a tenth of all lines (every estimate).
// Usage: search_bench [NAME-FILTER]

#include "bench/bench_estimate.h"
#include "bench/bench_support.h"
#include "db/dataset.h"
#include "db/firebird.h"
#include "register/estimate_search.h"

#include <vector>

namespace molvik {
namespace {

constexpr int kEstimates = 10000;
constexpr int kLines = 200;
constexpr int kRuns = 5;

// Written by the server in one statement: the text is made of ordinary
// characters, which statement text may hold.
const char* const kFill = R"(EXECUTE BLOCK AS
DECLARE I INTEGER = 1;
DECLARE J INTEGER;
DECLARE N INTEGER = 0;
DECLARE ID VARCHAR(10);
DECLARE ITEM VARCHAR(200);
BEGIN
  WHILE (I <= %1) DO BEGIN
    ID = LPAD(I, 10, '0');
    INSERT INTO T_MITSUMORI (M_ID, M_NO, CUST_NAME, KOJI_NAME, M_DATE, JYOKYO_FLG)
      VALUES (:ID, :I, '顧客' || MOD(:I, 300), '第' || :I || '期 改修工事', DATEADD(MOD(:I, 365) DAY TO DATE '2026-01-01'), '見積');
    J = 1;
    WHILE (J <= %2) DO BEGIN
      N = N + 1;
      ITEM = CASE MOD(N, 10) WHEN 0 THEN 'コンクリート打設' WHEN 1 THEN '鉄筋加工組立' WHEN 2 THEN '型枠工'
        WHEN 3 THEN '足場架払' WHEN 4 THEN '防水工事' WHEN 5 THEN '内装仕上' WHEN 6 THEN '電気配線'
        WHEN 7 THEN '給排水設備' WHEN 8 THEN '塗装工事' ELSE '産業廃棄物処理' END;
      IF (J = 100 AND MOD(I, 50) = 0) THEN ITEM = 'アスベスト除去';
      INSERT INTO T_MITSUMORI_SUB (M_ID, M_SUB_ID, NODE_LEVEL, KOMOKU_NAME, SHIYO, M_SU, TANI)
        VALUES (:ID, LPAD(:N, 10, '0'), 0, :ITEM || ' ' || :J, '規格 ' || MOD(:N, 97), 1, '式');
      J = J + 1;
    END
    I = I + 1;
  END
END)";

struct Fixture {
    Fixture()
    {
        Transaction transaction(db.connection);
        Statement(transaction, QString::fromUtf8(kFill).arg(kEstimates).arg(kLines)).execute();
        transaction.commit();
    }
    bench::BenchDatabase db;
};

// The search as the register runs it, beside the bare LIKE of its forms.
void compare(Fixture& f, const char* name, const QString& word, int expected)
{
    EstimateSearchConditions conditions;
    conditions.KOMOKU_NAME = {true, word, 0};
    const QString sort = QStringLiteral("M_ID");
    QString likes;
    Params params;
    for (const QString& form : threeWidthForms(word)) {
        likes += QString(likes.isEmpty() ? QString() : QStringLiteral(" OR ")) + QStringLiteral("MS.KOMOKU_NAME LIKE ?");
        params << QStringLiteral("%") + form + QStringLiteral("%");
    }
    const QString bare = QStringLiteral("SELECT M.*, G.GYOSYA_NAME_S AS TANTO_NAME FROM T_MITSUMORI M"
                                        " LEFT OUTER JOIN T_GYOSYA G ON M.TANTO_ID = G.GYOSYA_ID WHERE M.M_ID IS NOT NULL"
                                        " AND EXISTS(SELECT M_ID FROM T_MITSUMORI_SUB MS WHERE MS.M_ID = M.M_ID AND (%1))"
                                        " ORDER BY M_ID")
                             .arg(likes);
    const auto check = [&](const ClientDataset& list, const char* what) {
        if (list.rowCount() != expected)
            throw Error(QStringLiteral("%1 listed %2 estimates").arg(QLatin1String(what)).arg(list.rowCount()));
    };
    const auto searched = [&] {
        ClientDataset list;
        EstimateSearch(conditions, sort).load(f.db.connection, list);
        check(list, "the search");
    };
    const auto bareLike = [&] {
        ClientDataset list;
        Transaction transaction(f.db.connection);
        list.open(transaction, bare, params);
        transaction.commit();
        check(list, "the bare LIKE");
    };
    searched();
    bareLike();
    std::vector<double> values, baselines;
    for (int run = 0; run < kRuns; ++run) {
        baselines.push_back(bench::millisecondsOf(bareLike));
        values.push_back(bench::millisecondsOf(searched));
    }
    bench::report(name, values, baselines);
}

void selective(Fixture& f)
{
    compare(f, "search_item_contains", QStringLiteral("アスベスト"), kEstimates / 50);
}

void broad(Fixture& f)
{
    compare(f, "search_item_contains_all", QStringLiteral("コンクリート"), kEstimates);
}

}  // namespace
}  // namespace molvik

int main(int argc, char** argv)
{
    using namespace molvik;
    return bench::runFigures<Fixture>(argc, argv,
                                      {{"search_item_contains", selective}, {"search_item_contains_all", broad}});
}
