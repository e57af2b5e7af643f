#pragma once
/** @file Registers the fiscal windows in the back-office window registry by form name. */
namespace qv::fiscal {
void RegisterFiscalForms();
}
