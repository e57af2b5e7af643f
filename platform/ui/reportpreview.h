#pragma once
/** @file The modal preview of a banded report, from which the user prints. Programs show Qt's print
 *  preview; tests put a Previewer of their own in its place (qv::test::PreviewRecorder renders to PDF). */
#include "bandedreport.h"

class QWidget;

namespace qv::report {

class Previewer {
public:
    virtual ~Previewer() = default;
    /** Shows report over owner and returns once the preview is closed. */
    virtual void Preview(const Report& report, QWidget* owner) = 0;
};

/** Installs p (not owned); nullptr puts back the print preview. */
void setPreviewer(Previewer* p);
Previewer& previewer();

/** Shows report modally over owner through the installed previewer. */
inline void ShowPreview(const Report& report, QWidget* owner) { previewer().Preview(report, owner); }

} // namespace qv::report
