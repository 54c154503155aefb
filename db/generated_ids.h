#pragma once

#include <QString>

namespace molvik {

class Transaction;

// Master ids as the database hands them out: the value of a generator,
// written as ten digits with leading zeros.
QString tenDigitId(qint64 id);

// The NEW_ID of an id procedure (STR_GET_BUZAI_ID and its kin), which
// advances its generator by one. Throws Error when it gives none.
QString procedureId(Transaction& transaction, const QString& procedure);

// Advances `generator` by `count` at once and returns the first of the
// `count` consecutive values now reserved for the caller: what `count`
// calls of its id procedure would give, in one round trip.
qint64 reserveIds(Transaction& transaction, const QString& generator, int count);

}  // namespace molvik
