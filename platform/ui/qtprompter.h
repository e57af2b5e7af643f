#pragma once
/** @file The prompter of the programs: real Qt dialogs. */
#include "prompter.h"

namespace qv {

/** Installs the Qt dialogs as the process prompter (call once after QApplication exists). Without a
 *  QApplication, or on a platform nobody can click (offscreen, minimal), the answering default prompter
 *  stays, so a program started by a test never blocks on a dialog. */
void InstallQtPrompter();

/** Tells the error reporter which window the user is in (its caption, its library's title): done for every
 *  process with a QApplication before its first window (ApplyDesktopDefaults). */
void InstallWindowLookup();

/** The Qt dialogs themselves, whether installed or not (for tests that drive real dialogs). */
Prompter& QtPrompterInstance();

} // namespace qv
