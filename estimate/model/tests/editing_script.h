#pragma once

#include "estimate_fixture.h"

#include <QString>

namespace molvik::test {

// Drives the open estimate the way the editor does, one step of text at a
// time, so that cases read as what a user does and sees:
//   M_SU 3 / M_TANKA - ...   type a value ("-" empties it) into the focused line
//   next                     append a line to the focused line's level
//   down 単価|金額           open a lower level under the focused line
//   up / go 1.2.1            focus the parent / the line at a path (1-based)
//   kind 小計|合計           turn the focused line into a subtotal or total
//   subtotal / total         append such a line
//   expense KUBUN RATE UNIT MODE COST   append an expense line
//   company MODE             the own company's rounding (TAX_KUBUN)
//   header FIELD VALUE       type into the header
//   expect TARGET FIELD VALUE   TARGET: . focused, ^ its parent, #k k-th
//                            line of the focused level, header
class EditingScript {
public:
    explicit EditingScript(Client& client) : client_(client) {}

    void run(const QString& step);
    MitsumoriNode* focused() const { return client_.ws().tree.focused(); }

private:
    void focus(MitsumoriNode* node);
    void type(const QString& field, const QString& value);
    void setKind(const QString& kind);
    void expect(const QString& target, const QString& field, const QString& value, const QString& step);
    QVariant valueFor(const ClientDataset& dataset, const QString& field, const QString& text) const;

    Client& client_;
};

}  // namespace molvik::test
