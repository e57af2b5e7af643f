#pragma once
/** @file The prompter of the programs: real Qt dialogs. */
#include "prompter.h"

namespace qv {

/** Installs the Qt dialogs as the process prompter (call once after QApplication exists). Without a
 *  QApplication, or on a platform nobody can click (offscreen, minimal), the answering default prompter
 *  stays, so a program started by a test never blocks on a dialog. */
void InstallQtPrompter();

/** The Qt dialogs themselves, whether installed or not (for tests that drive real dialogs). */
Prompter& QtPrompterInstance();

} // namespace qv
