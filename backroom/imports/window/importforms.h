#pragma once
/** @file Registers the import windows with the back-office window registry and the import file reader
 *  with the component registry (called when the QvBackroom plugin loads, or by a test). */
namespace qv::imports {
void RegisterImportForms();
}
