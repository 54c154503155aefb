#pragma once

#include "db/dataset_model.h"

#include <QKeySequence>

class QAction;
class QWidget;

namespace molvik {

// A read-only column of a list grid, with its display format (",0",
// "yyyy/MM/dd", ...).
GridColumn listColumn(const char* field, const char* title, int width, Qt::Alignment alignment = {},
                      const char* display = "");

// An action of a list window: caption, tool-bar text (the caption when
// empty), key for the window and its children, hint.
QAction* windowAction(QWidget* window, const QString& caption, const QString& toolText, QKeySequence key,
                      const QString& hint);

// A pick list's 新規/編集/削除 action: caption, key and hint.
QAction* pickListAction(const QString& text, const QKeySequence& key, const QString& hint, QObject* parent);

// An action whose output comes with its own piece of work: shown with its
// caption, key and hint, and disabled until then.
QAction* disabledAction(QWidget* window, const QString& caption, const QString& toolText, QKeySequence key,
                        const QString& hint);

}  // namespace molvik
