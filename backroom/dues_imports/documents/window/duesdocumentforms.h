#pragma once
/** @file Registers the document-side import windows with the console's window registry. */

namespace qv::dues {
void RegisterDuesDocumentForms();
} // namespace qv::dues
