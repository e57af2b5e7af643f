#pragma once
/** @file The prompter of the programs: real Qt dialogs. */
#include "prompter.h"

namespace qv {

/** Installs the Qt dialogs as the process prompter (call once after QApplication exists). */
void InstallQtPrompter();

} // namespace qv
