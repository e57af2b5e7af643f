#pragma once
namespace qv::duesimports {
/** Registers the quota side's windows with the console's window registry. */
void RegisterQuotaForms();
} // namespace qv::duesimports
