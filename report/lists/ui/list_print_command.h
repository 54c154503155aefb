#pragma once

#include <QDialog>

#include <functional>

class QWidget;

namespace molvik {

class ClientDataset;
class Connection;
class TF_preview_vb;
struct WindowContext;
enum class ListKind;

// 印刷 / 一覧表 of the estimate register and the customer and employee
// windows: the printed list of `rows` as the window shows them, in the print
// preview over the main window, from which it is printed or saved as a PDF.
// A failure while the pages are made is shown with its own text and no
// preview opens. Returns the preview, or nullptr.
TF_preview_vb* runListPrint(const WindowContext& context, QWidget* window, ListKind kind, ClientDataset& rows);

// 宛名ラベル of the customer window: the label sheet dialog, and when it is
// confirmed the labels of the selected customer (a page of copies) or of
// every listed customer in the preview titled "宛名ラベル". The list stays
// on its row. Returns the preview, or nullptr. Tests answer the dialog
// through `exec`.
TF_preview_vb* runCustomerLabels(const WindowContext& context, Connection& connection, QWidget* window,
                                 ClientDataset& customers,
                                 const std::function<int(QDialog&)>& exec = [](QDialog& dialog) { return dialog.exec(); });

}  // namespace molvik
