#pragma once
/** @file Rows of an import window's step panel above FXTransactions: a caption with its control, and the
 *  panel's prompt. */
#include <QString>
#include <QVariant>

class QWidget;

namespace qv::imports {
class ImportWindow;
}

namespace qv::dues {

/** Puts "caption control" as the next option row (above FXTransactions). */
void AddOptionRow(qv::imports::ImportWindow* w, const QString& caption, QWidget* control);
/** Sets the step panel's prompt (Label4). */
void SetPrompt(qv::imports::ImportWindow* w, const QString& text);
/** The back office's connection and user, and the setting Armazem (Null when absent). */
QVariant ArmazemSetting();


} // namespace qv::dues
