#pragma once
/** @file Symbol export of the contact boxes library (built with hidden visibility). */
#include <QtGlobal>

#if defined(QV_CONTACTS_LIBRARY)
#define QV_CONTACTS_EXPORT Q_DECL_EXPORT
#else
#define QV_CONTACTS_EXPORT Q_DECL_IMPORT
#endif
