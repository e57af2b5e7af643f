#pragma once
/** @file A previewer for tests: for its life, each report shown in the modal preview is rendered to a PDF
 *  file of its own (A4) instead, and kept with where its controls went. */
#include "reportpreview.h"
#include <QList>
#include <QTemporaryDir>

namespace qv::test {

class PreviewRecorder : public qv::report::Previewer {
public:
    struct Shown {
        QString name;  ///< the report's name
        QString title;
        QString pdf;   ///< the rendered file
        int pages = 0; ///< 0: the render failed
        QWidget* owner = nullptr;
        /** Where each visible control went (name, box in twips, text), copied out of the report. */
        struct Item {
            int page = 0;
            QString name;
            QRect box;
            QString text;
        };
        QList<Item> items;
        /** The item named name (the first); an empty one when none. */
        Item item(const QString& name) const;
        /** The PDF's text (pdftotext -layout). */
        QString text() const;
    };

    PreviewRecorder();
    ~PreviewRecorder() override;
    PreviewRecorder(const PreviewRecorder&) = delete;
    PreviewRecorder& operator=(const PreviewRecorder&) = delete;

    void Preview(const qv::report::Report& report, QWidget* owner) override;
    QList<Shown> shown;

private:
    QTemporaryDir m_dir;
};

} // namespace qv::test
